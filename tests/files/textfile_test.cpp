// A text file's life and names (files/textfile.h): the opens and the
// append rule, the close, a file in memory, and what a name or an open file
// is.
#include "files/textfile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "files/textfile_fixture.h"
#include "files/textfile_reader.h"
#include "files/textfile_writer.h"
#include "process/standard_streams.h"
#include "support/case_name.h"
#include "support/child_run.h"

namespace {

// --- Opening and closing ------------------------------------------------------

TEST_F(TextFileTest, OpenCreateEmptiesAnExistingFile) {
  Make("out.txt", "old contents\r\n");
  EXPECT_EQ(Written([](TextFile& f) { PutText(f, "new"); }), "new");
}

struct AppendCase {
  const char* Name;
  std::string Old;
  std::string Expected;  // after appending "NEW"
};

TEST_F(TextFileTest, OpenAppendCutsAtTheFirst26OfTheLast128Bytes) {
  const std::string lead(72, '-');  // with 128 more bytes, 200 in all
  const std::vector<AppendCase> cases = {
      {"no 26", "old\r\n", "old\r\nNEW"},
      {"26 at the end", "old\x1a", "oldNEW"},
      {"the first of two",
       "ab\x1a"
       "cd\x1a"
       "ef",
       "abNEW"},
      {"empty file", "", "NEW"},
      {"26 at the first of the last 128", lead + "\x1a" + std::string(127, '.'), lead + "NEW"},
      {"26 just before the last 128", std::string(71, '-') + "\x1a" + std::string(128, '.'),
       std::string(71, '-') + "\x1a" + std::string(128, '.') + "NEW"},
      {"short file with 26 at its start",
       "\x1a"
       "abc",
       "NEW"},
  };
  for (const AppendCase& c : cases) {
    Make("out.txt", c.Old);
    TextFile f;
    BindFile(io, f, Path("out.txt"));
    OpenAppend(f);
    PutText(f, "NEW");
    CloseFile(f);
    EXPECT_EQ(Contents("out.txt"), c.Expected) << c.Name;
  }
}

// Eight writers append to one file at once: every write goes to the file's
// end as it is then, so no text is written over and each writer's lines
// stay whole and in order (their 64 bytes divide the buffer, so every write
// is whole lines). The file is there and cut at its 26 first, or the first
// writer makes it as a new file.
struct ManyWritersCase {
  const char* Name;
  bool Exists;
};

class ManyWriters : public TextFileTest, public testing::WithParamInterface<ManyWritersCase> {};

TEST_P(ManyWriters, AppendingAtOnceKeepEveryByte) {
  constexpr int writers = 8;
  constexpr size_t linesEach = 3 * TextBufferSize / 64;
  const std::string path = Path("out.txt"), old = GetParam().Exists ? "old\r\n" : "";
  if (GetParam().Exists) Make("out.txt", "old\r\n\x1a");
  int gun[2], ready[2];
  ASSERT_EQ(::pipe(gun), 0);
  ASSERT_EQ(::pipe(ready), 0);
  std::vector<pid_t> children;
  for (int w = 0; w < writers; ++w) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(gun[1]);
      IoState childIo;
      TextFile f;
      BindFile(childIo, f, path);
      if (w == 0 && !GetParam().Exists)
        OpenNew(f);
      else
        OpenAppend(f);
      char c = 'r';
      if (::write(ready[1], &c, 1) != 1) ::_exit(ChildCannotSetUp);
      if (::read(gun[0], &c, 1) != 0) ::_exit(ChildCannotSetUp);  // all open before anyone writes
      for (size_t i = 0; i < linesEach; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "%c%09zu", 'A' + w, i);
        PutLine(f, std::string(line) + std::string(52, '.'));
      }
      CloseFile(f);
      ::_exit(0);
    }
    children.push_back(pid);
    char c;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);  // open (and the file made) before the next one opens
  }
  ::close(gun[0]);
  ::close(gun[1]);
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  const std::string got = Contents("out.txt");
  ASSERT_EQ(got.size(), old.size() + writers * linesEach * 64);
  ASSERT_EQ(got.substr(0, old.size()), old);
  size_t next[writers] = {};
  for (size_t at = old.size(); at < got.size(); at += 64) {
    const int w = got[at] - 'A';
    ASSERT_TRUE(w >= 0 && w < writers) << "a line cut at " << at;
    char line[64];
    std::snprintf(line, sizeof line, "%c%09zu", 'A' + w, next[w]++);
    ASSERT_EQ(got.substr(at, 64), std::string(line) + std::string(52, '.') + "\r\n") << "at " << at;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, ManyWriters,
                         testing::Values(ManyWritersCase{"to a file that is there", true},
                                         ManyWritersCase{"to a file the first one makes", false}),
                         ByName());

