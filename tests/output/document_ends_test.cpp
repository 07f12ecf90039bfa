// A document job that cannot finish, to every kind of output: whatever ends
// it (a stop signal, a kill, a full disk, no font), every other file stays
// as it was, the file at the output's name is its old one or the whole new
// document, and no half document is left anywhere.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "support/case_name.h"
#include "support/pdf_tools.h"
#include "support/program_run.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// Outputs live in out/, which for a full disk is a small file system.
struct OutputCase {
  const char* Name;
  std::function<void()> Setup;
  std::string Output;  // -o
  bool Overwrite;      // --overwrite
  std::string Target;  // the file at the name: old text or whole document; empty for a stream
  std::function<void()> MidRun = [] {};
  std::string Note;                     // what a stop or failure says of the name (after "leaftrim: NAME: ")
  std::string Standard = "stdout.txt";  // where standard output goes
};

// A name of 300 bytes whose first 255 name another file: a folder whose
// name is two letters longer than that file's.
const std::string Prefix = "out/" + std::string(249, 'x') + "yy";
const std::string LongName = Prefix + "yy/" + std::string(38, 'o') + ".pdf";

const std::vector<OutputCase>& Outputs() {
  static const std::vector<OutputCase> outputs = {
      {"a 300-byte name whose 255-byte prefix is a file",
       [] {
         WriteBytes(Prefix, "the prefix's own file");
         fs::create_directory(Prefix + "yy");
       },
       LongName, false, LongName, [] {}, "not written"},
      {"a symbolic link",
       [] {
         WriteBytes("out/real.pdf", "the old document");
         fs::create_symlink("real.pdf", "out/link.pdf");
       },
       "out/link.pdf", true, "out/real.pdf", [] {}, "left as it was"},
      {"a file renamed onto the name mid-run", [] { WriteBytes("out/theirs.pdf", "their file"); }, "out/new.pdf", false,
       "out/new.pdf", [] { fs::rename("out/theirs.pdf", "out/new.pdf"); }, "not written"},
      // Standard output goes to a file as the shell's "> out/stdout.pdf"
      // leaves it: a stream, which keeps what went through it.
      {"a link to /proc/self/fd/1", [] { fs::create_symlink("/proc/self/fd/1", "out/link.pdf"); }, "out/link.pdf", true,
       "", [] {}, "", "out/stdout.pdf"},
      {"an existing --overwrite target", [] { WriteBytes("out/old.pdf", "the old document"); }, "out/old.pdf", true,
       "out/old.pdf", [] {}, "left as it was"},
  };
  return outputs;
}

enum class Fault { Term, Kill, DiskFull, NoFont };

struct EndCase {
  std::string Name;
  const OutputCase* Output;
  Fault Ends;
};

std::vector<EndCase> EndCases() {
  const std::pair<Fault, const char*> faults[] = {
      {Fault::Term, "SIGTERM"}, {Fault::Kill, "SIGKILL"}, {Fault::DiskFull, "disk full"}, {Fault::NoFont, "no font"}};
  std::vector<EndCase> cases;
  for (const OutputCase& o : Outputs())
    for (const auto& [fault, name] : faults) cases.push_back({std::string(o.Name) + ", " + name, &o, fault});
  return cases;
}

std::string CaseName(const testing::TestParamInfo<EndCase>& info) {
  std::string name;
  for (const char c : info.param.Name) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

// Every name below dir with what it holds: a file's bytes, a link's text,
// "<folder>" for a folder.
std::map<std::string, std::string> Everything(const std::string& dir) {
  std::map<std::string, std::string> all;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    const std::string name = e.path().string();
    if (e.is_symlink())
      all[name] = "-> " + fs::read_symlink(e.path()).string();
    else if (e.is_directory())
      all[name] = "<folder>";
    else
      all[name] = ReadBytes(name);
  }
  return all;
}

bool WholeDocument(const std::string& bytes) { return bytes.starts_with("%PDF-") && bytes.ends_with("%%EOF\n"); }

std::string Text(int lines) {
  std::string text;
  for (int i = 1; i <= lines; ++i) text += "line " + std::to_string(i) + " of the text\r\n";
  return text;
}

