
#include <gtest/gtest.h>
#include <fcntl.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <string>

#include "files/textfile_reader.h"
#include "files/textfile_writer.h"
#include "process/program_stop.h"
#include "process/standard_streams.h"
#include "process/stop_signals.h"
#include "support/case_name.h"
#include "support/child_run.h"
#include "support/scratch_dir.h"

namespace {

std::string Message(uint16_t code, int line) {
  char text[64];
  std::snprintf(text, sizeof text, "Runtime error %03u at %04X:%04X.\r\n", static_cast<unsigned>(code),
                static_cast<unsigned>(SourceFileCode(__FILE__)), static_cast<unsigned>(line));
  return text;
}

// Stands in for the terminal backend: shows where in standard output the
// terminal was given back.
void MarkRestore() { Report("<restored>"); }

class StopTest : public ::testing::Test {
 protected:
  ScratchDir Scratch;
  const std::string Dir = Scratch.Path.string();
};

TEST_F(StopTest, RunTimeErrorNamesItsCallAndExitsWithTheNumber) {
  const int line = __LINE__ + 1;
  const ChildResult r = RunInChild([] { RunTimeError(IoOutOfMemory); });
  ASSERT_TRUE(r.Exited);
  EXPECT_EQ(r.Code, 203);
  EXPECT_EQ(r.Out, Message(203, line));
}

TEST_F(StopTest, DifferentCallsGiveDifferentPlaces) {
  const int line = __LINE__ + 1;
  const ChildResult a = RunInChild([] { RunTimeError(5); });
  const ChildResult b = RunInChild([] { RunTimeError(5); });
  EXPECT_EQ(a.Out, Message(5, line));
  EXPECT_EQ(b.Out, Message(5, line + 1));
  EXPECT_NE(SourceFileCode("src/format/composer.cpp"), SourceFileCode("src/format/settingsfile.cpp"));
  EXPECT_EQ(SourceFileCode("src/format/composer.cpp"), SourceFileCode("/elsewhere/composer.cpp"));
}

TEST_F(StopTest, StopProgramWritesNoMessage) {
  const ChildResult r = RunInChild([] {
    std::printf("buffered ");  // standard output is flushed by the stop
    StopProgram(0);
  });
  ASSERT_TRUE(r.Exited);
  EXPECT_EQ(r.Code, 0);
  EXPECT_EQ(r.Out, "buffered ");
}

// The output keeps what was written up to the stop, whichever way it stops.
TEST_F(StopTest, StopsWriteOutOpenFiles) {
  const std::string a = Dir + "/a.txt", b = Dir + "/b.txt";
  const ChildResult r = RunInChild([&] {
    IoState io;
    TextFile fa, fb;
    BindFile(io, fa, a);
    OpenCreate(fa);
    PutText(fa, "page one");
    EndLine(fa);
    BindFile(io, fb, b);
    OpenCreate(fb);
    PutText(fb, "other");
    std::printf("held by stdio ");
    RunTimeError(IoOutOfMemory);
  });
  EXPECT_EQ(r.Code, 203);
  EXPECT_EQ(ReadBytes(a), "page one\r\n");
  EXPECT_EQ(ReadBytes(b), "other");
  EXPECT_EQ(r.Out.rfind("held by stdio Runtime error 203 at ", 0), 0u) << r.Out;

  const ChildResult s = RunInChild([&] {
    IoState io;
    TextFile f;
    BindFile(io, f, a);
    OpenAppend(f);
    PutText(f, "more");
    StopProgram(3);
  });
  EXPECT_EQ(s.Code, 3);
  EXPECT_EQ(ReadBytes(a), "page one\r\nmore");
  EXPECT_EQ(s.Out, "");
}

TEST_F(StopTest, DevFullAsOutputStopsWith101) {
  const ChildResult r = RunInChild([] {
    IoState io;
    TextFile f;
    BindFile(io, f, "/dev/full");
    OpenCreate(f);
    PutText(f, "lost");
    CloseFile(f);
    Report("not stopped");
  });
  EXPECT_EQ(r.Code, 101);
  EXPECT_EQ(r.Out.rfind("Runtime error 101 at ", 0), 0u) << r.Out;
  EXPECT_EQ(r.Out.find("not stopped"), std::string::npos);
}

TEST_F(StopTest, TheTerminalIsRestoredOnce) {
  const ChildResult r = RunInChild([] {
    SetTerminalRestore(MarkRestore);
    RestoreTerminal();
    RestoreTerminal();
    RunTimeError(IoDiskFull);
  });
  EXPECT_EQ(r.Code, 101);
  EXPECT_EQ(r.Out.rfind("<restored>Runtime error 101", 0), 0u) << r.Out;
}

// --- Standard input and output --------------------------------------------------

TEST_F(StopTest, EmptyNameReadsStandardInput) {
  const ChildResult r = RunInChild(
      [] {
        IoState io;
        TextFile f;
        BindFile(io, f, "");
        OpenRead(f);
        std::string got;
        while (!AtEnd(f)) {
          got += "[" + ReadText(f, 255) + "]";
          SkipLine(f);
        }
        CloseFile(f);
        Report(got);
      },
      "one\ntwo\r\nthree");
  EXPECT_EQ(r.Code, ChildReturned);
  EXPECT_EQ(r.Out, "[one][two][three]");
}

TEST_F(StopTest, EmptyNameWritesStandardOutput) {
  const ChildResult r = RunInChild([] {
    IoState io;
    TextFile f;
    BindFile(io, f, "");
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

// While the screen is on the terminal that is standard output, the pages are
// held; they come out after the terminal is given back, in order, byte for
// byte, and before the run-time error message.
TEST_F(StopTest, PagesHeldWhileTheScreenIsOnComeOutAfterIt) {
  std::string all;
  for (int c = 0; c < 256; ++c) all.push_back(static_cast<char>(c));
  const ChildResult r = RunInChild([&] {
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

// Runs body in a child whose standard output is a terminal (a raw pty, so
// bytes pass unchanged) and gives what reached it.
std::string OnTerminal(const std::function<void()>& body, bool& ok) {
  int master = -1, slave = -1;
  termios raw{};
  cfmakeraw(&raw);
  ok = openpty(&master, &slave, nullptr, &raw, nullptr) == 0;
  if (!ok) return "";
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(slave, STDOUT_FILENO);
    close(master);
    close(slave);
    body();
    _exit(ChildReturned);
  }
  close(slave);
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = read(master, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  close(master);
  waitpid(pid, nullptr, 0);
  return out;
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

// --- Streams closed at the start, outputs that fail at the stop --------------------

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

// Pages for a standard output that was closed stop with 105, the message
// going to standard error; text from a standard input that was closed gives
// 104.
TEST_F(StopTest, ClosedStandardStreamsAreNotOpenForText) {
  const std::string err = Dir + "/err.txt";
  const ChildResult r = RunInChild([&] {
    const int report = dup(STDOUT_FILENO);
    close(STDIN_FILENO);
    close(STDOUT_FILENO);
    GuardStandardStreams();
    dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644), STDERR_FILENO);
    IoState io;
    TextFile in, out;
    {
      IoChecksOff quiet(io);
      BindFile(io, in, "");
      OpenRead(in);
      const IoFault fault = TakeIoFault(io);
      dprintf(report, "%u %s; ", static_cast<unsigned>(fault.Code), fault.File.c_str());
    }
    BindFile(io, out, "");
    OpenCreate(out);
    dprintf(report, "not stopped");
  });
  EXPECT_EQ(r.Code, IoNotOpenForOutput);
  EXPECT_EQ(r.Out, "104 standard input; ");
  EXPECT_EQ(ReadBytes(err).rfind("Runtime error 105 at ", 0), 0u) << ReadBytes(err);
}

struct SpoolFailCase {
  const char* Name;
  bool Plain;    // run-time errors reported plainly
  int StopCode;  // the stop's own status
  int Code;      // the status it ends with
  const char* Message;  // the start of what standard error gets
};

void PrintTo(const SpoolFailCase& c, std::ostream* os) { *os << c.Name; }

class HeldPagesLost : public StopTest, public testing::WithParamInterface<SpoolFailCase> {};

// The pages held for standard output cannot be written out at the stop (a
// full device here): a stop that would end with 0 ends with error 101, its
// message on standard error as standard output takes nothing; a stop that
// fails already keeps its status.
TEST_P(HeldPagesLost, AreARunTimeErrorNeverSuccess) {
  const SpoolFailCase& c = GetParam();
  const std::string err = Dir + "/err.txt";
  const ChildResult r = RunInChild([&] {
    dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644), STDERR_FILENO);
    if (c.Plain) ReportRunTimeErrorsPlainly("leaftrim");
    SpoolStandardOutput();
    IoState io;
    TextFile f;
    BindFile(io, f, "");
    OpenCreate(f);
    PutText(f, "pages");
    CloseFile(f);
    dup2(::open("/dev/full", O_WRONLY | O_CLOEXEC), STDOUT_FILENO);
    StopProgram(c.StopCode);
  });
  EXPECT_TRUE(r.Exited);
  EXPECT_EQ(r.Code, c.Code);
  EXPECT_EQ(ReadBytes(err).substr(0, std::string(c.Message).size()), c.Message);
  if (*c.Message == 0) {
    EXPECT_EQ(ReadBytes(err), "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, HeldPagesLost,
    testing::Values(SpoolFailCase{"a stop with 0 ends with 101", false, 0, 101, "Runtime error 101 at "},
                    SpoolFailCase{"reported plainly", true, 0, 101,
                                  "leaftrim: standard output: No space left on device (error 101)\n"},
                    SpoolFailCase{"a stop that fails keeps its status", false, 130, 130, ""}),
    ByName());

// A message for a pipe whose reader has gone goes to standard error, and the
// stop ends with its status: SIGPIPE, at its default action again once the
// terminal is given back, killed it before.
TEST_F(StopTest, AMessageThePipeTakesNotGoesToStandardError) {
  const std::string err = Dir + "/err.txt";
  const ChildResult r = RunInChild([&] {
    int gone[2];
    if (pipe(gone) != 0) _exit(ChildCannotSetUp);
    close(gone[0]);
    dup2(gone[1], STDOUT_FILENO);
    dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644), STDERR_FILENO);
    SetSignalAction(SIGPIPE, SIG_DFL, 0);
    RunTimeError(IoDiskFull);
  });
  EXPECT_TRUE(r.Exited) << "ended by a signal";
  EXPECT_EQ(r.Code, IoDiskFull);
  EXPECT_EQ(ReadBytes(err).rfind("Runtime error 101 at ", 0), 0u) << ReadBytes(err);
}

// Past the file size limit a write fails (EFBIG, error 101) rather than
// SIGXFSZ ending the process: the stop signals ignore it. The child may
// make files of 1000 bytes.
TEST_F(StopTest, AWritePastTheSizeLimitStopsWith101) {
  const std::string out = Dir + "/out.txt";
  const ChildResult r = RunInChild([&] {
    signal(SIGXFSZ, SIG_DFL);
    InstallStopSignals();
    const rlimit limit{1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
    IoState io;
    TextFile f;
    BindFile(io, f, out);
    OpenCreate(f);
    PutText(f, std::string(2000, 'x'));
    CloseFile(f);
  });
  EXPECT_TRUE(r.Exited) << "ended by a signal";
  EXPECT_EQ(r.Code, IoDiskFull);
  EXPECT_EQ(r.Out.rfind("Runtime error 101 at ", 0), 0u) << r.Out;
  EXPECT_EQ(ReadBytes(out), std::string(1000, 'x'));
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

// --- Plain messages --------------------------------------------------------------

struct ReasonCase {
  uint16_t Code;
  int SysError;
  const char* Reason;
};

TEST(RunTimeErrorReason, IsTheSystemsWhenThereIsOneElseTheNumbersOwn) {
  const ReasonCase cases[] = {
      {101, ENOSPC, "No space left on device"}, {5, EACCES, "Permission denied"}, {2, ENOENT, "No such file or directory"},
      {2, 0, "file not found"},       {3, 0, "path not found"},       {4, 0, "too many open files"},
      {5, 0, "access denied"},        {100, 0, "disk read error"},    {101, 0, "disk full"},
      {103, 0, "file not open"},      {104, 0, "file not open for input"}, {105, 0, "file not open for output"},
      {106, 0, "invalid numeric format"}, {203, 0, "out of memory"},
  };
  for (const ReasonCase& c : cases) EXPECT_EQ(RunTimeErrorReason(c.Code, c.SysError), c.Reason) << c.Code;
}

TEST(PlainRunTimeErrorMessage, NamesTheProgramTheFileTheReasonAndTheNumber) {
  EXPECT_EQ(PlainRunTimeErrorMessage("leaftrim", 101, {"out.txt", ENOSPC}),
            "leaftrim: out.txt: No space left on device (error 101)");
  EXPECT_EQ(PlainRunTimeErrorMessage("leaftrim", 203, {}), "leaftrim: out of memory (error 203)");
  EXPECT_EQ(PlainRunTimeErrorMessage("prog", 106, {"layout.dat", 0}), "prog: layout.dat: invalid numeric format (error 106)");
  // A name too long for the message keeps the message's start.
  const std::string cut = PlainRunTimeErrorMessage("leaftrim", 2, {std::string(400, 'n'), ENOENT});
  EXPECT_EQ(cut.size(), 255u);
  EXPECT_EQ(cut.rfind("leaftrim: nnn", 0), 0u);
}

// Reported plainly, the message goes to standard error and standard output
// keeps only what was written to it.
TEST_F(StopTest, PlainRunTimeErrorsGoToStandardError) {
  const std::string err = Dir + "/err.txt";
  const ChildResult r = RunInChild([&] {
    const int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, STDERR_FILENO);
    ReportRunTimeErrorsPlainly("leaftrim");
    IoState io;
    TextFile f;
    BindFile(io, f, "");
    OpenCreate(f);
    PutText(f, "pages");
    BindFile(io, f, "/dev/full");
    OpenCreate(f);
    PutText(f, "lost");
    CloseFile(f);
  });
  EXPECT_EQ(r.Code, 101);
  EXPECT_EQ(r.Out, "pages");
  EXPECT_EQ(ReadBytes(err), "leaftrim: /dev/full: No space left on device (error 101)\n");
}

// A line redrawn in place on standard error is erased before the message.
TEST_F(StopTest, TheStopErasesTheLineRedrawnOnStandardError) {
  const std::string err = Dir + "/err.txt";
  const ChildResult r = RunInChild([&] {
    const int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, STDERR_FILENO);
    ReportRunTimeErrorsPlainly("leaftrim");
    WriteStandardError("\r42% done");
    SetStandardErrorLine(9);
    RunTimeError(IoDiskFull, SrcLoc::current(), {"out.txt", ENOSPC});
  });
  EXPECT_EQ(r.Code, 101);
  EXPECT_EQ(ReadBytes(err), "\r42% done\r         \rleaftrim: out.txt: No space left on device (error 101)\n");
}

// --- Stop signals -----------------------------------------------------------------

void MarkEmergency() {
  const char text[] = "<emergency restore>";
  ssize_t ignored = ::write(STDOUT_FILENO, text, sizeof text - 1);
  (void)ignored;
}

// A stop signal is only noted; the program stops where it looks, with 128
// plus the signal, and its open outputs keep what they held.
TEST_F(StopTest, AStopSignalIsNotedAndServicedWithItsExitCode) {
  const std::string out = Dir + "/out.txt";
  const ChildResult r = RunInChild([&] {
    InstallStopSignals();
    SetEmergencyRestore(MarkEmergency);
    ServiceStopSignal();  // nothing noted: goes on
    IoState io;
    TextFile f;
    BindFile(io, f, out);
    OpenCreate(f);
    PutText(f, "held");
    ::kill(::getpid(), SIGTERM);
    Report(StopSignalNoted() == SIGTERM ? "noted " : "not noted ");
    ServiceStopSignal();
    Report("not stopped");
  });
  ASSERT_TRUE(r.Exited);
  EXPECT_EQ(r.Code, 128 + SIGTERM);
  EXPECT_EQ(r.Out, "noted ");
  EXPECT_EQ(ReadBytes(out), "held");
}

// A program that never looks, stuck in a read nobody answers, is ended by
// the alarm: the emergency restore and the line on standard error erased
// first, then 128 plus the signal.
TEST_F(StopTest, AStopSignalEndsAProgramStuckInASystemCall) {
  const ChildResult r = RunInChild([] {
    int never[2];
    if (::pipe(never) != 0) _exit(ChildCannotSetUp);
    dup2(STDOUT_FILENO, STDERR_FILENO);
    InstallStopSignals();
    SetEmergencyRestore(MarkEmergency);
    WriteStandardError("[line]");
    SetStandardErrorLine(2);
    ::kill(::getpid(), SIGHUP);
    char c;
    ssize_t ignored = ::read(never[0], &c, 1);  // restarted after the handler, for ever
    (void)ignored;
    Report("read ended");
  });
  ASSERT_TRUE(r.Exited);
  EXPECT_EQ(r.Code, 128 + SIGHUP);
  EXPECT_EQ(r.Out, "[line]<emergency restore>\r  \r");
}

TEST_F(StopTest, ResetStopSignalsGivesTheDefaultActionsBack) {
  const ChildResult r = RunInChild([] {
    InstallStopSignals();
    ResetStopSignals();
    ::kill(::getpid(), SIGTERM);
    Report("survived");
  });
  EXPECT_FALSE(r.Exited);
  EXPECT_EQ(r.Out, "");
}

// Started with a stop signal ignored (nohup, a script's background job),
// the program keeps ignoring it, also after the stop signals are reset;
// the others still stop it.
TEST_F(StopTest, AStopSignalIgnoredFromTheStartStaysIgnored) {
  const ChildResult r = RunInChild([] {
    ::signal(SIGHUP, SIG_IGN);
    InstallStopSignals();
    ::kill(::getpid(), SIGHUP);
    Report(StopSignalNoted() == 0 ? "hup ignored " : "hup noted ");
    ResetStopSignals();
    struct sigaction now;
    ::sigaction(SIGHUP, nullptr, &now);
    Report(now.sa_handler == SIG_IGN ? "still ignored " : "default ");
    InstallStopSignals();
    ::kill(::getpid(), SIGTERM);
    ServiceStopSignal();
  });
  ASSERT_TRUE(r.Exited);
  EXPECT_EQ(r.Code, 128 + SIGTERM);
  EXPECT_EQ(r.Out, "hup ignored still ignored ");
}

}  // namespace