// Opening again, or binding another name, must not lose what was written.
TEST_F(TextFileTest, ReopeningWritesOutWhatWasHeld) {
  TextFile f;
  BindFile(io, f, Path("a.txt"));
  OpenCreate(f);
  PutText(f, "first");
  EndLine(f);
  OpenRead(f);  // without CloseFile
  EXPECT_EQ(ReadText(f, 255), "first");
  CloseFile(f);

  OpenCreate(f);
  PutText(f, "second");
  BindFile(io, f, Path("b.txt"));
  EXPECT_EQ(Contents("a.txt"), "second");
  EXPECT_EQ(f.Mode, FileMode::Closed);
}

// Real paths are often longer than 79 characters; the first 79 of one may
// name another file, which must not be the one opened.
TEST_F(TextFileTest, NamesAreKeptWhole) {
  const std::string dirPart = Dir + "/";
  ASSERT_LT(dirPart.size(), 60u);
  const std::string name79 = dirPart + std::string(79 - dirPart.size(), 'n');
  Make(name79.substr(dirPart.size()), "the first 79 characters\n");
  const std::string longName = name79 + "-these-characters-are-past-79" + std::string(150, 'x');
  Make(longName.substr(dirPart.size()), "found\n");
  TextFile f;
  BindFile(io, f, longName);
  EXPECT_EQ(f.Name, longName);
  OpenRead(f);
  EXPECT_EQ(ReadText(f, 255), "found");
  CloseFile(f);
  EXPECT_EQ(TryOpen(name79 + "-past-79"), IoFileNotFound);
  EXPECT_TRUE(NameInUse(longName));
  EXPECT_FALSE(NameInUse(longName + "y"));
}

// Pages for a standard output that was closed stop with 105, the message
// going to standard error; text from a standard input that was closed gives
// 104.
TEST_F(TextFileTest, ClosedStandardStreamsAreNotOpenForText) {
  const std::string err = Dir + "/err.txt";
  const ChildResult r = RunInChild([&] {
    const int report = dup(STDOUT_FILENO);
    close(STDIN_FILENO);
    close(STDOUT_FILENO);
    GuardStandardStreams();
    dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644), STDERR_FILENO);
    IoState cio;
    TextFile in, out;
    {
      IoChecksOff quiet(cio);
      BindFile(cio, in, "");
      OpenRead(in);
      const IoFault fault = TakeIoFault(cio);
      dprintf(report, "%u %s; ", static_cast<unsigned>(fault.Code), fault.File.c_str());
    }
    BindFile(cio, out, "");
    OpenCreate(out);
    dprintf(report, "not stopped");
  });
  EXPECT_EQ(r.Code, IoNotOpenForOutput);
  EXPECT_EQ(r.Out, "104 standard input; ");
  EXPECT_EQ(ReadBytes(err).rfind("Runtime error 105 at ", 0), 0u) << ReadBytes(err);
}

// --- Writing into memory ---------------------------------------------------------------

TEST_F(TextFileTest, AFileInMemoryHoldsWhatIsWrittenAndTouchesNoFile) {
  const auto before = FolderNames(Dir);
  std::string text = "kept: ";
  TextFile f;
  OpenInMemory(io, f, &text);
  EXPECT_EQ(f.Mode, FileMode::Writing);
  std::string expected = "kept: ";
  // More than a buffer's worth, so it is written out on the way too.
  for (int i = 0; expected.size() < 3 * TextBufferSize; ++i) {
    const std::string line = Pattern(static_cast<size_t>(i % 200), static_cast<size_t>(i));
    PutText(f, line, 150);
    EndLine(f);
    expected += std::string(line.size() < 150 ? 150 - line.size() : 0, ' ') + line + "\r\n";
  }
  PutChar(f, 12);
  expected += '\f';
  EXPECT_LT(text.size(), expected.size()) << "the last part is held until the close";
  CloseFile(f);
  EXPECT_EQ(text, expected);
  EXPECT_EQ(f.Mode, FileMode::Closed);
  EXPECT_EQ(FolderNames(Dir), before);

  // Into nothing: written, then dropped.
  OpenInMemory(io, f, nullptr);
  for (int i = 0; i < 5000; ++i) PutText(f, Pattern(100));
  CloseFile(f);
  EXPECT_EQ(text, expected);

  // It is an output, like any other.
  {
    IoChecksOff quiet(io);
    OpenInMemory(io, f, &text);
    ReadText(f, 10);
    EXPECT_EQ(LastIoError(io), IoNotOpenForInput);
    CloseFile(f);
  }
  EXPECT_EQ(io.Pending, 0);
  EXPECT_EQ(FolderNames(Dir), before);
}

// --- Creating only where nothing is -------------------------------------------------

