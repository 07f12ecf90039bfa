// The keyboard's vocabulary, in one place: the scan codes of the PC's
// extended keys (what ReadRawKey gives after its 0, what the decoder and the
// headless script produce) and the key codes ReadKeyCode makes of them, of
// the plain keys and of the mouse.
#pragma once

#include <cstdint>

// Scan codes of the extended keys, as the PC keyboard reports them.
enum : uint8_t {
  ScanNone = 0,   // no key has it
  ScanCtrl2 = 3,  // Ctrl-2, and Ctrl-@ on terminals
  ScanShiftTab = 15,
  ScanAltQ = 16,  // Alt with the top letter row, Q to P: 16-25
  ScanAltE = 18,
  ScanAltP = 25,
  ScanAltA = 30,  // the middle row, A to L: 30-38
  ScanAltD = 32,
  ScanAltL = 38,
  ScanAltZ = 44,  // the bottom row, Z to M: 44-50
  ScanAltM = 50,
  ScanF1 = 59,  // F1 to F10: 59-68
  ScanF2,
  ScanF3,
  ScanF4,
  ScanF5,
  ScanF6,
  ScanF7,
  ScanF8,
  ScanF9,
  ScanF10 = 68,
  // The cursor block.
  ScanHome = 71,
  ScanUp = 72,
  ScanPgUp = 73,
  ScanLeft = 75,
  ScanCentre = 76,  // keypad 5 with Num Lock off
  ScanRight = 77,
  ScanEnd = 79,
  ScanDown = 80,
  ScanPgDn = 81,
  ScanIns = 82,
  ScanDel = 83,
  // F1 to F10 with a modifier, each ten in a row from its F1.
  ScanShiftF1 = 84,
  ScanCtrlF1 = 94,
  ScanAltF1 = 104,
  ScanCtrlLeft = 115,
  ScanCtrlRight = 116,
  ScanCtrlEnd = 117,
  ScanCtrlPgDn = 118,
  ScanCtrlHome = 119,
  ScanAlt1 = 120,  // Alt with the digits 1 to 9: 120-128
  ScanAlt9 = 128,
  ScanAlt0 = 129,
  ScanAltMinus = 130,
  ScanAltEquals = 131,
  ScanCtrlPgUp = 132,
  // F11 and F12, plain and with a modifier, each pair in a row.
  ScanF11 = 133,
  ScanF12 = 134,
  ScanShiftF11 = 135,
  ScanCtrlF11 = 137,
  ScanAltF11 = 139,
  ScanAltF12 = 140,
  ScanCtrlUp = 141,
  ScanCtrlDown = 145,
  ScanCtrlIns = 146,
  ScanCtrlDel = 147,
};

// The key code ReadKeyCode gives for scan code s, or -1 when such a key is
// skipped. Below 128, the scan codes with a code of their own (Shift-Tab and
// the Alt letter rows, F1-F10, the cursor block but its centre, and End on)
// give 128 + s; 128-140 (Alt-9 to Alt-F12) give s + 6. The two rules
// overlap: Ctrl-F11 to Alt-F12 read as Shift-Tab to Alt-E.
constexpr int KeyCodeForScan(uint8_t s) {
  constexpr int Extended = 128;  // the first code above the characters
  if ((s >= ScanShiftTab && s <= ScanAltP) || (s >= ScanAltA && s <= ScanAltL) || (s >= ScanAltZ && s <= ScanAltM) ||
      (s >= ScanF1 && s <= ScanF10) || (s >= ScanHome && s <= ScanPgUp) || s == ScanLeft || s == ScanRight ||
      (s >= ScanEnd && Extended + s <= UINT8_MAX))
    return Extended + s;
  constexpr int HighShift = 6;
  if (s >= ScanAlt9 && s <= ScanAltF12) return s + HighShift;
  return -1;
}

// Key codes, as ReadKeyCode gives them; the plain keys are their characters.
enum : uint8_t {
  KeyNone = 0,      // no key: a Key_Hook drops the key it was given
  KeyExtended = 0,  // ReadRawKey: an extended key, its scan code comes next
  KeyBackspace = 8,
  KeyTab = 9,
  KeyEnter = 13,
  KeyEsc = 27,
  // The mouse: movement off the last cell, and the two buttons.
  MouseUp = 128,
  MouseDown = 129,
  MouseLeft = 130,
  MouseRight = 131,
  MouseRightButton = 132,
  MouseLeftButton = 133,
  // The wheel, a turn at a time, and a change of the terminal's size: only
  // for a console that asks for them (Console::ViewKeys); others pass them
  // over, as the PC had neither.
  MouseWheelUp = 154,
  MouseWheelDown = 155,
  TerminalResized = 156,
  KeyCtrlPgUp = KeyCodeForScan(ScanCtrlPgUp),  // 138
  KeyF11 = KeyCodeForScan(ScanF11),            // 139
  KeyF12 = KeyCodeForScan(ScanF12),            // 140
  KeyShiftTab = KeyCodeForScan(ScanShiftTab),  // 143
  KeyAltE = KeyCodeForScan(ScanAltE),          // 146
  KeyAltD = KeyCodeForScan(ScanAltD),          // 160
  KeyF1 = KeyCodeForScan(ScanF1),              // 187, on to F10
  KeyF2 = KeyCodeForScan(ScanF2),
  KeyF3 = KeyCodeForScan(ScanF3),
  KeyF4 = KeyCodeForScan(ScanF4),
  KeyF5 = KeyCodeForScan(ScanF5),
  KeyF6 = KeyCodeForScan(ScanF6),
  KeyF7 = KeyCodeForScan(ScanF7),
  KeyF8 = KeyCodeForScan(ScanF8),
  KeyF9 = KeyCodeForScan(ScanF9),
  KeyF10 = KeyCodeForScan(ScanF10),              // 196
  KeyHome = KeyCodeForScan(ScanHome),            // 199
  KeyUp = KeyCodeForScan(ScanUp),                // 200
  KeyPgUp = KeyCodeForScan(ScanPgUp),            // 201
  KeyLeft = KeyCodeForScan(ScanLeft),            // 203
  KeyRight = KeyCodeForScan(ScanRight),          // 205
  KeyEnd = KeyCodeForScan(ScanEnd),              // 207
  KeyDown = KeyCodeForScan(ScanDown),            // 208
  KeyPgDn = KeyCodeForScan(ScanPgDn),            // 209
  KeyIns = KeyCodeForScan(ScanIns),              // 210
  KeyDel = KeyCodeForScan(ScanDel),              // 211
  KeyCtrlLeft = KeyCodeForScan(ScanCtrlLeft),    // 243
  KeyCtrlRight = KeyCodeForScan(ScanCtrlRight),  // 244
  KeyCtrlPgDn = KeyCodeForScan(ScanCtrlPgDn),    // 246
  // A character above 126 typed on the keyboard (an accented letter, say):
  // a code of its own, since 128-255 are the mouse's and the extended keys'.
  // No real key gives it (scan code 127 is never produced); a form refuses
  // it like any character its picture does not admit.
  KeyHighCharacter = 255,
};

// The last character ReadKeyCode gives as it is.
constexpr uint8_t LastPlainCharacter = 126;
