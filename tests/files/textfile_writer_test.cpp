// The writes of a text file (files/textfile_writer.h): padding and line
// ends, outputs larger than the buffer, outputs that cannot take more now,
// and syncing.
#include "files/textfile_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "files/textfile_fixture.h"
#include "process/program_stop.h"
#include "support/child_run.h"

namespace {

// --- Writing -------------------------------------------------------------------

TEST_F(TextFileTest, WritesPadInFrontAndEndLinesWithCrLfOrLf) {
  const std::string got = Written([](TextFile& f) {
    PutText(f, "ab", 5);
    PutText(f, "abcdef", 3);
    EndLine(f);
    PutNumber(f, -42, 6);
    PutNumber(f, 0);
    PutNumber(f, INT32_MIN);
    EndLine(f);
    PutChar(f, 'x', 3);
    PutChar(f, 0xB0);
    PutChar(f, 0);
    PutText(f, "z", 130);
    EndLine(f);
    PutLine(f, "ab", 4);
    PutLine(f, "");
    PutLine(f, std::string_view());
    PutLineLf(f, "cd", 3);
    PutLineLf(f, "");
  });
  EXPECT_EQ(got, "   ababcdef\r\n   -420-2147483648\r\n  x\xb0" + std::string(1, '\0') + std::string(129, ' ') +
                     "z\r\n  ab\r\n\r\n\r\n cd\n\n");
}

TEST_F(TextFileTest, LargeOutputArrivesWhole) {
  std::string expected;
  const std::string got = Written([&](TextFile& f) {
    // Lines of every length up to 300, written in two calls and in one,
    // padded or not, ended with CR LF or LF, so they also fall across the
    // buffer's end, a CR LF split there too.
    for (size_t i = 0; expected.size() < 3 * TextBufferSize + 100; ++i) {
      const std::string line = Pattern(i % 300, i);
      const int width = i % 7 == 0 ? static_cast<int>(i % 50) : 0;
      if (i % 3 == 0) {
        PutText(f, line, width);
        EndLine(f);
      } else if (i % 3 == 1) {
        PutLine(f, line, width);
      } else {
        PutLineLf(f, line, width);
      }
      expected +=
          std::string(std::max<size_t>(width, line.size()) - line.size(), ' ') + line + (i % 3 == 2 ? "\n" : "\r\n");
    }
  });
  EXPECT_EQ(got, expected);
}

TEST_F(TextFileTest, EmptyNameWritesStandardOutput) {
  const ChildResult r = RunInChild([] {
    IoState cio;
    TextFile f;
    BindFile(cio, f, "");
    OpenCreate(f);
    PutText(f, "page");
    EndLine(f);
    CloseFile(f);
    Report("after");
    OpenAppend(f);  // standard output again, nothing to cut
    PutText(f, "held at the stop");
    StopProgram(0);
  });
  EXPECT_EQ(r.Code, 0);
  EXPECT_EQ(r.Out, "page\r\nafterheld at the stop");
}

// --- Outputs that cannot take more now ------------------------------------------

// A pipe of one page whose reader reads only when the text files' waiter is
// called, so that writes of a buffer go in part and then wait: the waiter
// takes what is there (and, at its first call in a test that asks, writes
// out what the files hold, as a program stop does).
struct SlowPipe {
  int Read = -1, Write = -1;
  std::string Got;
  int Calls = 0;
  bool StopOnFirstCall = false;
  std::vector<int> WaitedFds;

  static SlowPipe* Current;

  SlowPipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) == 0) {
      Read = fds[0];
      Write = fds[1];
      ::fcntl(Write, F_SETPIPE_SZ, 4096);
    }
    Current = this;
    SetOutputWaiter([](int fd) {
      SlowPipe& p = *Current;
      p.WaitedFds.push_back(fd);
      if (++p.Calls == 1 && p.StopOnFirstCall) {
        p.Drain();
        WriteOutOpenFiles();
      }
      p.Drain();
    });
  }
  ~SlowPipe() {
    SetOutputWaiter(nullptr);
    if (Read >= 0) ::close(Read);
    if (Write >= 0) ::close(Write);
  }
  // Reads what the pipe holds now, without waiting for more.
  void Drain() {
    char buf[65536];
    for (;;) {
      int held = 0;
      if (::ioctl(Read, FIONREAD, &held) != 0 || held <= 0) return;
      const ssize_t n = ::read(Read, buf, std::min<size_t>(sizeof buf, static_cast<size_t>(held)));
      if (n <= 0) return;
      Got.append(buf, static_cast<size_t>(n));
    }
  }
  std::string Name() const { return "/dev/fd/" + std::to_string(Write); }
};
SlowPipe* SlowPipe::Current = nullptr;

