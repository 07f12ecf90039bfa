#include "console/key_decoder.h"

#include <optional>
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
    case 1:
    case 7: return ctrl ? ScanCtrlHome : ScanHome;
    case 4:
    case 8: return ctrl ? ScanCtrlEnd : ScanEnd;
    case 2: return ctrl ? ScanCtrlIns : ScanIns;
    case 3: return ctrl ? ScanCtrlDel : ScanDel;
    case 5: return ctrl ? ScanCtrlPgUp : ScanPgUp;
    case 6: return ctrl ? ScanCtrlPgDn : ScanPgDn;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: return FunctionScan(n - 10, mod);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: return FunctionScan(n - 11, mod);
    case 23:
    case 24: return FunctionScan(n - 12, mod);
    default: return ScanNone;
  }
}

// What a mouse report says, from the button code both the X10 and the SGR
// protocol carry (32: movement, 64: the wheel, its low bit down; else the
// low two bits the button: 0 left, 2 right, 3 none) and the cell from 0.
std::optional<MouseReport> MouseReportOf(int button, int x, int y) {
  MouseReport m;
  m.X = x;
  m.Y = y;
  if (button & 64) {
    if (button & 32 || (button & 3) > 1) return std::nullopt;  // wheels beyond the first
    m.Wheel = (button & 1) ? 1 : -1;
    return m;
  }
  m.Motion = (button & 32) != 0;
  if (!m.Motion) {
    m.LeftPress = (button & 3) == 0;
    m.RightPress = (button & 3) == 2;
  }
  return m;
}

// The events of a mouse report: a turn of the wheel, or the direction from
// the cell reported before and the buttons pressed.
void MouseEvents(KeyDecoder& d, const MouseReport& m) {
  if (m.Wheel) return PushMouse(d, m.Wheel < 0 ? MouseWheelUp : MouseWheelDown);
  const int x = m.X - d.OriginX, y = m.Y - d.OriginY;
  if (m.Motion && d.HaveMouseCell) {
    if (y < d.MouseY) PushMouse(d, MouseUp);
    if (y > d.MouseY) PushMouse(d, MouseDown);
    if (x < d.MouseX) PushMouse(d, MouseLeft);
    if (x > d.MouseX) PushMouse(d, MouseRight);
  }
  if (m.LeftPress) PushMouse(d, MouseLeftButton);
  if (m.RightPress) PushMouse(d, MouseRightButton);
  d.HaveMouseCell = true;
  d.MouseX = x;
  d.MouseY = y;
}

// The sequences, one rule each, by what follows the ESC:
//   ESC x                Alt with x
//   ESC O x              SS3: keypad-mode cursor keys, F1-F4, keypad Enter
//   ESC [ [ x            the Linux console's F1-F5
//   ESC [ M b x y        an X10 mouse report, three raw bytes
//   ESC [ < b;x;y M|m    an SGR mouse report
//   ESC [ params final   any other control sequence
// (ESC ESC, the Esc key with a new sequence begun, DecodeChar takes.) A rule
// reads the sequence so far and says what it is; what a complete one means
// it has given. Only the caller changes Pending.
enum class Sequence : uint8_t {
  More,  // not complete: the next byte goes on it
  Done,  // complete, its key given
  Drop,  // complete, or broken off, and meaning no PC key: nothing given
};

// A complete sequence's key: Done with it, Drop where the PC has none.
Sequence Give(KeyDecoder& d, uint8_t scan) {
  if (scan == ScanNone) return Sequence::Drop;
  PushScan(d, scan);
  return Sequence::Done;
}

// A mouse report within a sequence: Drop where it reports nothing the PC's
// mouse has.
Sequence GiveMouse(KeyDecoder& d, const std::optional<MouseReport>& m) {
  if (!m) return Sequence::Drop;
  MouseEvents(d, *m);
  return Sequence::Done;
}

// Pre: ESC and a byte other than ESC, '[' and 'O'. Alt with a key the PC
// has no Alt code for (Alt-, say) is skipped.
Sequence AltKey(KeyDecoder& d, std::string_view s) { return Give(d, AltScan(static_cast<unsigned char>(s[1]))); }

// Pre: ESC O and one more byte.
Sequence Ss3Key(KeyDecoder& d, std::string_view s) {
  const char last = s.back();
  if (last >= 'P' && last <= 'S') return Give(d, FunctionScan(last - 'P' + 1, 1));
  if (last != 'M') return Give(d, CursorScan(last, false));
  PushChar(d, KeyEnter);
  return Sequence::Done;
}

