// An input that cannot seek, kept for a second read: the same bytes read
// again from the start, whatever was looked at before, through several
// buffers; nothing left behind by name; a temporary that cannot be made is
// an error, not a lost input.
#include "files/textfile_kept.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <thread>

#include "files/textfile_fixture.h"
#include "files/textfile_reader.h"
#include "process/program_stop.h"
#include "process/stop_signals.h"
#include "support/case_name.h"

namespace {

// Sets TMPDIR for a scope.
struct TemporaryFolderIs {
  std::string Was;
  // Kept apart from Was so that a variable set to an empty string is put back as such, and one
  // that was not set is removed again.
  bool Had;
  explicit TemporaryFolderIs(const std::string& dir) : Had(std::getenv("TMPDIR") != nullptr) {
    if (Had) Was = std::getenv("TMPDIR");
    setenv("TMPDIR", dir.c_str(), 1);
  }
  ~TemporaryFolderIs() {
    if (Had)
      setenv("TMPDIR", Was.c_str(), 1);
    else
      unsetenv("TMPDIR");
  }
};

// Reads from the current place to the end and closes each line with a bar, so empty lines still
// show: "one\ntwo\r\nthree" gives "one|two|three|", and "a\n\nb" gives "a||b|".
std::string AllOf(TextFile& f) {
  std::string got;
  while (!AtEnd(f)) {
    got += ReadText(f, 255) + "|";
    SkipLine(f);
  }
  return got;
}

// A FIFO in the scratch folder that a thread of its own feeds, as a pipe
// feeds standard input, with the folder's tmp the temporary folder
// meanwhile: where the copy is kept.
struct KeptFromAPipe : TextFileTest {
  const std::string Tmp = Path("tmp"), Fifo = Path("fifo");
  TemporaryFolderIs Folder{Tmp};
  std::string Input;
  std::thread Writer;

  void SetUp() override {
    std::filesystem::create_directory(Tmp);
    ASSERT_EQ(mkfifo(Fifo.c_str(), 0644), 0);
  }
  void TearDown() override { JoinWriter(); }

