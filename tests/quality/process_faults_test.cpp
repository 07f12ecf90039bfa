// The program's process when what is around it goes wrong, in a tmux pane: a
// terminal that hangs up while SIGHUP is blocked, Ctrl-Z with another process
// in the program's group, signals the program does not act on, a size limit
// on files, a terminal whose output is suspended, standard streams closed at
// the start or failing at the end, and a reader of the pages that goes away.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "quality/pane_checks.h"
#include "support/case_name.h"

namespace {

const std::string Program = Tmux::Quote(LeaftrimProgram);

// Runs command in a shell in the pane: the terminal's modes before and after
// go to BEFORE and AFTER, the command's status to STATUS, and the shell stays,
// so the pane keeps what the program left on it.
bool StartInShell(ProgramPane& p, const std::string& command) {
  return p.T.Start("sh -c " + Tmux::Quote("stty -g > BEFORE; " + command +
                                          "; s=$?; stty -g > AFTER; echo $s > STATUS; exec sleep 100000"));
}

// The status in STATUS once it is written whole; -1 when none comes in time.
int WrittenStatus(int timeoutMs = 5000) {
  std::string text;
  Tmux::WaitFor(
      [&] {
        text = ReadBytes("STATUS");
        return !text.empty() && text.back() == '\n';
      },
      timeoutMs);
  return text.empty() ? -1 : std::atoi(text.c_str());
}

// The shell found its terminal's modes as it had left them.
testing::AssertionResult TerminalModesKept() {
  const std::string before = ReadBytes("BEFORE"), after = ReadBytes("AFTER");
  if (!before.empty() && before == after) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "stty -g before: " << before << "after: " << after;
}

// The modes the program switches on, and whether the cursor shows: all given
// back, "0 0 0 1".
std::string ModesAndCursor(Tmux& t) { return Modes(t) + " " + t.Query("#{cursor_flag}"); }

// The parent of a process, from /proc; -1 when it is gone.
int ParentOf(int pid) {
  const std::string stat = ProcFile(pid, "stat");
  const size_t end = stat.rfind(')');
  return end == std::string::npos ? -1 : std::atoi(stat.c_str() + end + 4);  // past ") S "
}

// The program (or the one with the short stop alarm) started below the
// pane's process (by a shell or make), or -1.
int ProgramUnder(int root) {
  const std::string exe = std::filesystem::canonical(LeaftrimProgram).string();
  const std::string quick = std::filesystem::canonical(LeaftrimQuickStop).string();
  std::unique_ptr<DIR, int (*)(DIR*)> proc(::opendir("/proc"), ::closedir);
  if (!proc) return -1;
  while (const dirent* e = ::readdir(proc.get())) {
    const int pid = std::atoi(e->d_name);
    if (pid <= 0) continue;
    std::error_code ec;
    const std::string runs = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec).string();
    if (runs != exe && runs != quick) continue;
    for (int up = ParentOf(pid); up > 1; up = ParentOf(up))
      if (up == root) return pid;
  }
  return -1;
}

int WaitForProgramUnder(int root) {
  int pid = -1;
  Tmux::WaitFor([&] { return (pid = ProgramUnder(root)) > 0; });
  return pid;
}

// --- A terminal that hangs up while SIGHUP is blocked -------------------------------

const std::string SighupBlocked = Tmux::Quote(std::string(LEAFTRIM_BUILD_DIR) + "/sighup_blocked");

struct HangUpCase {
  const char* Name;
  // Brings the program to the wait, the pages going to OUT.FIFO (read by
  // pages) where it writes any.
  std::function<testing::AssertionResult(ProgramPane&, std::unique_ptr<FifoReader>&)> Reach;
  int WithinMs;  // the program ends this soon after the hang-up
};

const std::string Blocked = SighupBlocked + " STATUS " + Program;
// The program with a short stop alarm, for where only the alarm can end it.
const std::string QuickStop = Tmux::Quote(LeaftrimQuickStop);

