// The terminal backend's start and stop: /dev/tty opened, curses set up for
// the PC's screen and keys, and everything given back in order at the end,
// with the screen text kept for the shell.
#include "console/terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "console/console.h"
#include "console/glyphs.h"
#include "console/terminal_platform.h"
#include "files/textfile_writer.h"
#include "process/program_stop.h"
#include "process/standard_streams.h"
#include "text/code_page.h"
#include "text/utf8.h"

namespace {

TerminalPlatform* active = nullptr;  // the one terminal of the process

}  // namespace

// The cursor's colour: light yellow shows on the form's blue fields and on
// its black background alike, where a terminal's own (often its text colour)
// may vanish on one of them.
constexpr const char* CursorColour = "#ffff55";

// Modes of our own on top of curses': mouse movement reported while a button
// is held (a pointer only passing over the window reports nothing, and the
// terminal's own text selection works with Shift), (xterm) Alt keys as ESC
// prefixes, and the cursor's colour; switched off again by the restore
// strings.
void TerminalPlatform::SendModes() {
  if (MouseDrag) Send("\033[?1002h");
  if (MetaEscape) Send("\033[?1036h");
  if (CursorColourCap) Send(tiparm(CursorColourCap, CursorColour));
  std::fflush(Out);
}

std::string TerminalPlatform::ModesOff() const {
  std::string s;
  if (MouseDrag) s += "\033[?1002l";
  if (MetaEscape) s += "\033[?1036l";
  if (const char* se = ShapeCap ? Cap("Se") : nullptr) s += se;
  if (CursorColourCap) s += CursorColourResetCap;
  return s;
}

void TerminalPlatform::SendModesOff() {
  Send(ModesOff().c_str());
  std::fflush(Out);
}

std::string Unpadded(const char* name) {
  const char* cap = Cap(name);
  std::string s = cap ? cap : "";
  for (size_t at; (at = s.find("$<")) != std::string::npos;) {
    const size_t end = s.find('>', at);
    if (end == std::string::npos) break;
    s.erase(at, end + 1 - at);
  }
  return s;
}

namespace {

// The steps of a start that take something from the terminal or the
// process, each a small object that gives it back when the start fails after
// it (in the reverse order, as the objects go). Once the start can no longer
// fail, the screen keeps what they took and its stop gives it back.

// /dev/tty, for writing and for reading: standard input and output stay the
// program's. In is null when it cannot be had, and Error the system's reason.
struct Tty {
  FILE* Out = nullptr;
  FILE* In = nullptr;
  int Error = 0;

  Tty() {
    Out = std::fopen("/dev/tty", "w");
    In = Out ? std::fopen("/dev/tty", "r") : nullptr;
    if (!In) {
      Error = errno;
      return;
    }
    ::fcntl(fileno(Out), F_SETFD, FD_CLOEXEC);
    ::fcntl(fileno(In), F_SETFD, FD_CLOEXEC);
  }
  ~Tty() {
    if (Out) std::fclose(Out);
    if (In) std::fclose(In);
  }
  Tty(const Tty&) = delete;
  Tty& operator=(const Tty&) = delete;
  void HandTo(TerminalPlatform& t) {
    t.Out = std::exchange(Out, nullptr);
    t.In = std::exchange(In, nullptr);
  }
};

// The signal handling, in before curses starts so that it keeps its hands
// off them.
struct SignalHandling {
  bool Kept = false;

  SignalHandling() { InstallSignals(); }
  ~SignalHandling() {
    if (!Kept) ResetSignals();
  }
  SignalHandling(const SignalHandling&) = delete;
  SignalHandling& operator=(const SignalHandling&) = delete;
};

// Curses on the tty; Screen is null when terminfo does not know the
// terminal.
struct Curses {
  SCREEN* Screen = nullptr;

