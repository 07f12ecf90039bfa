// The terminal backend's part in the process's life: the signal handlers
// (suspend, resize, crash; the stop signals are the program stop's), acted on
// where the program waits or asks the clock, and the precomputed emergency
// restore for crashes and overdue stops.
#include <sys/ioctl.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <string>

#include "console/terminal_platform.h"
#include "files/program_stop.h"

volatile sig_atomic_t resizeAsked = 0;

namespace {

// Signals noted by the handlers and acted on where the program waits or asks
// the clock. Process-wide, as signals are.
volatile sig_atomic_t suspendAsked = 0;

// The emergency restore for crash signals: precomputed, written with write(2).
char crashRestore[512];
size_t crashRestoreLen = 0;
int crashFd = -1;
struct termios crashModes;
bool crashHaveModes = false;

constexpr int CrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP};

// Async-signal-safe: the precomputed restore string and the shell's modes.
void EmergencyRestore() {
  if (crashFd < 0) return;
  ssize_t ignored = ::write(crashFd, crashRestore, crashRestoreLen);
  (void)ignored;
  if (crashHaveModes) ::tcsetattr(crashFd, TCSANOW, &crashModes);
}

void OnSuspend(int) { suspendAsked = 1; }
void OnResize(int) { resizeAsked = 1; }

void OnCrash(int sig) {
  EmergencyRestore();
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

// The precomputed restore for crash signals and Ctrl-Z: our own modes off,
// then what endwin would send.
void BuildRestoreString(TerminalPlatform& t) {
  std::string s;
  if (t.MouseDrag) s += "\033[?1006l\033[?1002l\033[?1000l";
  if (t.MetaEscape) s += "\033[?1036l";
  if (const char* se = Cap("Se")) s += se;
  if (t.CursorColourCap) s += t.CursorColourResetCap;
  for (const char* name : {"sgr0", "cnorm", "rmkx", "rmcup"})
    if (const char* c = Cap(name)) s += c;
  if (s.size() >= sizeof crashRestore) s.resize(sizeof crashRestore - 1);
  std::memcpy(crashRestore, s.data(), s.size());
  crashRestore[s.size()] = 0;
  crashRestoreLen = s.size();
}

}  // namespace

void InstallSignals() {
  InstallStopSignals();
  SetEmergencyRestore(EmergencyRestore);
  SetSignalAction(SIGTSTP, OnSuspend, SA_RESTART);
  SetSignalAction(SIGWINCH, OnResize, SA_RESTART);
  for (int sig : CrashSignals) SetSignalAction(sig, OnCrash, SA_RESETHAND | SA_NODEFER);
}

void ResetSignals() {
  // The terminal is given back: past here a stop signal's alarm has nothing
  // left to rescue.
  ResetStopSignals();
  for (int sig : CrashSignals) SetSignalAction(sig, SIG_DFL, 0);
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

void TerminalPlatform::ServiceSignals() {
  if (!Active || Stopping) return;
  if (const int sig = StopSignalNoted()) {
    Stopping = true;
    StopProgram(128 + sig);
  }
  if (suspendAsked) Suspend();
  if (resizeAsked) Resize();
}

// Ctrl-Z: put the terminal back as the shell had it, stop, and repaint on fg.
void TerminalPlatform::Suspend() {
  suspendAsked = 0;
  SendModesOff();
  endwin();
  SetSignalAction(SIGTSTP, SIG_DFL, 0);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(SIGTSTP);
  // Continued.
  SetSignalAction(SIGTSTP, OnSuspend, SA_RESTART);
  refresh();  // back into curses' program mode
  keypad(stdscr, TRUE);
  SendModes();
  resizeAsked = 1;  // the size may have changed meanwhile; redraw everything anyway
}

void TerminalPlatform::Resize() {
  resizeAsked = 0;
  struct winsize ws;
  if (::ioctl(fileno(Out), TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
    resize_term(ws.ws_row, ws.ws_col);
  const bool wasTooSmall = TooSmall;
  TooSmall = LINES < ScreenRows || COLS < ScreenCols;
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
  if (Con) Show(*Con);
}