// The program on a document (its options after the layout's), standard
// input fed by the test, standard output into standardOut and standard
// error into err.txt.
struct Job {
  pid_t Pid = -1;
  int Input = -1;
};

Job StartJob(const std::vector<std::string>& options, const std::string& standardOut, bool noFont = false) {
  Job job;
  int in[2];
  if (::pipe2(in, O_CLOEXEC) != 0) return job;
  std::signal(SIGPIPE, SIG_IGN);  // a job that ends early must not end the test
  job.Pid = ::fork();
  if (job.Pid == 0) {
    std::signal(SIGPIPE, SIG_DFL);
    const int out = ::open(standardOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(in[0], STDIN_FILENO);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    if (noFont) ::setenv("FONTCONFIG_FILE", fs::absolute("empty.conf").c_str(), 1);
    ::setenv("TMPDIR", "tmp", 1);
    std::vector<std::string> args = {"leaftrim", "-r", "layout.dat", "--format=pdf"};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(LeaftrimProgram.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(in[0]);
  job.Input = in[1];
  return job;
}

// All of text into fd, which stays open.
void Feed(int fd, const std::string& text) {
  for (size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
}

// The job's status once it ends, within a minute (then it is killed).
int EndOf(pid_t pid) {
  int status = 0;
  for (int i = 0; i < 30000; ++i) {
    if (::waitpid(pid, &status, WNOHANG) == pid) return status;
    ::usleep(2000);
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  ADD_FAILURE() << "the job did not end";
  return status;
}

// A small file system at out for the test's life.
struct SmallFolder {
  bool Mounted = false;
  SmallFolder() { Mounted = geteuid() == 0 && ::mount("tmpfs", "out", "tmpfs", 0, "size=64k") == 0; }
  ~SmallFolder() {
    if (Mounted) ::umount("out");
  }
};

// The default layout, without an input or output of its own.
void WriteLayout() {
  WriteBytes("layout.dat",
             "\r\n\r\n\r\n176\r\n\r\n3\r\n5\r\nL\r\nR\r\n50\r\n0\r\n1\r\n\r\nR\r\nL\r\n\r\n196\r\n60\r\n");
}

class DocumentEnds : public testing::TestWithParam<EndCase> {};

TEST_P(DocumentEnds, LeaveEveryFileWholeAndNoHalfDocument) {
  const EndCase& c = GetParam();
  const OutputCase& o = *c.Output;
  WorkIn here;
  fs::create_directory("out");
  fs::create_directory("tmp");
  std::unique_ptr<SmallFolder> small;
  if (c.Ends == Fault::DiskFull) {
    small = std::make_unique<SmallFolder>();
    if (!small->Mounted) GTEST_SKIP() << "no small file system to mount (needs root)";
  }
  WriteLayout();
  WriteBytes("empty.conf", "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n");
  WriteBytes("out/neighbour.txt", "a neighbour");
  o.Setup();
  const std::string input = Text(400000);

  std::vector<std::string> options = {"-i", "-", "-o", o.Output};
  if (o.Overwrite) options.push_back("--overwrite");
  const Job job = StartJob(options, o.Standard, c.Ends == Fault::NoFont);
  ASSERT_GT(job.Pid, 0);
  // The whole input in the pipe, which stays open: the job has opened its
  // output and waits for the rest of its standard input, mid-run.
  Feed(job.Input, input);
  o.MidRun();
  std::map<std::string, std::string> before = Everything("out");
  before.erase(o.Target);
  before.erase(o.Standard);
  const std::string old = o.Target.empty() ? "" : ReadBytes(o.Target);
  ::close(job.Input);

  if (c.Ends == Fault::Term || c.Ends == Fault::Kill) {
    // Part way through the pages: well past the copy of the input.
    for (int i = 0; i < 10000 && BytesWritten(job.Pid) < input.size() + 200000; ++i) ::usleep(1000);
    ::kill(job.Pid, c.Ends == Fault::Term ? SIGTERM : SIGKILL);
  }
  const int status = EndOf(job.Pid);
  const std::string err = ReadBytes("err.txt");

  std::map<std::string, std::string> after = Everything("out");
  const bool present = after.contains(o.Target);
  const std::string now = present ? after[o.Target] : "";
  after.erase(o.Target);
  const std::string streamed = after[o.Standard];
  after.erase(o.Standard);
  EXPECT_EQ(after, before) << err;
  if (!o.Target.empty()) {
    EXPECT_TRUE(old.empty() ? !present || WholeDocument(now) : now == old || WholeDocument(now))
        << "the target is neither its old self nor a whole document: " << now.size() << " bytes";
  }
  for (const auto& [name, bytes] : Everything(".")) {
    if (name == "./" + o.Standard) continue;  // a stream keeps what went through it
    EXPECT_TRUE(!bytes.starts_with("%PDF") || WholeDocument(bytes)) << "half a document in " << name;
  }
  EXPECT_TRUE(fs::is_empty("tmp")) << "the copy of standard input has a name";

  const std::string note =
      o.Note.empty() ? "" : "leaftrim: " + o.Output + ": " + o.Note + ", the document is not whole\n";
  switch (c.Ends) {
    case Fault::Term:
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM) << status;
      EXPECT_EQ(err, note);
      break;
    case Fault::Kill: EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status; break;
    case Fault::DiskFull:
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 101) << status;
      EXPECT_EQ(err.rfind(note, 0), 0u) << err;
      EXPECT_NE(err.find("No space left on device (error 101)"), std::string::npos) << err;
      break;
    case Fault::NoFont:
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
      EXPECT_TRUE(err.ends_with(note)) << err;
      EXPECT_TRUE(streamed.empty()) << streamed.size() << " bytes went out before the fonts were found";
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, DocumentEnds, testing::ValuesIn(EndCases()), CaseName);

// Two runs to one name: the first is held mid-run (its standard input kept
// open, its document aside) while the second one runs whole. With
// --overwrite the last to finish takes the name, whole; without it, the
// name is the first finisher's and the other is refused as a run that
// found the output there would be.
struct RaceCase {
  const char* Name;
  bool Overwrite;
  int HeldCode;         // the held run's exit code
  const char* Winner;   // whose text the document shows
  std::string HeldErr;  // the held run's standard error
};

const RaceCase RaceCases[] = {
    {"with --overwrite the last one wins whole", true, 0, "held", ""},
    {"without it the later one is refused", false, 1, "quick",
     "leaftrim: out.pdf: the output exists (give --overwrite or --append to write it)\n"},
};

class TwoRuns : public testing::TestWithParam<RaceCase> {};

TEST_P(TwoRuns, ToOneNameLeaveOneWholeDocument) {
  const RaceCase& c = GetParam();
  WorkIn here;
  fs::create_directory("tmp");
  WriteLayout();
  WriteBytes("quick.txt", "the quick run\r\n");
  std::vector<std::string> more;
  if (c.Overwrite) more.push_back("--overwrite");
  std::vector<std::string> held = {"-i", "-", "-o", "out.pdf"},
                           quick = {"-r", "layout.dat", "-i", "quick.txt", "-o", "out.pdf", "-q"};
  held.insert(held.end(), more.begin(), more.end());
  quick.insert(quick.end(), more.begin(), more.end());
  const Job first = StartJob(held, "held.out");
  ASSERT_GT(first.Pid, 0);
  Feed(first.Input, "the held run\r\n");
  // Once its standard input is taken, the held run has its document open.
  for (int i = 0; i < 5000 && BytesWritten(first.Pid) == 0; ++i) ::usleep(1000);
  const ProgramResult second = RunProgram(quick);
  EXPECT_EQ(second.Code, 0) << second.Err;
  ::close(first.Input);
  const int status = EndOf(first.Pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.HeldCode) << status;
  EXPECT_EQ(ReadBytes("err.txt"), c.HeldErr);
  std::string check;
  EXPECT_EQ(RunTool("qpdf --check out.pdf", check), 0) << check;
  const std::vector<std::string> lines = PageTextLines("out.pdf", 1);
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
    return l.find(std::string("the ") + c.Winner) != std::string::npos;
  }));
  EXPECT_EQ(FolderNames(), (std::set<std::string>{"err.txt", "held.out", "layout.dat", "out.pdf", "quick.txt", "tmp"}));
}

INSTANTIATE_TEST_SUITE_P(Table, TwoRuns, testing::ValuesIn(RaceCases), ByName());

// A stop while the copy of standard input waits on a producer that has
// stalled ends the run at once, by its own stop (the alarm's end would say
// nothing), before the output's name is touched.
TEST(DocumentOfStandardInput, StopsAtOnceWhileTheInputStalls) {
  WorkIn here;
  fs::create_directory("out");
  fs::create_directory("tmp");
  WriteLayout();
  WriteBytes("out/old.pdf", "the old document");
  const Job job = StartJob({"-i", "-", "-o", "out/old.pdf", "--overwrite"}, "stdout.txt");
  ASSERT_GT(job.Pid, 0);
  Feed(job.Input, "the start of the text\r\n");
  for (int i = 0; i < 5000 && BytesWritten(job.Pid) == 0; ++i) ::usleep(1000);
  ::kill(job.Pid, SIGTERM);
  const int status = EndOf(job.Pid);
  ::close(job.Input);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM) << status;
  EXPECT_EQ(ReadBytes("err.txt"), "leaftrim: out/old.pdf: left as it was, the document is not whole\n");
  EXPECT_EQ(ReadBytes("out/old.pdf"), "the old document");
  EXPECT_TRUE(fs::is_empty("tmp"));
}

