// The program stop (process/program_stop.h): what every stop writes out and
// restores, and where its message goes: standard error, after the rest.
#include "process/program_stop.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>

#include "files/textfile_writer.h"
#include "process/standard_streams.h"
#include "process/stop_fixture.h"
#include "process/stop_signals.h"
#include "support/case_name.h"
#include "support/child_run.h"

namespace {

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
  EXPECT_EQ(r.Out, "held by stdio ");
  EXPECT_EQ(r.Err.rfind("Runtime error 203 at ", 0), 0u) << r.Err;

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

// Standard output and standard error on one terminal, as usual: the message
// comes after the terminal is restored and after the pages.
TEST_F(StopTest, TheTerminalIsRestoredOnceBeforeTheMessage) {
  const ChildResult r = RunInChild([] {
    dup2(STDOUT_FILENO, STDERR_FILENO);
    std::printf("pages ");
    SetTerminalRestore(MarkRestore);
    RestoreTerminal();
    RestoreTerminal();
    RunTimeError(IoDiskFull);
  });
  EXPECT_EQ(r.Code, 101);
  EXPECT_EQ(r.Out.rfind("<restored>pages Runtime error 101 at ", 0), 0u) << r.Out;
}

struct SpoolFailCase {
  const char* Name;
  bool Plain;           // run-time errors reported plainly
  int StopCode;         // the stop's own status
  int Code;             // the status it ends with
  const char* Message;  // the start of what standard error gets
};

class HeldPagesLost : public StopTest, public testing::WithParamInterface<SpoolFailCase> {};

// The pages held for standard output cannot be written out at the stop (a
// full device here): a stop that would end with 0 ends with error 101 and
// its message; a stop that fails already keeps its status.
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

// Standard error is a pipe whose reader has gone: the message is lost, not
// put into the pages, and the stop ends with its status; SIGPIPE, at its
// default action again once the terminal is given back, would kill it.
TEST_F(StopTest, AStandardErrorWhoseReaderHasGoneKeepsTheStatus) {
  const ChildResult r = RunInChild([&] {
    int gone[2];
    if (pipe(gone) != 0) _exit(ChildCannotSetUp);
    close(gone[0]);
    dup2(gone[1], STDERR_FILENO);
    SetSignalAction(SIGPIPE, SIG_DFL, 0);
    RunTimeError(IoDiskFull);
  });
  EXPECT_TRUE(r.Exited) << "ended by a signal";
  EXPECT_EQ(r.Code, IoDiskFull);
  EXPECT_EQ(r.Out, "");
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

}  // namespace

namespace {

// --- Standard output's reader gone, and a stop signal noted ------------------------

struct GoneCase {
  const char* Name;
  bool Spooled;  // the pages held while the screen was on, copied out at the stop
  int StopCode;  // the stop's own status, for a spooled case
};

class ReaderOfThePagesGone : public StopTest, public testing::WithParamInterface<GoneCase> {};

// Where the child's restore reports, standard output being the pipe.
int restoreLog = -1;

// Standard output is a pipe whose reader has gone: the write fails with
// EPIPE, and the stop ends with SIGPIPE's status and no message, as the
// tools of a pipeline do, after the terminal's restore.
TEST_P(ReaderOfThePagesGone, EndsWith141AndNoMessage) {
  const GoneCase& c = GetParam();
  const std::string err = Dir + "/err.txt";
  const ChildResult r = RunInChild([&] {
    int gone[2];
    if (::pipe(gone) != 0) _exit(ChildCannotSetUp);
    restoreLog = ::dup(STDOUT_FILENO);
    ::close(gone[0]);
    dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644), STDERR_FILENO);
    ReportRunTimeErrorsPlainly("leaftrim");
    InstallStopSignals();  // SIGPIPE noted, as in a run
    SetTerminalRestore([] { WriteAll(restoreLog, "<restored>", 10); });
    if (c.Spooled) SpoolStandardOutput();
    dup2(gone[1], STDOUT_FILENO);
    IoState io;
    TextFile f;
    BindFile(io, f, "");
    OpenCreate(f);
    PutText(f, "pages");
    CloseFile(f);
    StopProgram(c.StopCode);
  });
  EXPECT_TRUE(r.Exited) << "ended by a signal";
  EXPECT_EQ(r.Code, 128 + SIGPIPE);
  EXPECT_EQ(r.Out, "<restored>");
  EXPECT_EQ(ReadBytes(err), "");
}