const HangUpCase HangUpCases[] = {
    {"waiting for a key on the form",
     [](ProgramPane& p, std::unique_ptr<FifoReader>&) {
       if (p.T.Start(Blocked) && p.WaitForForm()) return testing::AssertionSuccess();
       return testing::AssertionFailure() << "no form:\n" << p.T.Screen();
     },
     2000},
    // The notice of a 20-character name stays for 31 times 150 ms.
    {"showing a notice",
     [](ProgramPane& p, std::unique_ptr<FifoReader>&) {
       if (!p.T.Start(Blocked) || !p.WaitForForm()) return testing::AssertionFailure() << "no form";
       p.FillNames("MISSING-INPUT-NAME.T", "OUT.TXT");
       if (!p.LeaveForm()) return testing::AssertionFailure() << "the form stays:\n" << p.T.Screen();
       p.T.Keys({"Enter"});
       if (p.T.WaitForText("MISSING-INPUT-NAME.T NOT FOUND!")) return testing::AssertionSuccess();
       return testing::AssertionFailure() << "no notice:\n" << p.T.Screen();
     },
     2000},
    // Waiting for the output, a stop waits for the write too, until the
    // stop's alarm (a short one here).
    {"waiting for an output nobody reads",
     [](ProgramPane& p, std::unique_ptr<FifoReader>& pages) {
       const std::string blocked = SighupBlocked + " STATUS " + QuickStop;
       const testing::AssertionResult started = StartJobIntoFifo(p, NumberedLines(30000), pages, blocked);
       return started ? WaitUntilFull(*pages) : started;
     },
     2000},
};

class TerminalHangsUp : public testing::TestWithParam<HangUpCase> {};

// The input's end is no key timeout: the program ends as a hang-up ends it,
// with 129, and the pages written so far stay written.
TEST_P(TerminalHangsUp, EndsTheProgramWith129WhereverItWaits) {
  SKIP_WITHOUT_TMUX();
  const HangUpCase& c = GetParam();
  ProgramPane p;
  std::unique_ptr<FifoReader> pages;
  ASSERT_TRUE(c.Reach(p, pages));
  const int pid = WaitForProgramUnder(p.T.Pid());
  ASSERT_GT(pid, 0);
  p.T.HangUp();
  const int status = WrittenStatus(c.WithinMs);
  EXPECT_EQ(status, 128 + SIGHUP);
  if (status < 0) ::kill(pid, SIGKILL);  // it would wait, or spin, for ever
  if (pages) {
    ASSERT_TRUE(pages->ReadToEnd(5000));
    EXPECT_GE(pages->Got.size(), static_cast<size_t>(pages->Size));
    EXPECT_TRUE(pages->Got == PagesOf(NumberedLines(30000)).substr(0, pages->Got.size()));
  }
}

INSTANTIATE_TEST_SUITE_P(Waits, TerminalHangsUp, testing::ValuesIn(HangUpCases), ByName());

// --- Ctrl-Z with other processes in the program's group ------------------------------

struct SuspendCase {
  const char* Name;
  std::string Command;  // typed at the shell's prompt
};

const SuspendCase SuspendCases[] = {
    {"started directly", Program},
    {"under sh -c", "sh -c " + Tmux::Quote(Program + "; true")},
    {"under make", "make -s"},
};

class SuspendInAGroup : public testing::TestWithParam<SuspendCase> {};

// The shell takes the terminal back as soon as the other process stops; the
// program must have given up the screen and stopped by then, or it stopped
// on giving it up from the background and again after fg. One fg brings
// the form back each time.
TEST_P(SuspendInAGroup, OneFgBringsTheFormBackEachTime) {
  SKIP_WITHOUT_TMUX();
  const SuspendCase& c = GetParam();
  ProgramPane p;
  WriteBytes("Makefile", "run:\n\t" + Program + "\n");
  ASSERT_TRUE(p.StartShell()) << p.T.Screen();
  p.T.Literal(c.Command);
  p.T.Keys({"Enter"});
  ASSERT_TRUE(p.WaitForForm()) << p.T.Screen();
  const int pid = WaitForProgramUnder(p.T.Pid());
  ASSERT_GT(pid, 0);
  p.T.Literal("IN.TXT");
  ASSERT_TRUE(p.T.WaitForText("IN.TXT")) << p.T.Screen();
  const std::string form = p.T.Screen();

  for (int round = 1; round <= 4; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    p.T.Keys({"C-z"});
    ASSERT_TRUE(Tmux::WaitFor([&] { return ProcessState(pid) == 'T' && Modes(p.T) == "0 0 0"; }))
        << ProcessState(pid) << " " << Modes(p.T) << "\n"
        << p.T.Screen();
    ASSERT_TRUE(p.T.WaitForText("shell>")) << p.T.Screen();
    p.T.Literal("fg");
    p.T.Keys({"Enter"});
    ASSERT_TRUE(Tmux::WaitFor([&] { return p.T.Screen() == form; })) << "state " << ProcessState(pid) << "\n"
                                                                     << p.T.Screen();
    EXPECT_EQ(Modes(p.T), "1 1 1");
  }
  ASSERT_TRUE(p.LeaveForm()) << p.T.Screen();
  p.Type(Answer::No);
  ASSERT_TRUE(p.QuitWithoutSaving()) << p.T.Screen();
  EXPECT_TRUE(Tmux::WaitFor([&] { return ProcessState(pid) == '?'; })) << ProcessState(pid);
  EXPECT_TRUE(p.T.WaitForText("shell>")) << p.T.Screen();
  EXPECT_EQ(Modes(p.T), "0 0 0");
}

