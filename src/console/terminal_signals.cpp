// The terminal backend's part in the process's life: the signal handlers
// (suspend, resize, fatal signals; the stop signals are the program stop's),
// acted on where the program waits or asks the clock, and the precomputed
// emergency restore for fatal signals, overdue stops and Ctrl-Z.
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include "console/terminal_platform.h"
#include "process/program_stop.h"
#include "process/standard_streams.h"
#include "process/stop_signals.h"

volatile sig_atomic_t resizeAsked = 0;

namespace {

// Set by the suspend handler once the program goes on after fg; acted on
// where the program waits or asks the clock. Process-wide, as signals are.
volatile sig_atomic_t resumed = 0;

// The emergency restore: precomputed, written with write(2).
char crashRestore[512];
size_t crashRestoreLen = 0;
int crashFd = -1;
struct termios crashModes;
bool crashHaveModes = false;

// Crashes, and the signals that end a process unless it acts on them, which
// this program does not: it puts the terminal right and dies of them. One
// ignored from the start stays ignored. SIGXFSZ is ignored instead (a write
// past the size limit fails), and the stop signals are the program stop's.
constexpr int FatalSignals[] = {SIGSEGV, SIGBUS,  SIGFPE,    SIGILL,  SIGABRT, SIGSYS,    SIGTRAP, SIGXCPU,
                                SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGPWR,  SIGSTKFLT, SIGIO};
// Those given the handler.
sigset_t fatalHandled;

template <class Each>
void ForEachFatalSignal(Each each) {
  for (int sig : FatalSignals) each(sig);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) each(sig);
}

// Async-signal-safe: the precomputed restore string and the shell's modes,
// written without waiting on a terminal that takes nothing (its output
// suspended).
void EmergencyRestore() {
  if (crashFd < 0) return;
  WriteWithin(crashFd, crashRestore, crashRestoreLen, EmergencyWriteMs);
  if (crashHaveModes) ::tcsetattr(crashFd, TCSANOW, &crashModes);
}

// Ctrl-Z: the screen is given up here and now, and the program stops with
// SIGTSTP's own action before the handler returns. Done later, where the
// program looks for it, the shell could take the terminal back first
// (another process of the group, such as make or sh -c, stops at once):
// giving up the screen from the background then stopped the program on
// SIGTTOU, and after fg it stopped once more. SIGTTOU is held off while the
// handler runs, so the restore goes through from the background too.
void OnSuspend(int) {
  const int saved = errno;
  EmergencyRestore();
  SetSignalAction(SIGTSTP, SIG_DFL, 0);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  ::raise(SIGTSTP);                           // held off while its handler runs
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);  // stopped here until fg
  SetSignalAction(SIGTSTP, OnSuspend, SA_RESTART, SIGTTOU);
  resumed = 1;
  errno = saved;
}

void OnResize(int) { resizeAsked = 1; }

void OnFatal(int sig) {
  EmergencyRestore();
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

// The precomputed restore for fatal signals and Ctrl-Z: our own modes off
// (and the mouse reports curses may have asked for), then what endwin would
// send, and the screen taken away as the stop does.
void BuildRestoreString(TerminalPlatform& t) {
  std::string s = t.MouseDrag ? "\033[?1006l\033[?1000l" : "";
  s += t.ModesOff();
  for (const char* name : {"sgr0", "cnorm", "rmkx", "rmcup"}) s += Unpadded(name);
  s += t.ScreenAway;
  if (s.size() >= sizeof crashRestore) s.resize(sizeof crashRestore - 1);
  std::memcpy(crashRestore, s.data(), s.size());
  crashRestore[s.size()] = 0;
  crashRestoreLen = s.size();
}

}  // namespace

void InstallSignals() {
  InstallStopSignals();
  SetEmergencyRestore(EmergencyRestore);
  SetSignalAction(SIGTSTP, OnSuspend, SA_RESTART, SIGTTOU);
  SetSignalAction(SIGWINCH, OnResize, SA_RESTART);
  sigemptyset(&fatalHandled);
  ForEachFatalSignal([](int sig) { HandleUnlessIgnored(sig, OnFatal, SA_RESETHAND | SA_NODEFER, fatalHandled); });
}