INSTANTIATE_TEST_SUITE_P(Table, ReaderOfThePagesGone,
                         testing::Values(GoneCase{"written at once", false, 0},
                                         GoneCase{"copied out of the spool", true, 0}),
                         ByName());

struct NotedCase {
  const char* Name;
  int Signal;
  bool Error;    // the stop is a run-time error (101, a full disk), else StopProgram
  int StopCode;  // StopProgram's status
  int Code;      // the status it ends with
  bool Message;  // the run-time error's message is written
};

class NotedStopSignal : public StopTest, public testing::WithParamInterface<NotedCase> {};

// A stop signal noted and not yet acted on decides the status of whatever
// stop comes after it: a pipeline killed whole also ends the program's
// input, and the job then ends as if done. SIGPIPE is the failed write's.
TEST_P(NotedStopSignal, DecidesTheStatusOfTheStopAfterIt) {
  const NotedCase& c = GetParam();
  const std::string err = Dir + "/err.txt";
  const ChildResult r = RunInChild([&] {
    dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644), STDERR_FILENO);
    ReportRunTimeErrorsPlainly("leaftrim");
    InstallStopSignals();
    ::kill(::getpid(), c.Signal);
    if (c.Error) RunTimeError(IoDiskFull, SrcLoc::current(), {"out.txt", ENOSPC});
    StopProgram(c.StopCode);
  });
  EXPECT_TRUE(r.Exited);
  EXPECT_EQ(r.Code, c.Code);
  EXPECT_EQ(ReadBytes(err), c.Message ? "leaftrim: out.txt: No space left on device (error 101)\n" : "");
}

INSTANTIATE_TEST_SUITE_P(Table, NotedStopSignal,
                         testing::Values(NotedCase{"SIGINT then done", SIGINT, false, 0, 130, false},
                                         NotedCase{"SIGTERM then done", SIGTERM, false, 0, 143, false},
                                         NotedCase{"SIGHUP then refused", SIGHUP, false, 1, 129, false},
                                         NotedCase{"SIGQUIT then a full disk", SIGQUIT, true, 0, 131, true},
                                         NotedCase{"SIGALRM then done", SIGALRM, false, 0, 142, false},
                                         NotedCase{"SIGPIPE then a full disk", SIGPIPE, true, 0, 101, true}),
                         ByName());

// A stop says the note while its guard lives, and none once the guard's
// scope is left, however it is left.
struct StopNoteCase {
  const char* Name;
  std::function<void()> Body;  // ends with a stop
  std::string Err;
};

const StopNoteCase StopNoteCases[] = {
    {"a stop while it lives",
     [] {
       StopNote note("leaftrim: out.pdf: left as it was, the document is not whole\n");
       StopProgram(3);
     },
     "leaftrim: out.pdf: left as it was, the document is not whole\n"},
    {"the note said again",
     [] {
       StopNote note("first\n");
       note.Say("second\n");
       StopProgram(3);
     },
     "second\n"},
    {"a stop after its scope",
     [] {
       { StopNote note("gone\n"); }
       StopProgram(3);
     },
     ""},
    {"a stop after an exception left its scope",
     [] {
       try {
         StopNote note("gone\n");
         throw std::runtime_error("out");
       } catch (const std::runtime_error&) {
       }
       StopProgram(3);
     },
     ""},
};

class StopNoteGuard : public testing::TestWithParam<StopNoteCase> {};

TEST_P(StopNoteGuard, SaysTheNoteOnlyWhileItLives) {
  const ChildResult r = RunInChild(GetParam().Body);
  EXPECT_TRUE(r.Exited);
  EXPECT_EQ(r.Code, 3);
  EXPECT_EQ(r.Err, GetParam().Err);
}

INSTANTIATE_TEST_SUITE_P(Table, StopNoteGuard, testing::ValuesIn(StopNoteCases), ByName());

}  // namespace