// Where the copy cannot be kept, the message names the temporary folder.
TEST(DocumentOfStandardInput, NamesTheTemporaryFolderThatFails) {
  WorkIn here;
  WriteLayout();
  const char* was = std::getenv("TMPDIR");
  const std::string before = was ? was : "";
  setenv("TMPDIR", "missing", 1);
  const ProgramResult r = RunProgram({"-r", "layout.dat", "-i", "-", "-o", "out.pdf"}, "text\r\n");
  if (was)
    setenv("TMPDIR", before.c_str(), 1);
  else
    unsetenv("TMPDIR");
  EXPECT_EQ(r.Code, 101);
  EXPECT_EQ(r.Err,
            "leaftrim: out.pdf: not written, the document is not whole\n"
            "leaftrim: missing: cannot keep the copy of standard input there: No such file or directory (error 101)\n");
  EXPECT_FALSE(fs::exists("out.pdf"));
}

// A file of two names cannot be replaced without parting them: it is
// written in place, emptied only once the first of the document comes, so
// a job that fails before that leaves it as it was.
struct InPlaceCase {
  const char* Name;
  Fault Ends;
  int Code;
  std::string Note;
  bool Old;  // the file keeps its old text
};

const InPlaceCase InPlaceCases[] = {
    {"no font leaves it as it was", Fault::NoFont, 1, "left as it was", true},
    {"a stop part way leaves it cut short", Fault::Term, 128 + SIGTERM, "written in place", false},
};