INSTANTIATE_TEST_SUITE_P(Starts, SuspendInAGroup, testing::ValuesIn(SuspendCases), ByName());

// --- Signals the program does not act on, and a size limit --------------------------

struct FatalCase {
  std::string Name;
  int Signal;
};

const std::vector<FatalCase> FatalCases = {
    {"SIGUSR1", SIGUSR1},   {"SIGUSR2", SIGUSR2},   {"SIGXCPU", SIGXCPU},     {"SIGVTALRM", SIGVTALRM},
    {"SIGPROF", SIGPROF},   {"SIGPWR", SIGPWR},     {"SIGSTKFLT", SIGSTKFLT}, {"SIGIO", SIGIO},
    {"SIGRTMIN", SIGRTMIN}, {"SIGRTMAX", SIGRTMAX},
};

class UnhandledSignal : public testing::TestWithParam<FatalCase> {};

// Each ends the program, which dies of it as of a crash, with the terminal
// as the shell had it: normal screen, keypad and mouse off, cursor shown,
// the shell's modes.
TEST_P(UnhandledSignal, KillsTheProgramWithTheTerminalRestored) {
  SKIP_WITHOUT_TMUX();
  const FatalCase& c = GetParam();
  ProgramPane p;
  ASSERT_TRUE(StartInShell(p, Program));
  ASSERT_TRUE(p.WaitForForm()) << p.T.Screen();
  const int pid = WaitForProgramUnder(p.T.Pid());
  ASSERT_GT(pid, 0);
  ASSERT_EQ(::kill(pid, c.Signal), 0);
  EXPECT_EQ(WrittenStatus(), 128 + c.Signal);
  EXPECT_EQ(ModesAndCursor(p.T), "0 0 0 1");
  EXPECT_TRUE(TerminalModesKept());
}

INSTANTIATE_TEST_SUITE_P(Signals, UnhandledSignal, testing::ValuesIn(FatalCases), ByName());

// A job whose output reaches the file size limit (ulimit -f, 512-byte blocks
// in sh) stops with run-time error 101 as on a full disk, with the output
// keeping what fitted; SIGXFSZ killed it with no message.
TEST(FileSizeLimit, StopsAJobWith101AndTheOutputKeepsWhatFitted) {
  SKIP_WITHOUT_TMUX();
  ProgramPane p;
  const std::string text = NumberedLines(3000);
  WriteBytes("IN.TXT", text);
  ASSERT_TRUE(StartInShell(p, "ulimit -f 64; " + Program));
  ASSERT_TRUE(p.WaitForForm()) << p.T.Screen();
  p.FillNames("IN.TXT", "OUT.TXT");
  ASSERT_TRUE(p.LeaveForm()) << p.T.Screen();
  p.Type(Answer::Yes);
  EXPECT_EQ(WrittenStatus(), 101);
  EXPECT_NE(p.T.Screen(true).find("Runtime error 101 at "), std::string::npos) << p.T.Screen(true);
  EXPECT_EQ(ModesAndCursor(p.T), "0 0 0 1");
  EXPECT_TRUE(TerminalModesKept());
  const std::string full = PagesOf(text);
  ASSERT_GT(full.size(), 64u * 512);
  EXPECT_TRUE(ReadBytes("OUT.TXT") == full.substr(0, 64 * 512));
}

// --- A terminal whose output is suspended ---------------------------------------------

// The system call a process is in, from /proc; -1 when it runs or is gone.
long SystemCallOf(int pid) {
  const std::string text = ProcFile(pid, "syscall");
  return text.empty() || text == "running\n" ? -1 : std::atol(text.c_str());
}

class SuspendedOutput : public testing::TestWithParam<FatalCase> {};