// Five buffers of lines, more than a pipe holds.
std::string WriteLines(TextFile& f) {
  std::string expected;
  for (size_t i = 0; expected.size() < 5 * TextBufferSize; ++i) {
    const std::string line = Pattern(i % 300, i);
    PutText(f, line);
    EndLine(f);
    expected += line + "\r\n";
  }
  return expected;
}

TEST_F(TextFileTest, AFullPipeIsLeftToTheWaiterAndGetsEveryByteOnce) {
  for (bool stop : {false, true}) {
    SCOPED_TRACE(stop ? "the waiter writes out what is held" : "the waiter only waits");
    SlowPipe pipe;
    pipe.StopOnFirstCall = stop;
    ASSERT_GE(pipe.Write, 0);
    TextFile f;
    BindFile(io, f, pipe.Name());
    OpenCreate(f);
    const int fd = f.Fd;
    const std::string expected = WriteLines(f);
    CloseFile(f);
    pipe.Drain();
    EXPECT_GT(pipe.Calls, 0);
    EXPECT_EQ(pipe.WaitedFds, std::vector<int>(pipe.WaitedFds.size(), fd));
    EXPECT_EQ(pipe.Got.size(), expected.size());
    EXPECT_TRUE(pipe.Got == expected) << "not the text written, in order, once";
  }
}

bool StandardOutputBlocks() { return (::fcntl(STDOUT_FILENO, F_GETFL) & O_NONBLOCK) == 0; }

// Standard output is the shell's too: it is non-blocking only while the file
// is open, and blocking again once closed or written out by a stop.
TEST_F(TextFileTest, StandardOutputGetsItsFlagsBackAfterTheWaiter) {
  const ChildResult closed = RunInChild([&] {
    SetOutputWaiter([](int) {});
    IoState childIo;
    TextFile f;
    BindFile(childIo, f, "");
    OpenCreate(f);
    PutText(f, "pages");
    EndLine(f);
    SyncFile(f);
    const bool whileOpen = StandardOutputBlocks();
    CloseFile(f);
    Report(std::string(whileOpen ? "blocking" : "non-blocking") + " while open, " +
           (StandardOutputBlocks() ? "blocking" : "non-blocking") + " after\n");
  });
  EXPECT_EQ(closed.Out, "pages\r\nnon-blocking while open, blocking after\n");

  const ChildResult stopped = RunInChild([&] {
    SetOutputWaiter([](int) {});
    SetTerminalRestore([] { Report(StandardOutputBlocks() ? "blocking at the stop\n" : "non-blocking\n"); });
    static IoState childIo;
    static TextFile f;
    BindFile(childIo, f, "");
    OpenCreate(f);
    PutText(f, "pages");
    EndLine(f);
    SyncFile(f);
    PutText(f, "held");
    StopProgram(0);
  });
  EXPECT_EQ(stopped.Out, "pages\r\nheldblocking at the stop\n");
}

// --- Syncing ----------------------------------------------------------------------

TEST_F(TextFileTest, SyncFileWritesOutWhatIsHeldAndKeepsTheFileOpen) {
  TextFile f;
  BindFile(io, f, Path("out.txt"));
  OpenCreate(f);
  PutText(f, "held");
  EndLine(f);
  ASSERT_EQ(Contents("out.txt"), "");  // still in the buffer
  SyncFile(f);
  EXPECT_EQ(Contents("out.txt"), "held\r\n");
  PutText(f, "more");
  CloseFile(f);
  EXPECT_EQ(Contents("out.txt"), "held\r\nmore");
  EXPECT_EQ(io.Pending, 0);
}

TEST_F(TextFileTest, SyncFileErrors) {
  IoChecksOff guard(io);
  TextFile f;
  BindFile(io, f, Path("out.txt"));
  SyncFile(f);
  EXPECT_EQ(LastIoError(io), IoNotOpen);
  Make("in.txt", "x\r\n");
  BindFile(io, f, Path("in.txt"));
  OpenRead(f);
  SyncFile(f);
  EXPECT_EQ(LastIoError(io), IoNotOpenForOutput);
  BindFile(io, f, "/dev/full");
  OpenCreate(f);
  PutText(f, "no room");
  SyncFile(f);
  EXPECT_EQ(LastIoError(io), IoDiskFull);
  CloseFile(f);
  EXPECT_EQ(LastIoError(io), 0);
}

}  // namespace