TEST_F(TextFileTest, OpenNewCreatesOnlyWhereNothingIs) {
  TextFile f;
  BindFile(io, f, Path("new.txt"));
  OpenNew(f);
  PutText(f, "made");
  CloseFile(f);
  EXPECT_EQ(Contents("new.txt"), "made");

  Make("old.txt", "old");
  std::filesystem::create_symlink(Path("nowhere.txt"), Path("dangling"));
  IoChecksOff guard(io);
  for (const char* name : {"old.txt", "dangling", "new.txt"}) {
    BindFile(io, f, Path(name));
    OpenNew(f);
    const IoFault fault = TakeIoFault(io);
    EXPECT_EQ(fault.Code, IoAccessDenied) << name;
    EXPECT_EQ(fault.SysError, EEXIST) << name;
    EXPECT_EQ(f.Mode, FileMode::Closed) << name;
  }
  EXPECT_EQ(Contents("old.txt"), "old");
  EXPECT_EQ(Contents("new.txt"), "made");
  EXPECT_FALSE(std::filesystem::exists(Path("nowhere.txt")));
}

// --- What a name or an open file is ------------------------------------------

TEST_F(TextFileTest, NameInUseSeesAnythingAtTheName) {
  Make("file.txt", "x");
  std::filesystem::create_directory(Path("folder"));
  std::filesystem::create_symlink(Path("nowhere.txt"), Path("dangling"));
  Make("readonly.txt", "x", 0444);
  for (const char* name : {"file.txt", "folder", "dangling", "readonly.txt"})
    EXPECT_TRUE(NameInUse(Path(name))) << name;
  EXPECT_FALSE(NameInUse(Path("missing.txt")));
  EXPECT_FALSE(NameInUse(Path("missing/file.txt")));
  EXPECT_FALSE(NameInUse(""));
  EXPECT_TRUE(NameInUse("/dev/null"));
}

TEST_F(TextFileTest, OnRegularFileTellsFilesFromDevicesAndPipes) {
  Make("file.txt", "x\r\n");
  TextFile f;
  BindFile(io, f, Path("file.txt"));
  EXPECT_FALSE(OnRegularFile(f));  // not open
  OpenRead(f);
  EXPECT_TRUE(OnRegularFile(f));
  BindFile(io, f, "/dev/null");
  OpenRead(f);
  EXPECT_FALSE(OnRegularFile(f));
  CloseFile(f);
  const ChildResult r = RunInChild([] {
    IoState cio;
    TextFile in;
    BindFile(cio, in, "");
    OpenRead(in);  // standard input: the child's pipe
    Report(OnRegularFile(in) ? "regular" : "not regular");
  });
  EXPECT_EQ(r.Out, "not regular");
}

TEST_F(TextFileTest, SameFileGoesByTheFileNotTheName) {
  Make("in.txt", "x\r\n");
  Make("other.txt", "x\r\n");
  std::filesystem::create_hard_link(Path("in.txt"), Path("hard.txt"));
  std::filesystem::create_symlink(Path("in.txt"), Path("soft.txt"));
  TextFile f;
  BindFile(io, f, Path("in.txt"));
  EXPECT_FALSE(SameFile(f, Path("in.txt")));  // not open
  OpenRead(f);
  EXPECT_TRUE(SameFile(f, Path("in.txt")));
  EXPECT_TRUE(SameFile(f, Dir + "/./in.txt"));
  EXPECT_TRUE(SameFile(f, Path("hard.txt")));
  EXPECT_TRUE(SameFile(f, Path("soft.txt")));
  EXPECT_FALSE(SameFile(f, Path("other.txt")));
  EXPECT_FALSE(SameFile(f, Path("missing.txt")));
  EXPECT_FALSE(SameFile(f, ""));
  CloseFile(f);

  // Devices are no files to lose.
  BindFile(io, f, "/dev/null");
  OpenRead(f);
  EXPECT_FALSE(SameFile(f, "/dev/null"));
  CloseFile(f);
}

TEST_F(TextFileTest, TheEmptyNameIsTheStandardOutputForSameFile) {
  const std::string in = Make("in.txt", "x\r\n");
  const ChildResult r = RunInChild([&] {
    const int fd = open(in.c_str(), O_WRONLY | O_APPEND);
    IoState cio;
    TextFile f;
    BindFile(cio, f, in);
    OpenRead(f);
    const bool before = SameFile(f, "");
    dup2(fd, STDOUT_FILENO);
    const bool after = SameFile(f, "");
    _exit(before ? 1 : after ? 0 : 2);
  });
  EXPECT_TRUE(r.Exited);
  EXPECT_EQ(r.Code, 0) << "1: the pipe counted as the file, 2: the file was not recognised";
}

}  // namespace
