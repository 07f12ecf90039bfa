// The stop signals (process/stop_signals.h): noted and acted on where the
// program looks, the alarm for a program that cannot look, signals ignored
// from the start, and the file size limit.
#include "process/stop_signals.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <string>

#include "files/textfile_writer.h"
#include "process/program_stop.h"
#include "process/standard_streams.h"
#include "process/stop_fixture.h"
#include "support/child_run.h"

namespace {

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
// the alarm once the time it was set to wait has passed (a short one here):
// the emergency restore and the line on standard error erased first, then
// 128 plus the signal.
TEST_F(StopTest, AStopSignalEndsAProgramStuckInASystemCall) {
  constexpr unsigned graceMs = 100;
  const auto start = std::chrono::steady_clock::now();
  const ChildResult r = RunInChild([] {
    int never[2];
    if (::pipe(never) != 0) _exit(ChildCannotSetUp);
    dup2(STDOUT_FILENO, STDERR_FILENO);
    SetStopGrace(graceMs);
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
  const int64_t ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  ASSERT_TRUE(r.Exited);
  EXPECT_EQ(r.Code, 128 + SIGHUP);
  EXPECT_EQ(r.Out, "[line]<emergency restore>\r  \r");
  EXPECT_GE(ms, int64_t{graceMs});      // given the time it was set to wait
  EXPECT_LT(ms, int64_t{StopGraceMs});  // and not the program's own
}

// Stuck in a read when the alarm ends it (a producer that stalls), the
// program has written out a buffer that ended in the middle of a line: the
// alarm writes out what the file still holds up to its last line end, so
// the file ends at a whole line with every line laid out before.
TEST_F(StopTest, TheAlarmWritesOutAFileUpToItsLastWholeLine) {
  const std::string out = Dir + "/out.txt";
  std::string text;
  for (int i = 0; text.size() < TextBufferSize + 5000; ++i) text += "line " + std::to_string(i) + "\r\n";
  const ChildResult r = RunInChild([&] {
    int never[2];
    if (::pipe(never) != 0) _exit(ChildCannotSetUp);
    SetStopGrace(100);
    InstallStopSignals();
    IoState io;
    TextFile f;
    BindFile(io, f, out);
    OpenCreate(f);
    PutText(f, text);
    PutText(f, "half a li");
    ::kill(::getpid(), SIGINT);
    char c;
    ssize_t ignored = ::read(never[0], &c, 1);
    (void)ignored;
    Report("read ended");
  });
  ASSERT_TRUE(r.Exited);
  EXPECT_EQ(r.Code, 128 + SIGINT);
  EXPECT_EQ(r.Out, "");
  EXPECT_TRUE(ReadBytes(out) == text) << ReadBytes(out).size() << " of " << text.size() << " bytes";
}

// SIGALRM from outside is a stop signal like the others: noted, and the
// program stops where it looks, with 142.
TEST_F(StopTest, ASigalrmFromOutsideIsAStopSignal) {
  const ChildResult r = RunInChild([] {
    InstallStopSignals();
    ::kill(::getpid(), SIGALRM);
    Report(StopSignalNoted() == SIGALRM ? "noted " : "not noted ");
    ServiceStopSignal();
    Report("not stopped");
  });
  ASSERT_TRUE(r.Exited);
  EXPECT_EQ(r.Code, 128 + SIGALRM);
  EXPECT_EQ(r.Out, "noted ");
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
  EXPECT_EQ(r.Err.rfind("Runtime error 101 at ", 0), 0u) << r.Err;
  EXPECT_EQ(ReadBytes(out), std::string(1000, 'x'));
}

}  // namespace
