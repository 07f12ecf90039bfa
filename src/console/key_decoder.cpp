#include "console/key_decoder.h"

#include <vector>

#include "console/keys.h"
#include "text/code_page.h"

namespace {

void PushChar(KeyDecoder& d, uint8_t ch) { d.Ready.push_back(CharEvent(ch)); }

void PushScan(KeyDecoder& d, uint8_t scan) {
  if (scan != ScanNone) d.Ready.push_back(ScanEvent(scan));
}

void PushMouse(KeyDecoder& d, uint8_t code) { d.Ready.push_back(PointerEvent(code)); }

// The scan code of Alt with this key, ScanNone if the PC has none.
uint8_t AltScan(char32_t c) {
  static constexpr std::string_view Rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static constexpr uint8_t RowStart[] = {ScanAltQ, ScanAltA, ScanAltZ};
  if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
  for (int r = 0; r < 3; ++r) {
    const size_t i = Rows[r].find(static_cast<char>(c));
    if (c < 128 && i != std::string_view::npos) return static_cast<uint8_t>(RowStart[r] + i);
  }
  if (c >= '1' && c <= '9') return static_cast<uint8_t>(ScanAlt1 + (c - '1'));
  if (c == '0') return ScanAlt0;
  if (c == '-') return ScanAltMinus;
  if (c == '=') return ScanAltEquals;
  return ScanNone;
}

// A character outside an escape sequence.
void PlainChar(KeyDecoder& d, char32_t ch) {
  switch (ch) {
    case '\0': PushScan(d, ScanCtrl2); return;  // Ctrl-@, as Ctrl-2 on the PC
    case '\n':
    case '\r': PushChar(d, KeyEnter); return;
    case '\x7f': PushChar(d, KeyBackspace); return;  // DEL, what most terminals send for Backspace
    default: break;
  }
  if (ch < 32) {
    PushChar(d, static_cast<uint8_t>(ch));
    return;
  }
  const int b = ByteOfTyped(ch);
  if (b >= 0) PushChar(d, static_cast<uint8_t>(b));
}

// A lone ESC under way counts as the Esc key.
void FlushLoneEsc(KeyDecoder& d) {
  if (d.Pending.size() == 1) PushChar(d, KeyEsc);
  d.Pending.clear();
}

// Larger than any key number, modifier, mouse button or cell.
constexpr int MaxParam = 65535;

// The numbers of a sequence's parameters; false when one is too large to
// mean anything (the sequence is then dropped).
bool Params(std::string_view s, std::vector<int>& p) {
  p.assign(1, 0);
  for (char c : s) {
    if (c == ';') {
      p.push_back(0);
    } else if (c >= '0' && c <= '9') {
      p.back() = p.back() * 10 + (c - '0');
      if (p.back() > MaxParam) return false;
    }
  }
  return true;
}

// A function key, F1 = 1, with the modifier parameter of an xterm-style
// sequence (1 none, +1 Shift, +2 Alt, +4 Ctrl).
uint8_t FunctionScan(int n, int mod) {
  const int m = mod > 1 ? mod - 1 : 0;
  if (n >= 1 && n <= 10) {
    const int f1 = (m & 4) ? ScanCtrlF1 : (m & 2) ? ScanAltF1 : (m & 1) ? ScanShiftF1 : ScanF1;
    return static_cast<uint8_t>(f1 + (n - 1));
  }
  if (n == 11 || n == 12) {
    const int f11 = (m & 4) ? ScanCtrlF11 : (m & 2) ? ScanAltF11 : (m & 1) ? ScanShiftF11 : ScanF11;
    return static_cast<uint8_t>(f11 + (n - 11));
  }
  return ScanNone;
}

// Cursor keys by their final letter, plain or with Ctrl.
uint8_t CursorScan(char final, bool ctrl) {
  switch (final) {
    case 'A': return ctrl ? ScanCtrlUp : ScanUp;
    case 'B': return ctrl ? ScanCtrlDown : ScanDown;
    case 'C': return ctrl ? ScanCtrlRight : ScanRight;
    case 'D': return ctrl ? ScanCtrlLeft : ScanLeft;
    case 'H': return ctrl ? ScanCtrlHome : ScanHome;
    case 'F': return ctrl ? ScanCtrlEnd : ScanEnd;
    case 'E': return ScanCentre;
    default: return ScanNone;
  }
}

// ESC [ n ~ keys.
uint8_t TildeScan(int n, int mod) {
  const bool ctrl = mod > 1 && ((mod - 1) & 4);
  switch (n) {
    case 1: case 7: return ctrl ? ScanCtrlHome : ScanHome;
    case 4: case 8: return ctrl ? ScanCtrlEnd : ScanEnd;
    case 2: return ctrl ? ScanCtrlIns : ScanIns;
    case 3: return ctrl ? ScanCtrlDel : ScanDel;
    case 5: return ctrl ? ScanCtrlPgUp : ScanPgUp;
    case 6: return ctrl ? ScanCtrlPgDn : ScanPgDn;
    case 11: case 12: case 13: case 14: case 15: return FunctionScan(n - 10, mod);
    case 17: case 18: case 19: case 20: case 21: return FunctionScan(n - 11, mod);
    case 23: case 24: return FunctionScan(n - 12, mod);
    default: return ScanNone;
  }
}

void SgrMouse(KeyDecoder& d, const std::vector<int>& p, bool release, uint64_t nowMs) {
  if (p.size() < 3 || release) return;
  const int b = p[0];
  if (b & 64) return;  // wheel
  MouseReport m;
  m.X = p[1] - 1;
  m.Y = p[2] - 1;
  m.Motion = (b & 32) != 0;
  if (!m.Motion) {
    m.LeftPress = (b & 3) == 0;
    m.RightPress = (b & 3) == 2;
  }
  DecodeMouse(d, m, nowMs);
}

// Pending holds ESC and at least one more byte: finishes the sequence if it
// is complete.
void FinishSequence(KeyDecoder& d, uint64_t nowMs) {
  const std::string& s = d.Pending;
  const char second = s[1];
  if (second == KeyEsc) {  // Esc, then a new sequence starts
    d.Pending = std::string(1, KeyEsc);
    PushChar(d, KeyEsc);
    d.PendingSinceMs = nowMs;
    return;
  }
  if (second != '[' && second != 'O') {
    // Alt with a key the PC has no Alt code for (Alt-, say) is skipped.
    PushScan(d, AltScan(static_cast<unsigned char>(second)));
    d.Pending.clear();
    return;
  }
  if (s.size() < 3) return;
  const char last = s.back();
  if (second == 'O') {  // SS3: keypad mode cursor keys, F1-F4, keypad Enter
    if (last >= 'P' && last <= 'S')
      PushScan(d, FunctionScan(last - 'P' + 1, 1));
    else if (last == 'M')
      PushChar(d, KeyEnter);
    else
      PushScan(d, CursorScan(last, false));
    d.Pending.clear();
    return;
  }
  // CSI. The Linux console's F1-F5 are ESC [ [ A-E; X10 mouse reports carry
  // three raw bytes after ESC [ M.
  if (s.size() == 3 && last == '[') return;
  if (s[2] == '[') {
    PushScan(d, FunctionScan(last - 'A' + 1, 1));
    d.Pending.clear();
    return;
  }
  if (s.size() >= 3 && s[2] == 'M') {
    if (s.size() < 6) return;
    MouseReport m;
    const int b = static_cast<unsigned char>(s[3]) - 32;
    m.X = static_cast<unsigned char>(s[4]) - 33;
    m.Y = static_cast<unsigned char>(s[5]) - 33;
    m.Motion = (b & 32) != 0;
    if (!m.Motion && !(b & 64)) {
      m.LeftPress = (b & 3) == 0;
      m.RightPress = (b & 3) == 2;
    }
    d.Pending.clear();
    if (!(b & 64)) DecodeMouse(d, m, nowMs);
    return;
  }
  if (last < 0x40 || last > 0x7E) return;  // parameters still coming
  // Complete; unknown sequences are dropped, as the PC drops unknown keys.
  const std::string seq = std::move(d.Pending);
  d.Pending.clear();
  const std::string_view body(seq.data() + 2, seq.size() - 3);
  const bool sgr = !body.empty() && body[0] == '<';
  std::vector<int> p;
  if (!Params(sgr ? body.substr(1) : body, p)) return;
  const int mod = p.size() >= 2 ? p[1] : 1;
  if (sgr && (last == 'M' || last == 'm')) {
    SgrMouse(d, p, last == 'm', nowMs);
  } else if (last == '~') {
    PushScan(d, TildeScan(p[0], mod));
  } else if (last == 'Z') {
    PushScan(d, ScanShiftTab);
  } else if (last >= 'P' && last <= 'S') {
    PushScan(d, FunctionScan(last - 'P' + 1, mod));
  } else {
    PushScan(d, CursorScan(last, mod > 1 && ((mod - 1) & 4)));
  }
}

struct NamedScan {
  std::string_view Name;
  uint8_t Scan;
};

constexpr NamedScan Names[] = {
    {"kf1", ScanF1}, {"kf2", ScanF2}, {"kf3", ScanF3}, {"kf4", ScanF4}, {"kf5", ScanF5}, {"kf6", ScanF6},
    {"kf7", ScanF7}, {"kf8", ScanF8}, {"kf9", ScanF9}, {"kf10", ScanF10}, {"kf11", ScanF11}, {"kf12", ScanF12},
    {"kcbt", ScanShiftTab},
    {"khome", ScanHome}, {"kcuu1", ScanUp}, {"kpp", ScanPgUp}, {"kcub1", ScanLeft}, {"kcuf1", ScanRight},
    {"kend", ScanEnd}, {"kcud1", ScanDown}, {"knp", ScanPgDn}, {"kich1", ScanIns}, {"kdch1", ScanDel},
    // Keypad with Num Lock off.
    {"ka1", ScanHome}, {"ka3", ScanPgUp}, {"kb2", ScanCentre}, {"kc1", ScanEnd}, {"kc3", ScanPgDn},
    // Shifted cursor keys give the plain scan codes, as on the PC.
    {"kHOM", ScanHome}, {"kri", ScanUp}, {"kPRV", ScanPgUp}, {"kLFT", ScanLeft}, {"kRIT", ScanRight},
    {"kEND", ScanEnd}, {"kind", ScanDown}, {"kNXT", ScanPgDn}, {"kIC", ScanIns}, {"kDC", ScanDel},
    // Ctrl with cursor keys (extended terminfo names).
    {"kLFT5", ScanCtrlLeft}, {"kRIT5", ScanCtrlRight}, {"kEND5", ScanCtrlEnd}, {"kNXT5", ScanCtrlPgDn},
    {"kHOM5", ScanCtrlHome}, {"kPRV5", ScanCtrlPgUp}, {"kUP5", ScanCtrlUp}, {"kDN5", ScanCtrlDown},
};

// kf13 and on: F1-F12 with modifiers, twelve to a modifier as xterm numbers
// them (Shift, Ctrl, Ctrl-Shift, Alt, Alt-Shift), each given as the modifier
// parameter of its sequence. ScanNone for other names.
uint8_t ModifiedFunctionScan(std::string_view name) {
  if (name.size() != 4 || name.substr(0, 2) != "kf") return ScanNone;
  int n = 0;
  for (char c : name.substr(2)) {
    if (c < '0' || c > '9') return ScanNone;
    n = n * 10 + (c - '0');
  }
  constexpr int LastNamed = 63;  // Alt-Shift-F3: terminfo names no more
  static constexpr int ModifierOfGroup[] = {1, 2, 5, 6, 3, 4};
  if (n < 13 || n > LastNamed) return ScanNone;
  return FunctionScan((n - 1) % 12 + 1, ModifierOfGroup[(n - 1) / 12]);
}

}  // namespace

