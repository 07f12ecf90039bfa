#include "console/key_decoder.h"

#include <array>
#include <vector>

#include "console/glyphs.h"

namespace {

constexpr char Esc = 27;

void PushChar(KeyDecoder& d, uint8_t ch) { d.Ready.push_back(CharEvent(ch)); }

void PushScan(KeyDecoder& d, uint8_t scan) {
  if (scan != 0) d.Ready.push_back(ScanEvent(scan));
}

void PushMouse(KeyDecoder& d, uint8_t code) { d.Ready.push_back(PointerEvent(code)); }

// The scan code of Alt with this key, 0 if the PC has none.
uint8_t AltScan(char32_t c) {
  static constexpr std::string_view Rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static constexpr uint8_t RowStart[] = {16, 30, 44};
  if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
  for (int r = 0; r < 3; ++r) {
    const size_t i = Rows[r].find(static_cast<char>(c));
    if (c < 128 && i != std::string_view::npos) return static_cast<uint8_t>(RowStart[r] + i);
  }
  if (c >= '1' && c <= '9') return static_cast<uint8_t>(120 + (c - '1'));
  if (c == '0') return 129;
  if (c == '-') return 130;
  if (c == '=') return 131;
  return 0;
}

// A character outside an escape sequence.
void PlainChar(KeyDecoder& d, char32_t ch) {
  switch (ch) {
    case 0: PushScan(d, 3); return;  // Ctrl-@, as Ctrl-2 on the PC
    case 10:
    case 13: PushChar(d, 13); return;
    case 127: PushChar(d, 8); return;
    default: break;
  }
  if (ch < 32) {
    PushChar(d, static_cast<uint8_t>(ch));
    return;
  }
  const int b = ByteOfTyped(ch);
  if (b >= 0) PushChar(d, static_cast<uint8_t>(b));
}

// The ESC under way counts as the Esc key; what followed it is ordinary input.
void FlushPending(KeyDecoder& d) {
  if (d.Pending.empty()) return;
  const std::string rest = d.Pending.substr(1);
  d.Pending.clear();
  PushChar(d, Esc);
  for (char c : rest) PlainChar(d, static_cast<unsigned char>(c));
}

std::vector<int> Params(std::string_view s) {
  std::vector<int> p(1, 0);
  for (char c : s) {
    if (c == ';')
      p.push_back(0);
    else if (c >= '0' && c <= '9')
      p.back() = p.back() * 10 + (c - '0');
  }
  return p;
}

// A function key, F1 = 1, with the modifier parameter of an xterm-style
// sequence (1 none, +1 Shift, +2 Alt, +4 Ctrl).
uint8_t FunctionScan(int n, int mod) {
  const int m = mod > 1 ? mod - 1 : 0;
  if (n >= 1 && n <= 10) {
    if (m & 4) return static_cast<uint8_t>(93 + n);
    if (m & 2) return static_cast<uint8_t>(103 + n);
    if (m & 1) return static_cast<uint8_t>(83 + n);
    return static_cast<uint8_t>(58 + n);
  }
  if (n == 11 || n == 12) {
    const int base = 133 + (n - 11);
    return static_cast<uint8_t>(base + ((m & 4) ? 4 : (m & 2) ? 6 : (m & 1) ? 2 : 0));
  }
  return 0;
}

// Cursor keys by their final letter, plain or with Ctrl.
uint8_t CursorScan(char final, bool ctrl) {
  switch (final) {
    case 'A': return ctrl ? 141 : 72;
    case 'B': return ctrl ? 145 : 80;
    case 'C': return ctrl ? 116 : 77;
    case 'D': return ctrl ? 115 : 75;
    case 'H': return ctrl ? 119 : 71;
    case 'F': return ctrl ? 117 : 79;
    case 'E': return 76;  // keypad centre
    default: return 0;
  }
}

// ESC [ n ~ keys.
uint8_t TildeScan(int n, int mod) {
  const bool ctrl = mod > 1 && ((mod - 1) & 4);
  switch (n) {
    case 1: case 7: return ctrl ? 119 : 71;
    case 4: case 8: return ctrl ? 117 : 79;
    case 2: return ctrl ? 146 : 82;
    case 3: return ctrl ? 147 : 83;
    case 5: return ctrl ? 132 : 73;
    case 6: return ctrl ? 118 : 81;
    case 11: case 12: case 13: case 14: case 15: return FunctionScan(n - 10, mod);
    case 17: case 18: case 19: case 20: case 21: return FunctionScan(n - 11, mod);
    case 23: case 24: return FunctionScan(n - 12, mod);
    default: return 0;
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
  if (second == Esc) {  // Esc, then a new sequence starts
    d.Pending = std::string(1, Esc);
    PushChar(d, Esc);
    d.PendingSinceMs = nowMs;
    return;
  }
  if (second != '[' && second != 'O') {
    const uint8_t scan = AltScan(static_cast<unsigned char>(second));
    if (scan == 0) {
      FlushPending(d);
      return;
    }
    PushScan(d, scan);
    d.Pending.clear();
    return;
  }
  if (s.size() < 3) return;
  const char last = s.back();
  if (second == 'O') {  // SS3: keypad mode cursor keys, F1-F4, keypad Enter
    if (last >= 'P' && last <= 'S')
      PushScan(d, FunctionScan(last - 'P' + 1, 1));
    else if (last == 'M')
      PushChar(d, 13);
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
  const std::vector<int> p = Params(sgr ? body.substr(1) : body);
  const int mod = p.size() >= 2 ? p[1] : 1;
  if (sgr && (last == 'M' || last == 'm')) {
    SgrMouse(d, p, last == 'm', nowMs);
  } else if (last == '~') {
    PushScan(d, TildeScan(p[0], mod));
  } else if (last == 'Z') {
    PushScan(d, 15);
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
    {"kf1", 59}, {"kf2", 60}, {"kf3", 61}, {"kf4", 62}, {"kf5", 63}, {"kf6", 64},
    {"kf7", 65}, {"kf8", 66}, {"kf9", 67}, {"kf10", 68}, {"kf11", 133}, {"kf12", 134},
    {"kcbt", 15},
    {"khome", 71}, {"kcuu1", 72}, {"kpp", 73}, {"kcub1", 75}, {"kcuf1", 77},
    {"kend", 79}, {"kcud1", 80}, {"knp", 81}, {"kich1", 82}, {"kdch1", 83},
    // Keypad with Num Lock off.
    {"ka1", 71}, {"ka3", 73}, {"kb2", 76}, {"kc1", 79}, {"kc3", 81},
    // Shifted cursor keys give the plain scan codes, as on the PC.
    {"kHOM", 71}, {"kri", 72}, {"kPRV", 73}, {"kLFT", 75}, {"kRIT", 77},
    {"kEND", 79}, {"kind", 80}, {"kNXT", 81}, {"kIC", 82}, {"kDC", 83},
    // Ctrl with cursor keys (extended terminfo names).
    {"kLFT5", 115}, {"kRIT5", 116}, {"kEND5", 117}, {"kNXT5", 118}, {"kHOM5", 119},
    {"kPRV5", 132}, {"kUP5", 141}, {"kDN5", 145},
};

}  // namespace

uint8_t ScanOfKeyName(std::string_view name) {
  if (name.size() == 3 && name.substr(0, 2) == "M-") return AltScan(static_cast<unsigned char>(name[2]));
  for (const NamedScan& n : Names)
    if (n.Name == name) return n.Scan;
  return 0;
}

void DecodeIdle(KeyDecoder& d, uint64_t nowMs) {
  if (d.Pending.empty() || nowMs - d.PendingSinceMs <= EscTimeoutMs) return;
  if (d.Pending == "\x1bO") {  // Alt-O, not the start of a keypad sequence
    d.Pending.clear();
    PushScan(d, AltScan('o'));
    return;
  }
  FlushPending(d);
}

int DecoderWaitMs(const KeyDecoder& d, uint64_t nowMs) {
  if (d.Pending.empty()) return -1;
  const uint64_t due = d.PendingSinceMs + EscTimeoutMs + 1;
  return nowMs >= due ? 0 : static_cast<int>(due - nowMs);
}

void DecodeChar(KeyDecoder& d, char32_t ch, uint64_t nowMs) {
  DecodeIdle(d, nowMs);
  if (d.Pending.empty()) {
    if (ch == Esc) {
      d.Pending.assign(1, Esc);
      d.PendingSinceMs = nowMs;
    } else {
      PlainChar(d, ch);
    }
    return;
  }
  // Sequences are printable ASCII, except the raw bytes of an X10 mouse report.
  const bool x10 = d.Pending.size() >= 3 && d.Pending.compare(0, 3, "\x1b[M") == 0;
  if (ch != Esc && (x10 ? ch > 0xFF : (ch < 0x20 || ch > 0x7E))) {
    FlushPending(d);
    PlainChar(d, ch);
    return;
  }
  d.Pending.push_back(static_cast<char>(ch));
  FinishSequence(d, nowMs);
  if (d.Pending.size() > 32) d.Pending.clear();  // runaway garbage
}

void DecodeNamedKey(KeyDecoder& d, std::string_view name, uint64_t nowMs) {
  DecodeIdle(d, nowMs);
  FlushPending(d);
  if (name == "kent") return PushChar(d, 13);
  if (name == "kbs") return PushChar(d, 8);
  PushScan(d, ScanOfKeyName(name));
}

void DecodeMouse(KeyDecoder& d, const MouseReport& m, uint64_t nowMs) {
  DecodeIdle(d, nowMs);
  FlushPending(d);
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
