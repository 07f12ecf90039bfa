// Turns what the terminal delivers into PC keyboard events: characters,
// named keys (as curses reports them, by their terminfo names), mouse reports,
// and escape sequences that curses passed on unparsed. Pure: the caller feeds
// input with the time it arrived and asks again when DecoderWaitMs runs out.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "console/platform.h"

// After an ESC, how long to wait for the rest of a sequence (or the letter of
// an Alt key) before it counts as the Esc key. The only wait for it: the
// terminal backend has curses hand an ESC on at once (what arrived with it
// curses still reads as one key), so two delays never add up.
constexpr uint32_t EscTimeoutMs = 25;

struct MouseReport {
  int X = 0, Y = 0;  // the cell, from 0
  bool LeftPress = false, RightPress = false;
  bool Motion = false;  // a movement report (with or without a button held)
  int Wheel = 0;        // the wheel turned: -1 up, 1 down
};

struct KeyDecoder {
  std::string Pending;          // an escape sequence under way, ESC first
  uint64_t PendingSinceMs = 0;  // when its ESC arrived
  std::deque<KeyEvent> Ready;
  bool HaveMouseCell = false;  // the last reported mouse cell, for directions
  int MouseX = 0, MouseY = 0;
  // The screen's top left cell on the terminal: reports are taken from it.
  int OriginX = 0, OriginY = 0;
};

// A character: a Unicode code point (or a byte in a non-UTF-8 locale).
// Enter (10 or 13) gives 13, 127 gives Backspace 8; characters without a code
// page 437 byte are dropped.
void DecodeChar(KeyDecoder& d, char32_t ch, uint64_t nowMs);

// A key curses recognised, by terminfo capability name: "kf10", "kcbt",
// "khome", "kLFT5", "kf13" (Shift-F1, as xterm numbers the function keys
// with modifiers), ...; "M-x" for Alt with letter or digit x (sequences the
// terminal backend defined itself). Unknown names are dropped, and so is a
// key that comes right after an ESC (Alt with it, which the PC lacks).
void DecodeNamedKey(KeyDecoder& d, std::string_view name, uint64_t nowMs);

// A mouse report: a button press gives its code, a turn of the wheel
// MouseWheelUp or MouseWheelDown; a movement report gives the direction from
// the previously reported cell (vertical first, then horizontal, one code
// each). Cells count from the decoder's origin.
void DecodeMouse(KeyDecoder& d, const MouseReport& m, uint64_t nowMs);

// Nothing arrived up to nowMs: ends an escape sequence whose wait ran out.
void DecodeIdle(KeyDecoder& d, uint64_t nowMs);

// How long the caller may wait for input before it must call DecodeIdle;
// -1 when nothing is pending.
int DecoderWaitMs(const KeyDecoder& d, uint64_t nowMs);

// The next decoded event, if any.
bool TakeKey(KeyDecoder& d, KeyEvent& ev);

// The scan code of the key with this terminfo name (or "M-x"), ScanNone if none.
uint8_t ScanOfKeyName(std::string_view name);
