// The standard streams (process/standard_streams.h): the standard-output
// spool while the screen is on its terminal, streams closed at the start,
// and the writes an emergency may not wait on.
#include "process/standard_streams.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "files/textfile_writer.h"
#include "process/program_stop.h"
#include "process/stop_fixture.h"
#include "support/case_name.h"
#include "support/child_run.h"

namespace {

// --- The spool ----------------------------------------------------------------

// While the screen is on the terminal that is standard output, the pages are
// held; they come out after the terminal is given back, in order, byte for
// byte, and before the run-time error message on standard error (the same
// terminal here).
TEST_F(StopTest, PagesHeldWhileTheScreenIsOnComeOutAfterIt) {
  std::string all;
  for (int c = 0; c < 256; ++c) all.push_back(static_cast<char>(c));
  const ChildResult r = RunInChild([&] {
    dup2(STDOUT_FILENO, STDERR_FILENO);
    SetTerminalRestore(MarkRestore);
    SpoolStandardOutput();
    IoState io;
    TextFile f;
    BindFile(io, f, "");
    OpenCreate(f);
    PutText(f, "first job");
    EndLine(f);
    PutText(f, all);
    CloseFile(f);
    Report("<screen>");  // what the screen draws meanwhile
    OpenCreate(f);
    for (int i = 0; i < 5000; ++i) {  // more than one buffer
      PutNumber(f, i);
      EndLine(f);
    }
    PutText(f, "still held");
    RunTimeError(IoDiskFull);
  });
  std::string expected = "<screen><restored>first job\r\n" + all;
  for (int i = 0; i < 5000; ++i) expected += std::to_string(i) + "\r\n";
  expected += "still held";
  EXPECT_EQ(r.Code, 101);
  ASSERT_GT(r.Out.size(), expected.size());
  EXPECT_EQ(r.Out.substr(0, expected.size()), expected);
  EXPECT_EQ(r.Out.substr(expected.size(), 21), "Runtime error 101 at ");
}

TEST_F(StopTest, AfterTheSpoolIsCopiedOutPagesGoOnDirectly) {
  const ChildResult r = RunInChild([] {
    SpoolStandardOutput();
    IoState io;
    TextFile f;
    BindFile(io, f, "");
    OpenCreate(f);
    PutText(f, "spooled ");
    CloseFile(f);
    OpenCreate(f);
    PutText(f, "held ");
    Report("<screen>");
    FlushStandardOutputSpool();  // the screen is closed
    PutText(f, "direct");
    CloseFile(f);
    Report("<end>");
  });
  EXPECT_EQ(r.Code, ChildReturned);
  EXPECT_EQ(r.Out, "<screen>spooled held direct<end>");
}

// Standard output is the terminal: with the screen on, pages wait for it to
// be restored; without it they go straight out.
TEST_F(StopTest, PagesForTheScreensTerminalWaitForItsRestore) {
  std::string all;
  for (int c = 0; c < 256; ++c) all.push_back(static_cast<char>(c));
  auto job = [&] {
    IoState io;
    TextFile f;
    BindFile(io, f, "");
    OpenCreate(f);
    PutText(f, all);
    EndLine(f);
    CloseFile(f);
    Report("<screen>");
    StopProgram(0);
  };
  bool ok = false;
  const std::string on = OnTerminal(
      [&] {
        SetTerminalRestore(MarkRestore);
        job();
      },
      ok);
  if (!ok) GTEST_SKIP() << "no pseudo-terminal here";
  EXPECT_EQ(on, "<screen><restored>" + all + "\r\n");
  EXPECT_EQ(OnTerminal(job, ok), all + "\r\n<screen>");
}

// --- Streams closed at the start, writes an emergency may not wait on ------------

// Each standard descriptor closed at the start is /dev/null afterwards, so
// neither the terminal nor a file takes its number, and is remembered as
// closed; the open ones stay as they were.
TEST_F(StopTest, ClosedStandardStreamsGetDevNullAndAreRemembered) {
  struct stat null;
  ASSERT_EQ(stat("/dev/null", &null), 0);
  for (int closed = 0; closed < 8; ++closed) {
    const ChildResult r = RunInChild([&] {
      const int report = dup(STDOUT_FILENO);
      for (int fd = 0; fd <= 2; ++fd)
        if (closed & (1 << fd)) close(fd);
      GuardStandardStreams();
      std::string got;
      for (int fd = 0; fd <= 2; ++fd) {
        struct stat st;
        const bool isNull = fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == null.st_rdev;
        got += StandardStreamWasClosed(fd) ? (isNull ? "closed, null; " : "closed, not null; ") : "open; ";
      }
      dprintf(report, "%s", got.c_str());
    });
    std::string expected;
    for (int fd = 0; fd <= 2; ++fd) expected += closed & (1 << fd) ? "closed, null; " : "open; ";
    EXPECT_EQ(r.Out, expected) << "closed: " << closed;
  }
}

// An emergency's write gives up within its bound on an output that takes
// nothing, and leaves the descriptor's flags as they were; where the output
// takes it, it is written.
TEST(WriteWithin, GivesUpInItsTimeOnAFullPipeAndKeepsItsFlags) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  const int flags = fcntl(p[1], F_GETFL);
  fcntl(p[1], F_SETFL, flags | O_NONBLOCK);
  const std::string block(4096, 'f');
  size_t held = 0;
  for (ssize_t n; (n = write(p[1], block.data(), block.size())) > 0;) held += static_cast<size_t>(n);
  fcntl(p[1], F_SETFL, flags);

  const auto start = std::chrono::steady_clock::now();
  WriteWithin(p[1], "lost", 4, 100);
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GE(ms, 90);
  EXPECT_LT(ms, 1000);
  EXPECT_EQ(fcntl(p[1], F_GETFL), flags);

  std::string got(held, 0);
  ASSERT_EQ(read(p[0], got.data(), held), static_cast<ssize_t>(held));
  WriteWithin(p[1], "kept", 4, 100);
  char kept[8] = {};
  EXPECT_EQ(read(p[0], kept, sizeof kept), 4);
  EXPECT_STREQ(kept, "kept");
  close(p[0]);
  close(p[1]);
}

// --- The program's own lines --------------------------------------------------------

struct MessageCase {
  const char* Name;
  std::string FileName, Reason;  // no name: a line without one
  std::string Line;
};

const MessageCase MessageCases[] = {
    {"a name and its reason", "out.pdf", "not written, the document is not whole",
     "leaftrim: out.pdf: not written, the document is not whole\n"},
    {"a name that holds a line end", "a\nb.txt", "the input is empty", "leaftrim: a\\nb.txt: the input is empty\n"},
    {"no name", "", "a document is not written to a terminal", "leaftrim: a document is not written to a terminal\n"},
};

class MessageLines : public testing::TestWithParam<MessageCase> {};

TEST_P(MessageLines, BeginWithTheProgramsName) {
  const MessageCase& c = GetParam();
  EXPECT_EQ(c.FileName.empty() ? MessageLine(c.Reason) : MessageLine(c.FileName, c.Reason), c.Line);
}

INSTANTIATE_TEST_SUITE_P(Table, MessageLines, testing::ValuesIn(MessageCases), ByName());

}  // namespace