  explicit Curses(const Tty& tty) {
    use_extended_names(TRUE);
    Screen = newterm(nullptr, tty.Out, tty.In);
  }
  ~Curses() {
    if (!Screen) return;
    endwin();
    delscreen(Screen);
  }
  Curses(const Curses&) = delete;
  Curses& operator=(const Curses&) = delete;
  void HandTo(TerminalPlatform& t) { t.Screen = std::exchange(Screen, nullptr); }
};

// Curses' modes for the PC's keys, kept as its program mode; the stop's
// endwin brings the shell's back.
void SetKeyModes(const TerminalPlatform& t) {
  // The decoder alone waits after an ESC (EscTimeoutMs); curses still reads a
  // sequence that arrived with its ESC as one key.
  set_escdelay(0);
  cbreak();  // the terminal's own Ctrl-C, Ctrl-Z and Ctrl-\ keep working
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  // No flow control: Ctrl-S froze the screen (typing went on unseen) until
  // Ctrl-Q. Both are keys now; curses keeps this as its program mode, and
  // the shell's modes (flow control on) come back at the end.
  struct termios modes;
  if (tcgetattr(fileno(t.In), &modes) == 0) {
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
    tcsetattr(fileno(t.In), TCSANOW, &modes);
  }
  def_prog_mode();
}

// What the terminal named name can do: colours, blink, the cursor's shape
// and colour, its keys; its mouse reports are switched on where it has them.
void LearnTerminal(TerminalPlatform& t, const char* name) {
  SetUpColours(t);
  t.HasBlink = Cap("blink") != nullptr;
  t.ShapeCap = Cap("Ss");
  t.CursorColourResetCap = Cap("Cr");
  t.CursorColourCap = t.CursorColourResetCap ? Cap("Cs") : nullptr;
  t.ScreenAway = Cap("rmcup") ? "" : Unpadded("clear");
  LearnKeyNames(t);

  mouseinterval(0);  // presses at once, no waiting to tell clicks apart
  t.MouseDrag = mousemask(BUTTON1_PRESSED | BUTTON1_CLICKED | BUTTON3_PRESSED | BUTTON3_CLICKED | BUTTON4_PRESSED |
                              BUTTON5_PRESSED | REPORT_MOUSE_POSITION,
                          nullptr) != 0 &&
                has_mouse();
  t.MetaEscape = std::strncmp(name, "xterm", 5) == 0;
}

// Nothing shown yet, nothing typed, nothing sounding.
void StartAfresh(TerminalPlatform& t) {
  t.Keys = KeyDecoder{};
  t.ShownValid = false;
  t.Look = -1;
  t.Measure();
  t.TooSmallShown = false;
  t.Sounding = false;
  t.Stopping = false;
  t.Gone = false;
  t.KeptRows.clear();
  t.Active = true;
}

// The program's stop, the text files and the process's exit give the
// terminal back, and wait on it where an output cannot take more.
void HookIntoTheProgram() {
  if (::isatty(STDOUT_FILENO)) SpoolStandardOutput();
  SetTerminalRestore(&StopTerminal);
  // A write to a pipe whose reader is slow waits here, the screen alive.
  SetOutputWaiter([](int fd) {
    if (active) active->WaitForOutput(fd);
  });
  static bool exitHook = false;
  if (!exitHook) std::atexit([] { RestoreTerminal(); });
  exitHook = true;
}

}  // namespace

bool StartTerminal(Console& con, std::string& error) {
  if (active && active->Active) {
    error = "the terminal is already started";
    return false;
  }
  Tty tty;
  if (!tty.In) {
    error = std::string("no terminal: /dev/tty: ") + std::strerror(tty.Error);
    return false;
  }
  const char* name = std::getenv("TERM");
  if (!name || !*name) {
    error = "no terminal type: TERM is not set";
    return false;
  }
  static TerminalPlatform platform;
  TerminalPlatform& t = platform;
  tcgetattr(fileno(tty.In), &t.ShellModes);
  std::setlocale(LC_CTYPE, "");
  t.Utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;

  SignalHandling signals;
  Curses curses(tty);
  if (!curses.Screen) {
    error = std::string("unknown terminal type '") + name + "'";
    return false;
  }
  if (!Cap("cup")) {
    error = std::string("terminal type '") + name + "' cannot place the cursor";
    return false;
  }
  tty.HandTo(t);
  curses.HandTo(t);
  signals.Kept = true;

  SetKeyModes(t);
  LearnTerminal(t, name);
  ArmEmergencyRestore(t);
  StartAfresh(t);
  active = &t;

  erase();
  // ncurses 6.4 writes out its buffer at every cursor move until the screen
  // has once been ended and resumed, which sent a full redraw as a write per
  // row: ended here, the first refresh resumes it.
  endwin();
  refresh();
  t.SendModes();
  InitConsole(con, &t);
  con.Mono = !t.Colour;
  t.Con = &con;
  HookIntoTheProgram();
  t.Present(con);
  return true;
}

void StopTerminal() {
  TerminalPlatform* t = active;
  if (!t || !t->Active) return;
  // A Ctrl-Z meanwhile waits until the terminal is given back, and then
  // stops the program as it would any other.
  SuspendHeld held;
  t->Active = false;
  DisarmEmergencyRestore();
  if (!t->Gone) {
    t->SendModesOff();
    mousemask(0, nullptr);
    curs_set(1);
    endwin();
    t->Send(t->ScreenAway.c_str());
    std::fflush(t->Out);
  }
  ResetSignals();
  FlushStandardOutputSpool();
  if (t->Gone) return;
  for (const std::string& row : t->KeptRows) {
    std::fputs(row.c_str(), t->Out);
    std::fputc('\n', t->Out);
  }
  std::fflush(t->Out);
}

void KeepScreenText(const Console& con) {
  if (!active || !active->Active) return;
  active->KeptRows.clear();
  for (int r = 1; r <= ScreenRows; ++r) {
    std::string text;
    size_t used = 0;
    for (int c = 1; c <= ScreenCols; ++c) {
      const uint8_t ch = con.Mem[CellOffset(c, r)];
      if (active->Utf8)
        AppendUtf8(text, GlyphOf(ch));
      else
        text += NarrowGlyphOf(ch).Ascii;
      if (ch != ' ' && ch != 0 && ch != 255) used = text.size();
    }
    text.resize(used);
    if (!text.empty()) active->KeptRows.push_back(text);
  }
}