uint8_t ScanOfKeyName(std::string_view name) {
  if (name.size() == 3 && name.substr(0, 2) == "M-") return AltScan(static_cast<unsigned char>(name[2]));
  for (const NamedScan& n : Names)
    if (n.Name == name) return n.Scan;
  return ModifiedFunctionScan(name);
}

void DecodeIdle(KeyDecoder& d, uint64_t nowMs) {
  if (d.Pending.empty() || nowMs - d.PendingSinceMs <= EscTimeoutMs) return;
  // ESC O alone is Alt-O, not the start of a keypad sequence. Anything else
  // longer than the ESC is a sequence cut short, or Alt-[: dropped, as
  // unknown keys are.
  if (d.Pending == "\x1bO") PushScan(d, AltScan('o'));
  FlushLoneEsc(d);
}

int DecoderWaitMs(const KeyDecoder& d, uint64_t nowMs) {
  if (d.Pending.empty()) return -1;
  const uint64_t due = d.PendingSinceMs + EscTimeoutMs + 1;
  return nowMs >= due ? 0 : static_cast<int>(due - nowMs);
}

void DecodeChar(KeyDecoder& d, char32_t ch, uint64_t nowMs) {
  DecodeIdle(d, nowMs);
  if (d.Pending.empty()) {
    if (ch == KeyEsc) {
      d.Pending.assign(1, KeyEsc);
      d.PendingSinceMs = nowMs;
    } else {
      PlainChar(d, ch);
    }
    return;
  }
  // Sequences are printable ASCII, except the raw bytes of an X10 mouse report.
  const bool x10 = d.Pending.size() >= 3 && d.Pending.compare(0, 3, "\x1b[M") == 0;
  if (ch != KeyEsc && (x10 ? ch > 0xFF : (ch < 0x20 || ch > 0x7E))) {
    // Right after the ESC it is Alt with that key (Alt-Enter, Alt-Tab,
    // Alt-Backspace, Alt with an accented letter): no PC key, skipped. Later
    // it breaks off a sequence, which is dropped; the character is typed.
    const bool alt = d.Pending.size() == 1;
    d.Pending.clear();
    if (!alt) PlainChar(d, ch);
    return;
  }
  d.Pending.push_back(static_cast<char>(ch));
  FinishSequence(d, nowMs);
  if (d.Pending.size() > 32) d.Pending.clear();  // runaway garbage
}