// Pre: ESC [ [; the letter after it (A-E: F1-F5) completes it.
Sequence LinuxFunctionKey(KeyDecoder& d, std::string_view s) {
  if (s.size() < 4) return Sequence::More;
  return Give(d, FunctionScan(s.back() - 'A' + 1, 1));
}

// Pre: ESC [ M; the button code and the cell (from 1) follow as three raw
// bytes, each 32 more than its value.
Sequence X10Mouse(KeyDecoder& d, std::string_view s) {
  if (s.size() < 6) return Sequence::More;
  const auto value = [s](size_t i) { return static_cast<unsigned char>(s[i]) - 32; };
  return GiveMouse(d, MouseReportOf(value(3), value(4) - 1, value(5) - 1));
}

// Pre: a complete ESC [ < b;x;y M (a press or movement) or m (a release,
// which the PC does not report), its numbers in p.
Sequence SgrMouse(KeyDecoder& d, const std::vector<int>& p, bool release) {
  if (p.size() < 3 || release) return Sequence::Drop;
  return GiveMouse(d, MouseReportOf(p[0], p[1] - 1, p[2] - 1));
}

// A complete CSI key: its final byte and its parameters (a key number, then
// an xterm-style modifier).
uint8_t CsiKeyScan(char final, const std::vector<int>& p) {
  const int mod = p.size() >= 2 ? p[1] : 1;
  if (final == '~') return TildeScan(p[0], mod);
  if (final == 'Z') return ScanShiftTab;
  if (final >= 'P' && final <= 'S') return FunctionScan(final - 'P' + 1, mod);
  return CursorScan(final, mod > 1 && ((mod - 1) & 4));
}

// Pre: ESC [ and a byte other than '[' and 'M'; parameter bytes go on until
// a final byte (@ to ~) completes it. Unknown sequences are dropped, as the
// PC drops unknown keys.
Sequence ControlSequence(KeyDecoder& d, std::string_view s) {
  const char final = s.back();
  if (final < 0x40 || final > 0x7E) return Sequence::More;
  const std::string_view body = s.substr(2, s.size() - 3);
  const bool sgr = !body.empty() && body[0] == '<';
  std::vector<int> p;
  if (!Params(sgr ? body.substr(1) : body, p)) return Sequence::Drop;
  if (sgr && (final == 'M' || final == 'm')) return SgrMouse(d, p, final == 'm');
  return Give(d, CsiKeyScan(final, p));
}

// Pre: s holds ESC and at least one more byte, not ESC ESC. Hands the
// sequence to its rule by the bytes that tell them apart.
Sequence SequenceRule(KeyDecoder& d, std::string_view s) {
  if (s[1] != '[' && s[1] != 'O') return AltKey(d, s);
  if (s.size() < 3) return Sequence::More;  // ESC [ or ESC O: the rule comes with the next byte
  if (s[1] == 'O') return Ss3Key(d, s);
  if (s[2] == '[') return LinuxFunctionKey(d, s);
  if (s[2] == 'M') return X10Mouse(d, s);
  return ControlSequence(d, s);
}

// Longer than any sequence a terminal sends: garbage, dropped.
constexpr size_t LongestSequence = 32;

// What the rule says of Pending, done: a complete sequence goes, one under
// way stays unless it has run away.
void FinishSequence(KeyDecoder& d) {
  const Sequence seq = SequenceRule(d, d.Pending);
  if (seq != Sequence::More || d.Pending.size() > LongestSequence) d.Pending.clear();
}

struct NamedScan {
  std::string_view Name;
  uint8_t Scan;
};

// clang-format off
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
// clang-format on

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
  if (ch == KeyEsc && d.Pending.size() <= 1) {
    // A sequence begins; ESC ESC: the first is the Esc key.
    if (!d.Pending.empty()) PushChar(d, KeyEsc);
    d.Pending.assign(1, KeyEsc);
    d.PendingSinceMs = nowMs;
    return;
  }
  if (d.Pending.empty()) return PlainChar(d, ch);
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
  FinishSequence(d);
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
  MouseEvents(d, m);
}

bool TakeKey(KeyDecoder& d, KeyEvent& ev) {
  if (d.Ready.empty()) return false;
  ev = d.Ready.front();
  d.Ready.pop_front();
  return true;
}