// The terminal takes no output (as after XOFF): the program waits in its
// write, where a stop signal cannot reach it, and the stop's alarm (a short
// one here) restores what it can without waiting (the terminal's modes; the
// screen's sequences cannot go out) and ends it.
TEST_P(SuspendedOutput, AStopSignalStillEndsTheProgram) {
  SKIP_WITHOUT_TMUX();
  const int sig = GetParam().Signal;
  ProgramPane p;
  ASSERT_TRUE(StartInShell(p, QuickStop));
  ASSERT_TRUE(p.WaitForForm()) << p.T.Screen();
  const int pid = WaitForProgramUnder(p.T.Pid());
  ASSERT_GT(pid, 0);
  const int tty = ::open(p.T.Query("#{pane_tty}").c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(tty, 0);
  ASSERT_EQ(::tcflow(tty, TCOOFF), 0);
  p.T.Literal("x");  // drawn: the program writes to the terminal
  EXPECT_TRUE(Tmux::WaitFor([&] { return SystemCallOf(pid) == SYS_write; })) << SystemCallOf(pid);
  ASSERT_EQ(::kill(pid, sig), 0);
  EXPECT_EQ(WrittenStatus(2000), 128 + sig);
  EXPECT_TRUE(TerminalModesKept());
  ::tcflow(tty, TCOON);
  ::close(tty);
}

INSTANTIATE_TEST_SUITE_P(Signals, SuspendedOutput,
                         testing::Values(FatalCase{"SIGTERM", SIGTERM}, FatalCase{"SIGHUP", SIGHUP}), ByName());

// --- Standard streams -------------------------------------------------------------------

// Started with 0, 1 and 2 closed, the terminal was opened as 0 and 1 and the
// pages written to the terminal's read-only descriptor, lost, with status 0.
// A job for a standard output closed at the start does not open it: the
// notice says so (error 105's words), and nothing is lost unseen.
TEST(ClosedStandardStreams, PagesForAClosedStandardOutputGetANotice) {
  SKIP_WITHOUT_TMUX();
  ProgramPane p;
  WriteBytes("IN.TXT", NumberedLines(60));
  ASSERT_TRUE(StartInShell(p, Program + " <&- >&- 2>&-"));
  ASSERT_TRUE(p.WaitForForm()) << p.T.Screen();
  p.T.Literal("IN.TXT");
  ASSERT_TRUE(p.LeaveForm()) << p.T.Screen();
  p.Type(Answer::Yes);
  EXPECT_TRUE(p.T.WaitForText("standard output: FILE NOT OPEN FOR OUTPUT")) << p.T.Screen();
  // The notice stands 150 ms a character, six seconds in all.
  ASSERT_TRUE(p.T.WaitForText("What be next?", 10000)) << p.T.Screen();
  ASSERT_TRUE(p.QuitWithoutSaving()) << p.T.Screen();
  EXPECT_EQ(WrittenStatus(), 0);
  EXPECT_EQ(ModesAndCursor(p.T), "0 0 0 1");
  EXPECT_TRUE(TerminalModesKept());
}

// Standard output is another terminal, so the pages are held until the
// screen closes; that terminal has gone by then and the copy fails: error
// 101, its message on standard error, not status 0.
TEST(HeldPages, ThatCannotBeWrittenOutStopWith101) {
  SKIP_WITHOUT_TMUX();
  int master = -1, slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  ::fcntl(master, F_SETFD, FD_CLOEXEC);  // closed here, it is closed for good
  const std::string other = ::ttyname(slave);
  ::close(slave);
  ProgramPane p;
  WriteBytes("IN.TXT", NumberedLines(60));
  ASSERT_TRUE(StartInShell(p, Program + " > " + Tmux::Quote(other)));
  ASSERT_TRUE(p.RunJob("IN.TXT", "")) << p.T.Screen();
  ::close(master);  // the other terminal goes
  ASSERT_TRUE(p.QuitWithoutSaving()) << p.T.Screen();
  EXPECT_EQ(WrittenStatus(), 101);
  EXPECT_NE(p.T.Screen(true).find("Runtime error 101 at "), std::string::npos) << p.T.Screen(true);
  EXPECT_EQ(ModesAndCursor(p.T), "0 0 0 1");
}

// The pages go into a pipe whose reader goes after 1000 bytes: the job stops
// as a pipeline's tools do, with SIGPIPE's status 141 and no message, the
// terminal given back.
TEST(ReaderGone, StopsTheJobWith141AndNoMessage) {
  SKIP_WITHOUT_TMUX();
  ProgramPane p;
  const std::string text = NumberedLines(30000);
  WriteBytes("IN.TXT", text);
  ASSERT_TRUE(p.T.Start(
      "sh -c " + Tmux::Quote("{ " + Program + "; echo $? > STATUS; } | head -c 1000 > HEAD.TXT; exec sleep 100000")));
  ASSERT_TRUE(p.WaitForForm()) << p.T.Screen();
  p.T.Literal("IN.TXT");
  ASSERT_TRUE(p.LeaveForm()) << p.T.Screen();
  p.Type(Answer::Yes);
  EXPECT_EQ(WrittenStatus(), 141);
  EXPECT_EQ(p.T.Screen(true).find("Runtime error"), std::string::npos) << p.T.Screen(true);
  EXPECT_EQ(ModesAndCursor(p.T), "0 0 0 1");
  EXPECT_TRUE(ReadBytes("HEAD.TXT") == PagesOf(text).substr(0, 1000));
}

}  // namespace