  // Writes input into the FIFO once its reader opens it.
  void Feed(std::string input) {
    Input = std::move(input);
    Writer = std::thread([this] {
      const int fd = open(Fifo.c_str(), O_WRONLY);
      for (size_t done = 0; fd >= 0 && done < Input.size();) {
        const ssize_t n = write(fd, Input.data() + done, Input.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
      }
      close(fd);
    });
  }
  void JoinWriter() {
    if (Writer.joinable()) Writer.join();
  }
};

struct KeptCase {
  const char* Name;
  std::string Input;
  bool LookFirst;  // the first line looked at before, as the job's start does
};

// Whole lines of 0 to 89 letters until at least the asked size is reached, so the text may run
// over: ManyLines(4) is "\nb\ncd\n", 6 bytes.
std::string ManyLines(size_t bytes) {
  std::string text;
  for (size_t i = 0; text.size() < bytes; ++i) text += Pattern(i % 90, i) + "\n";
  return text;
}

// The literal with the mark is split because a hex escape takes every hex digit after it, and the
// "af" of "after" would join it.
const KeptCase KeptCases[] = {
    {"a few lines", "one\ntwo\r\nthree", false},
    {"the first line looked at before", "first\nsecond\n", true},
    {"more than three buffers, looked at", ManyLines(3 * TextBufferSize + 1000), true},
    {"an empty input", "", false},
    {"the end of text mark ends both reads",
     "a\nb\x1A"
     "after\n",
     false},
};

class KeptInput : public KeptFromAPipe, public testing::WithParamInterface<KeptCase> {};

TEST_P(KeptInput, ReadsTheSameFromTheStartTwice) {
  const KeptCase& c = GetParam();
  Feed(c.Input);
  TextFile f;
  BindFile(io, f, Fifo);
  OpenRead(f);
  if (c.LookFirst) {
    std::string first;
    PeekText(f, 255, first);
  }
  KeepForSecondRead(f);
  JoinWriter();
  EXPECT_EQ(io.Pending, 0);
  EXPECT_TRUE(OnRegularFile(f));
  EXPECT_TRUE(std::filesystem::is_empty(Tmp)) << "the kept input has a name";

  const std::string first = AllOf(f);
  SeekRead(f, 0);
  EXPECT_EQ(AllOf(f), first);
  std::string expected;
  {
    const std::string p = Make("plain.txt", c.Input);
    TextFile plain;
    BindFile(io, plain, p);
    OpenRead(plain);
    expected = AllOf(plain);
    CloseFile(plain);
  }
  EXPECT_EQ(first, expected);
  CloseFile(f);
}

INSTANTIATE_TEST_SUITE_P(Inputs, KeptInput, testing::ValuesIn(KeptCases), ByName());

TEST_F(TextFileTest, AFileThatSeeksIsKeptAsItIs) {
  const std::string p = Make("in.txt", "one\ntwo\n");
  TextFile f;
  BindFile(io, f, p);
  OpenRead(f);
  // Moves off the start, so the test also sees that the place is kept.
  SkipLine(f);
  const int fd = f.Fd;
  KeepForSecondRead(f);
  EXPECT_EQ(f.Fd, fd);
  EXPECT_EQ(ReadText(f, 255), "two");
  CloseFile(f);
}

// The message names the folder that failed, not the input.
TEST_F(TextFileTest, NoTemporaryFolderIsAnErrorOfTheFolder) {
  TemporaryFolderIs folder(Path("missing"));
  const ChildResult r = RunInChild(
      [] {
        IoState cio;
        cio.Checks = false;
        TextFile in;
        BindFile(cio, in, "");
        OpenRead(in);
        KeepForSecondRead(in);
        const IoFault fault = TakeIoFault(cio);
        Report(std::to_string(fault.Code) + " " + fault.File + ": " + fault.Reason);
      },
      "text\n");
  EXPECT_EQ(r.Out,
            "101 " + Path("missing") + ": cannot keep the copy of standard input there: No such file or directory");
}

// An input past the limit is no input a person wrote: the copy stops there
// and says so, before it fills the temporary folder.
struct LimitCase {
  const char* Name;
  size_t Bytes;
  uint64_t Limit;
  bool LookFirst;  // the start looked at first, so it is in the buffer already
  bool Kept;
};

const LimitCase LimitCases[] = {
    {"short of the limit", 999, 1000, false, true},
    {"at the limit", 1000, 1000, false, true},
    {"a byte past it", 1001, 1000, false, false},
    {"past it in a later read", 3 * TextBufferSize, TextBufferSize + 5, false, false},
    {"past it in what was looked at", 5000, 100, true, false},
};

struct KeptLimit : KeptFromAPipe, testing::WithParamInterface<LimitCase> {};

TEST_P(KeptLimit, StopsTheCopyWithAClearError) {
  const LimitCase& c = GetParam();
  std::signal(SIGPIPE, SIG_IGN);  // the copy stops reading before the writer ends
  Feed(ManyLines(c.Bytes).substr(0, c.Bytes));
  IoChecksOff quiet(io);
  TextFile f;
  BindFile(io, f, Fifo);
  OpenRead(f);
  if (c.LookFirst) {
    std::string first;
    PeekText(f, 255, first);
  }
  KeepForSecondRead(f, c.Limit);
  const IoFault fault = TakeIoFault(io);
  CloseFile(f);
  JoinWriter();
  if (c.Kept) {
    EXPECT_EQ(fault.Code, 0) << fault.Reason;
  } else {
    EXPECT_EQ(fault.Code, IoDiskFull);
    EXPECT_EQ(fault.File, Fifo);
    EXPECT_EQ(fault.Reason,
              "over " + std::to_string(c.Limit) + " bytes, more than is kept for a second read; give it as a file");
  }
  EXPECT_TRUE(std::filesystem::is_empty(Tmp));
}

INSTANTIATE_TEST_SUITE_P(Table, KeptLimit, testing::ValuesIn(LimitCases), ByName());

// A stop signal while the copy waits on a producer that has stalled ends
// the program at once, by the stop itself, not by the alarm that would end
// it later without its clean-up.
TEST_F(TextFileTest, AStopSignalWhileTheCopyWaitsStopsAtOnce) {
  const ChildResult r = RunInChild([] {
    int stalled[2];
    if (pipe(stalled) != 0) _exit(ChildCannotSetUp);
    dup2(stalled[0], STDIN_FILENO);  // its writer stays open here, and silent
    InstallStopSignals();
    SetStopGrace(5000);
    SetTerminalRestore([] { Report("stopped by the stop"); });
    const pid_t parent = getpid();
    if (fork() == 0) {
      usleep(200000);
      kill(parent, SIGTERM);
      _exit(0);
    }
    IoState cio;
    TextFile in;
    BindFile(cio, in, "");
    OpenRead(in);
    KeepForSecondRead(in);
  });
  EXPECT_TRUE(r.Exited);
  EXPECT_EQ(r.Code, 128 + SIGTERM);
  EXPECT_EQ(r.Out, "stopped by the stop");
}

}  // namespace