void ResetSignals() {
  // The terminal is given back: past here a stop signal's alarm has nothing
  // left to rescue.
  ResetStopSignals();
  ForEachFatalSignal([](int sig) {
    if (sigismember(&fatalHandled, sig) == 1) SetSignalAction(sig, SIG_DFL, 0);
  });
  SetSignalAction(SIGTSTP, SIG_DFL, 0);
  SetSignalAction(SIGWINCH, SIG_DFL, 0);
}

void ArmEmergencyRestore(TerminalPlatform& t) {
  BuildRestoreString(t);
  crashModes = t.ShellModes;
  crashHaveModes = true;
  crashFd = fileno(t.Out);
}

void DisarmEmergencyRestore() { crashFd = -1; }

SuspendHeld::SuspendHeld() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  ::sigprocmask(SIG_BLOCK, &set, &Was);
}

SuspendHeld::~SuspendHeld() { ::sigprocmask(SIG_SETMASK, &Was, nullptr); }

void TerminalPlatform::ServiceSignals() {
  if (!Active || Stopping) return;
  if (const int sig = StopSignalNoted()) {
    Stopping = true;
    StopProgram(128 + sig);
  }
  if (resumed) Resume();
  if (resizeAsked) Resize();
}

// A terminal gone is a hang-up, whether or not SIGHUP reached the program
// (it may be blocked, as some shells and supervisors leave it): the stop
// comes where the program looks for signals, or by the stop's alarm.
void TerminalPlatform::TerminalGone() {
  if (Gone) return;
  Gone = true;
  NoteStopSignal(SIGHUP);
}

// After fg: back into curses' program mode (the handler gave the screen up
// behind its back, so it is ended and resumed) and everything redrawn, as
// the size may have changed meanwhile.
void TerminalPlatform::Resume() {
  SuspendHeld held;
  resumed = 0;
  // The handler left the alternate screen already. Leaving it once more
  // would put the cursor back where the program started, over what the
  // shell printed meanwhile, and the screen's next entry would keep that
  // place for the closing lines: the end goes without it, the entry saves
  // the cursor where it is now.
  if (const char* enter = Cap("smcup")) {
    std::fputs(enter, Out);
    std::fflush(Out);
  }
  char* const leave = exit_ca_mode;
  exit_ca_mode = nullptr;
  endwin();
  exit_ca_mode = leave;
  refresh();
  keypad(stdscr, TRUE);
  SendModes();
  resizeAsked = 1;
}

void TerminalPlatform::Measure() {
  TooSmall = LINES < ScreenRows || COLS < ScreenCols;
  OffX = TooSmall ? 0 : (COLS - ScreenCols) / 2;
  OffY = TooSmall ? 0 : (LINES - ScreenRows) / 2;
  Keys.OriginX = OffX;
  Keys.OriginY = OffY;
}

void TerminalPlatform::Resize() {
  resizeAsked = 0;
  struct winsize ws;
  if (::ioctl(fileno(Out), TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) resize_term(ws.ws_row, ws.ws_col);
  const bool wasTooSmall = TooSmall;
  Measure();
  TooSmallShown = false;
  if (wasTooSmall && !TooSmall) {
    // What was typed while the screen could not be shown and not read yet
    // (a job was running) goes too.
    flushinp();
    Keys.Ready.clear();
    Keys.Pending.clear();
  }
  ShownValid = false;
  Look = -1;
  erase();
  clearok(curscr, TRUE);
  // A console that asks for it (one that sizes a cell view to the terminal)
  // is told, to lay its screen out anew.
  if (!TooSmall && Con && Con->ViewKeys) Keys.Ready.push_back(PointerEvent(TerminalResized));
  if (Con) Show(*Con);
}