void DecodeNamedKey(KeyDecoder& d, std::string_view name, uint64_t nowMs) {
  DecodeIdle(d, nowMs);
  if (!d.Pending.empty()) {
    // ESC and a key at once: Alt with it (Alt-Backspace), which the PC's
    // keyboard would not give; skipped with the sequence it broke off.
    d.Pending.clear();
    return;
  }
  if (name == "kent") return PushChar(d, KeyEnter);
  if (name == "kbs") return PushChar(d, KeyBackspace);
  PushScan(d, ScanOfKeyName(name));
}

void DecodeMouse(KeyDecoder& d, const MouseReport& m, uint64_t nowMs) {
  DecodeIdle(d, nowMs);
  FlushLoneEsc(d);
  if (m.Motion && d.HaveMouseCell) {
    if (m.Y < d.MouseY) PushMouse(d, MouseUp);
    if (m.Y > d.MouseY) PushMouse(d, MouseDown);
    if (m.X < d.MouseX) PushMouse(d, MouseLeft);
    if (m.X > d.MouseX) PushMouse(d, MouseRight);
  }
  if (m.LeftPress) PushMouse(d, MouseLeftButton);
  if (m.RightPress) PushMouse(d, MouseRightButton);
  d.HaveMouseCell = true;
  d.MouseX = m.X;
  d.MouseY = m.Y;
}

bool TakeKey(KeyDecoder& d, KeyEvent& ev) {
  if (d.Ready.empty()) return false;
  ev = d.Ready.front();
  d.Ready.pop_front();
  return true;
}
