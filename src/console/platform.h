// The seam below the console: what a backend must do for it. The console's
// logic talks only to this; the terminal backend and the headless backend for
// tests implement it.
#pragma once

#include <cstdint>

struct Console;

// One input event, as the PC keyboard or mouse driver would report it.
struct KeyEvent {
  enum Kind : uint8_t { Keyboard, Pointer } What = Keyboard;
  uint8_t Char = 0;   // keyboard: the character, or 0 for an extended key
  uint8_t Scan = 0;   // keyboard: the scan code of an extended key
  uint8_t Mouse = 0;  // pointer: its key code, MouseUp to MouseLeftButton
};

// The three kinds of event, made the one way.
inline KeyEvent CharEvent(uint8_t ch) {
  KeyEvent ev;
  ev.Char = ch;
  return ev;
}
inline KeyEvent ScanEvent(uint8_t scan) {
  KeyEvent ev;
  ev.Scan = scan;
  return ev;
}
inline KeyEvent PointerEvent(uint8_t code) {
  KeyEvent ev;
  ev.What = KeyEvent::Pointer;
  ev.Mouse = code;
  return ev;
}

struct Platform {
  virtual ~Platform() = default;
  // Show the screen memory and cursor of con now.
  virtual void Present(const Console& con) = 0;
  // The next input event. timeoutMs < 0 waits as long as it takes; otherwise
  // gives false when nothing arrives within that time.
  virtual bool NextEvent(KeyEvent& ev, int timeoutMs) = 0;
  // Whether an input event is there to be read now; nothing is taken.
  virtual bool InputWaiting() = 0;
  virtual void SleepMs(uint32_t ms) = 0;
  // A monotonic clock in milliseconds; cheap enough to ask often.
  virtual uint64_t NowMs() = 0;
  // Start a tone of hertz (above 18), or silence; Bell is character 7.
  virtual void Tone(uint16_t hertz) = 0;
  virtual void ToneOff() = 0;
  virtual void Bell() = 0;
  // The terminal's size in cells, the most a cell view can show; 80x25
  // where the backend has no terminal of other sizes.
  virtual void ViewSize(int& cols, int& rows) {
    cols = 80;
    rows = 25;
  }
  // Whether the terminal shows characters beyond code page 437's (its locale
  // is UTF-8).
  virtual bool ShowsUnicode() { return false; }
};