class InPlaceDocument : public testing::TestWithParam<InPlaceCase> {};

TEST_P(InPlaceDocument, SaysWhatItLeft) {
  const InPlaceCase& c = GetParam();
  WorkIn here;
  fs::create_directory("tmp");
  WriteLayout();
  WriteBytes("empty.conf", "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n");
  WriteBytes("out.pdf", "the old document");
  fs::create_hard_link("out.pdf", "other.pdf");
  const std::string input = Text(400000);
  const Job job = StartJob({"-i", "-", "-o", "out.pdf", "--overwrite"}, "stdout.txt", c.Ends == Fault::NoFont);
  ASSERT_GT(job.Pid, 0);
  Feed(job.Input, input);
  ::close(job.Input);
  if (c.Ends == Fault::Term) {
    for (int i = 0; i < 10000 && BytesWritten(job.Pid) < input.size() + 200000; ++i) ::usleep(1000);
    ::kill(job.Pid, SIGTERM);
  }
  const int status = EndOf(job.Pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.Code) << status;
  EXPECT_TRUE(ReadBytes("err.txt").ends_with("leaftrim: out.pdf: " + c.Note + ", the document is not whole\n"))
      << ReadBytes("err.txt");
  EXPECT_EQ(ReadBytes("out.pdf") == "the old document", c.Old);
  EXPECT_EQ(fs::hard_link_count("out.pdf"), 2u);
}

INSTANTIATE_TEST_SUITE_P(Table, InPlaceDocument, testing::ValuesIn(InPlaceCases), ByName());

}  // namespace
