// The terminal backend's own record, shared by the units it is split into by
// job: drawing (terminal_draw.cpp), input (terminal_input.cpp) and the
// process's life (terminal.cpp: start, stop and the kept screen text;
// terminal_signals.cpp: signals, suspend, resize, a terminal gone, the
// emergency restore).
// Private to src/console; the rest of the program knows the backend only
// through console/terminal.h.
#pragma once

#ifndef _XOPEN_SOURCE_EXTENDED
#define _XOPEN_SOURCE_EXTENDED 1
#endif
#include <ncursesw/curses.h>
#include <ncursesw/term.h>
#include <termios.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <unordered_map>
#include <vector>

#include "console/console.h"
#include "console/key_decoder.h"

// Set by the resize signal and by curses' resize key; acted on where the
// program waits or asks the clock. Process-wide, as signals are.
extern volatile sig_atomic_t resizeAsked;

inline uint64_t CoarseMs() {
  struct timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1000000;
}

inline const char* Cap(const char* name) {
  char* s = tigetstr(name);
  return (s == nullptr || s == reinterpret_cast<char*>(-1)) ? nullptr : s;
}

// A capability as it is written straight to the terminal, without tputs:
// its padding ("$<50>", a delay no terminal of today needs) left out, which
// would otherwise show as text. Empty where the terminal lacks it.
std::string Unpadded(const char* name);

// Holds Ctrl-Z off while it lives, so that the suspend handler gives the
// screen up between two writes to the terminal, never inside one.
struct SuspendHeld {
  SuspendHeld();
  ~SuspendHeld();
  SuspendHeld(const SuspendHeld&) = delete;
  SuspendHeld& operator=(const SuspendHeld&) = delete;
  sigset_t Was;
};

struct TerminalPlatform final : Platform {
  SCREEN* Screen = nullptr;
  FILE* Out = nullptr;
  FILE* In = nullptr;
  struct termios ShellModes;
  bool Active = false;
  bool Utf8 = true;
  bool Colour = false;
  int ColourSteps = 8;    // 16: bright colours of their own; 8: bright as bold
  bool PairZero = false;  // pair numbers start at 0 (too few pairs for an offset)
  bool HasBlink = false;
  bool MouseDrag = false;  // movement reported while a button is held
  bool MetaEscape = false;
  const char* ShapeCap = nullptr;  // DECSCUSR, where the terminal has it
  // The cursor's colour (xterm's OSC 12) and its reset, where terminfo
  // says the terminal takes them (xterm, tmux).
  const char* CursorColourCap = nullptr;
  const char* CursorColourResetCap = nullptr;
  // What takes the program's screen away after endwin: on a terminal without
  // an alternate screen (vt100) the last one drawn would stay, so it is
  // cleared; one with it gives the shell's screen back itself (empty).
  std::string ScreenAway;

  std::unordered_map<int, std::string> KeyNames;  // curses key code -> terminfo name
  KeyDecoder Keys;

  const Console* Con = nullptr;
  uint8_t Shown[ScreenRows * RowBytes];
  bool ShownValid = false;
  int ShownCurX = -1, ShownCurY = -1;
  int Look = -1;  // the CursorShape shown, -1 when not known
  bool TooSmall = false, TooSmallShown = false;
  // The screen's top left cell on the terminal: a larger terminal shows it
  // centred, the odd column and row to the right and bottom.
  int OffX = 0, OffY = 0;

  bool Sounding = false;
  bool Stopping = false;
  // The terminal hung up, or its input ended: nothing reaches it any more,
  // and the stop leaves it as it is.
  bool Gone = false;
  std::vector<std::string> KeptRows;

  void Present(const Console& con) override;
  bool NextEvent(KeyEvent& ev, int timeoutMs) override;
  bool InputWaiting() override;
  void SleepMs(uint32_t ms) override;
  uint64_t NowMs() override {
    ServiceSignals();
    return CoarseMs();
  }
  void Tone(uint16_t) override {
    // The terminal has only its bell: one ring per sound, however many
    // pitches the sound runs through.
    if (!Sounding) Bell();
    Sounding = true;
  }
  void ToneOff() override { Sounding = false; }
  void Bell() override {
    SuspendHeld held;
    beep();
  }
  void ViewSize(int& cols, int& rows) override {
    cols = TooSmall ? ScreenCols : COLS;
    rows = TooSmall ? ScreenRows : LINES;
  }
  bool ShowsUnicode() override { return Utf8; }

  // Present without looking for signals first.
  void Show(const Console& con);
  // The text files' wait for an output that cannot take more now.
  void WaitForOutput(int fd);

  void ServiceSignals();
  void Resume();
  void Resize();
  // TooSmall and the offsets from the terminal's size now.
  void Measure();
  void TerminalGone();
  void Send(const char* s) {
    if (s) std::fputs(s, Out);
  }
  void SendModes();
  // What turns the program's own modes off again (the cursor's shape and
  // colour back to the terminal's).
  std::string ModesOff() const;
  void SendModesOff();
  // The curses attributes and colour pair that show PC attribute attr.
  attr_t Looks(uint8_t attr, short& pair) const;
  void DrawCell(int col, int row, uint8_t ch, uint8_t attr);
  // A cell view over the whole terminal, in place of the screen memory.
  void ShowView(const CellView& view);
  bool ViewShown = false;
  void ShowCursor(const Console& con);
};

// Drawing: colour pairs for what the terminal has (terminal_draw.cpp).
void SetUpColours(TerminalPlatform& t);

// Input: the key names curses reports, and sequences defined for what the
// terminfo entry lacks (terminal_input.cpp).
void LearnKeyNames(TerminalPlatform& t);

// Signals: handlers go in before curses starts, so that it keeps its hands
// off them, and out once the terminal is given back (terminal_signals.cpp).
void InstallSignals();
void ResetSignals();

// What a fatal signal and Ctrl-Z write to t's terminal, precomputed now,
// with the shell's terminal modes; disarmed once the terminal is given back.
void ArmEmergencyRestore(TerminalPlatform& t);
void DisarmEmergencyRestore();
