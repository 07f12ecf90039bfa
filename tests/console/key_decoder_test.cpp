// What each terminal family delivers through curses, and the PC key events
// that must come out. Events are written as "13" (a character), "0+68" (an
// extended key: 0, then its scan code) and "M133" (a mouse code).
#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/case_name.h"

namespace {

// One step of input for the decoder. What selects which of the later fields the test reads; At is
// the time passed along with the step, whatever its kind. The helpers below fill the fields by
// position, so their order here must match those initializers.
struct In {
  enum Kind { Char, Name, Idle, Mouse } What;
  uint64_t At;           // ms
  char32_t Ch = 0;       // Char
  std::string Key = {};  // Name
  MouseReport Report = {};
};

// The time defaults to 0, so steps written without one all happen at the same moment and no Esc
// wait can run out between them.
In C(char32_t ch, uint64_t at = 0) { return {In::Char, at, ch}; }
In N(const char* name, uint64_t at = 0) { return {In::Name, at, 0, name}; }
In Idle(uint64_t at) { return {In::Idle, at}; }
// Exactly one of the two buttons is marked as pressed: the left one by default, the right one when
// left is false. Cells count from 0 here, while the escape sequences in the table count from 1, so
// Press(9, 4) is the same cell as 10;5 in an SGR report.
In Press(int x, int y, bool left = true) {
  MouseReport m;
  m.X = x;
  m.Y = y;
  m.LeftPress = left;
  m.RightPress = !left;
  return {In::Mouse, 0, 0, {}, m};
}
// Carries only the new position, no direction: the decoder has to find that by comparing it with
// the cell of the report before.
In Move(int x, int y) {
  MouseReport m;
  m.X = x;
  m.Y = y;
  m.Motion = true;
  return {In::Mouse, 0, 0, {}, m};
}
// Bytes that curses handed on one by one, all at the same moment.
std::vector<In> Bytes(const std::string& s, uint64_t at = 0) {
  std::vector<In> v;
  // Going through unsigned char keeps a byte of 0x80 or more in the range 128 to 255; a signed
  // char would widen to a huge char32_t value.
  for (unsigned char c : s) v.push_back(C(c, at));
  return v;
}
// Joins pieces of input in order, so that a case can put an Idle or a later key after a run of
// bytes. Each piece keeps its own times; nothing is shifted.
std::vector<In> operator+(std::vector<In> a, const std::vector<In>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Input is fed in order to one decoder, and Events is the complete list that must come out: a
// missing, extra or reordered event fails the case. An empty Events means the input has to be
// swallowed or still be waiting.
struct DecodeCase {
  const char* Family;
  const char* What;
  std::vector<In> Input;
  std::vector<std::string> Events;
};

std::string Show(const KeyEvent& ev) {
  if (ev.What == KeyEvent::Pointer) return "M" + std::to_string(ev.Mouse);
  // A Char of 0 marks an extended key rather than a typed character, which is why Ctrl-@ is
  // expected as "0+3" and not as "0".
  if (ev.Char == 0) return "0+" + std::to_string(ev.Scan);
  return std::to_string(ev.Char);
}

// GoogleTest finds this through the namespace of DecodeCase and uses it to print the parameter
// when a case fails.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.Family << ": " << c.What; }

class KeyDecoderTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(KeyDecoderTest, DeliversPcKeys) {
  const DecodeCase& c = GetParam();
  // A new decoder for each case, so that neither a waiting Esc nor the last mouse cell carries
  // over from another one.
  KeyDecoder d;
  for (const In& in : c.Input) {
    switch (in.What) {
      case In::Char: DecodeChar(d, in.Ch, in.At); break;
      case In::Name: DecodeNamedKey(d, in.Key, in.At); break;
      case In::Idle: DecodeIdle(d, in.At); break;
      case In::Mouse: DecodeMouse(d, in.Report, in.At); break;
    }
  }
  // Events are collected only after the last step, so they queue up in the decoder meanwhile. An
  // Esc or sequence that is still waiting at that point does not show, so a case about a wait that
  // runs out needs a later step, such as an Idle, to end it.
  std::vector<std::string> got;
  KeyEvent ev;
  while (TakeKey(d, ev)) got.push_back(Show(ev));
  EXPECT_EQ(got, c.Events) << c.Family << ": " << c.What;
}

// The Esc cases fix the edge of the wait: after an Esc at 100, a letter at exactly 100 +
// EscTimeoutMs still makes an Alt key, and one a millisecond later gives Esc and the letter. An
// X10 report adds 32 to the button and 33 to a cell counted from 0: \x20\x2a\x25 is button 0 at
// column 42 - 33 = 9, row 37 - 33 = 4, and the \x24 that follows is row 3, hence a move up, M128.
// An octal escape takes at most three digits, so "\0331" is ESC followed by the character 1.
const std::vector<DecodeCase> Cases = {
    // tmux-256color: curses knows the function and Ctrl-cursor keys; mouse
    // reports it parses itself come as curses events, SGR ones it passes on.
    {"tmux-256color", "F10", {N("kf10")}, {"0+68"}},
    {"tmux-256color", "F1, F11, F12", {N("kf1"), N("kf11"), N("kf12")}, {"0+59", "0+133", "0+134"}},
    {"tmux-256color", "Shift-Tab", {N("kcbt")}, {"0+15"}},
    {"tmux-256color", "Ctrl-Left, Ctrl-Right", {N("kLFT5"), N("kRIT5")}, {"0+115", "0+116"}},
    {"tmux-256color", "Alt-E as a defined key", {N("M-e")}, {"0+18"}},
    {"tmux-256color", "Alt-E as ESC and the letter", Bytes("\033e"), {"0+18"}},
    {"tmux-256color", "Alt-D with Shift", Bytes("\033D"), {"0+32"}},
    {"tmux-256color", "Alt-1 and Alt-0", Bytes("\0331") + Bytes("\0330"), {"0+120", "0+129"}},
    {"tmux-256color", "lone Esc still waiting at the timeout", {C(27, 100), Idle(100 + EscTimeoutMs)}, {}},
    {"tmux-256color", "lone Esc after the timeout", {C(27, 100), Idle(101 + EscTimeoutMs)}, {"27"}},
    {"tmux-256color", "Esc, then a letter after the timeout", {C(27, 100), C('e', 101 + EscTimeoutMs)}, {"27", "101"}},
    {"tmux-256color", "Esc, then a letter inside the timeout", {C(27, 100), C('e', 100 + EscTimeoutMs)}, {"0+18"}},
    {"tmux-256color", "Esc Esc", {C(27, 0), C(27, 1), Idle(100)}, {"27", "27"}},
    {"tmux-256color",
     "Esc, then a named key after the timeout",
     {C(27, 0), N("kf10", 1 + EscTimeoutMs)},
     {"27", "0+68"}},
    {"tmux-256color", "Enter as CR, LF and keypad Enter", {C(13), C(10), N("kent")}, {"13", "13", "13"}},
    {"tmux-256color", "keypad Enter unparsed", Bytes("\033OM"), {"13"}},
    {"tmux-256color", "Backspace three ways", {N("kbs"), C(127), C(8)}, {"8", "8", "8"}},
    {"tmux-256color", "Tab, Ctrl-A, Ctrl-@", {C(9), C(1), C(0)}, {"9", "1", "0+3"}},
    {"tmux-256color",
     "cursor block",
     {N("khome"), N("kcuu1"), N("kpp"), N("kcub1"), N("kcuf1"), N("kend"), N("kcud1"), N("knp"), N("kich1"),
      N("kdch1")},
     {"0+71", "0+72", "0+73", "0+75", "0+77", "0+79", "0+80", "0+81", "0+82", "0+83"}},
    {"tmux-256color", "unknown key names are dropped", {N("kf64"), N("kf0"), N("kspd"), C('x')}, {"120"}},
    // Function keys with modifiers, as xterm numbers them after kf12: twelve
    // each for Shift, Ctrl, Ctrl-Shift (as Ctrl), Alt, Alt-Shift (as Alt).
    {"tmux-256color",
     "Shift-F1, Shift-F10, Shift-F11, Shift-F12",
     {N("kf13"), N("kf22"), N("kf23"), N("kf24")},
     {"0+84", "0+93", "0+135", "0+136"}},
    {"tmux-256color",
     "Ctrl-F1, Ctrl-F10, Ctrl-F12, Ctrl-Shift-F1",
     {N("kf25"), N("kf34"), N("kf36"), N("kf37")},
     {"0+94", "0+103", "0+138", "0+94"}},
    {"tmux-256color",
     "Alt-F1, Alt-F10, Alt-F12, Alt-Shift-F3",
     {N("kf49"), N("kf58"), N("kf60"), N("kf63")},
     {"0+104", "0+113", "0+140", "0+106"}},

    // Alt with a key the PC has no Alt code for comes as ESC and the key at
    // once: skipped, whether curses names the key or not; what follows is
    // read as usual.
    {"tmux-256color", "Alt-Enter", Bytes("\033\r") + Bytes("a"), {"97"}},
    {"tmux-256color", "Alt-Tab", Bytes("\033\t") + Bytes("a"), {"97"}},
    {"tmux-256color", "Alt-Backspace as DEL", Bytes("\033\x7f") + Bytes("a"), {"97"}},
    {"tmux-256color", "Alt-Backspace as a named key", {C(27, 0), N("kbs", 0), C('a', 1)}, {"97"}},
    {"tmux-256color", "Alt-F10 as ESC and the named key", {C(27, 0), N("kf10", 1)}, {}},
    {"tmux-256color", "Alt-comma and Alt-slash", Bytes("\033,\033/") + Bytes("a"), {"97"}},
    {"tmux-256color",
     "Alt-[ alone, when the wait runs out",
     Bytes("\033[", 10) + std::vector<In>{Idle(11 + EscTimeoutMs)},
     {}},
    {"tmux-256color", "Alt with an accented letter", {C(27), C(U'\u00E9'), C('a')}, {"97"}},
    {"tmux-256color", "left and right press", {Press(9, 4), Press(9, 4, false)}, {"M133", "M132"}},
    {"tmux-256color",
     "movement is the direction from the last cell",
     {Press(9, 4), Move(10, 4), Move(10, 3), Move(9, 3), Move(9, 4), Move(9, 4)},
     {"M133", "M131", "M128", "M130", "M129"}},
    {"tmux-256color", "diagonal movement gives both directions", {Move(5, 5), Move(6, 6)}, {"M129", "M131"}},
    {"tmux-256color", "first report gives no movement", {Move(5, 5)}, {}},
    {"tmux-256color", "SGR press passed on by curses", Bytes("\033[<0;10;5M"), {"M133"}},
    {"tmux-256color",
     "SGR motion, release and wheel",
     Bytes("\033[<0;10;5M\033[<35;11;5M\033[<0;11;5m\033[<64;11;5M\033[<2;11;4M"),
     {"M133", "M131", "M154", "M132"}},
    {"tmux-256color", "X10 press and motion", Bytes("\033[M\x20\x2a\x25\033[M\x43\x2a\x24"), {"M133", "M128"}},

    // screen: no Ctrl-cursor keys in terminfo, so they arrive unparsed
    // when the backend could not define them.
    {"screen", "Ctrl-Left unparsed", Bytes("\033[1;5D"), {"0+115"}},
    {"screen", "Ctrl-Right unparsed", Bytes("\033[1;5C"), {"0+116"}},
    {"screen",
     "Ctrl-Home, Ctrl-End, Ctrl-PgUp, Ctrl-PgDn",
     Bytes("\033[1;5H\033[1;5F\033[5;5~\033[6;5~"),
     {"0+119", "0+117", "0+132", "0+118"}},
    {"screen", "Ctrl-Left as a defined key", {N("kLFT5")}, {"0+115"}},
    {"screen",
     "a sequence cut short by the timeout",
     Bytes("\033[1;5", 10) + std::vector<In>{Idle(11 + EscTimeoutMs)},
     {}},
    {"screen", "a sequence broken off by Enter", Bytes("\033[1;5\r"), {"13"}},
    {"screen", "Alt-O, not a keypad sequence", {C(27, 0), C('O', 0), Idle(1 + EscTimeoutMs)}, {"0+24"}},
    {"screen", "the Linux console's F1 and F5", Bytes("\033[[A\033[[E"), {"0+59", "0+63"}},

    // xterm-256color: what an xterm sends that its entry may not name.
    {"xterm-256color", "Home and End as ESC [1~ and ESC [4~", Bytes("\033[1~\033[4~"), {"0+71", "0+79"}},
    {"xterm-256color",
     "Home and End in cursor-key mode",
     Bytes("\033OH\033OF\033[H\033[F"),
     {"0+71", "0+79", "0+71", "0+79"}},
    {"xterm-256color", "Ins, Del, PgUp, PgDn", Bytes("\033[2~\033[3~\033[5~\033[6~"), {"0+82", "0+83", "0+73", "0+81"}},
    {"xterm-256color", "arrows", Bytes("\033[A\033[B\033[C\033[D\033OA"), {"0+72", "0+80", "0+77", "0+75", "0+72"}},
    {"xterm-256color",
     "F1-F4 in SS3 form, F5, F10, F11, F12",
     Bytes("\033OP\033OS\033[15~\033[21~\033[23~\033[24~"),
     {"0+59", "0+62", "0+63", "0+68", "0+133", "0+134"}},
    {"xterm-256color", "Shift-F1, Ctrl-F10, Alt-F2", Bytes("\033[1;2P\033[21;5~\033[1;3Q"), {"0+84", "0+103", "0+105"}},
    {"xterm-256color", "Shift-Tab unparsed", Bytes("\033[Z"), {"0+15"}},
    {"xterm-256color", "Ctrl-Right as a defined key", {N("kRIT5")}, {"0+116"}},
    {"xterm-256color", "typed accented letter", {C(U'\u00E9')}, {"130"}},
    {"xterm-256color", "a character without a PC byte", {C(U'\u4E00'), C('a')}, {"97"}},
    {"xterm-256color",
     "Esc, then a non-ASCII character after the timeout",
     {C(27, 0), C(U'\u00E9', 1 + EscTimeoutMs)},
     {"27", "130"}},
    {"xterm-256color", "unknown sequences vanish", Bytes("\033[99x") + Bytes("a"), {"97"}},
    {"xterm-256color",
     "wheel down, wheel up; a release gives nothing",
     Bytes("\033[<65;3;3M\033[<64;3;3M\033[<0;3;3m"),
     {"M155", "M154"}},
    {"xterm-256color", "the other wheels give nothing", Bytes("\033[<66;3;3M\033[<67;3;3M\033[<96;3;3M"), {}},
    {"tmux-256color", "X10 wheel down", Bytes("\033[M\x61\x2a\x25"), {"M155"}},
    {"xterm-256color",
     "a drag gives movement, no presses",
     Bytes("\033[<0;10;5M\033[<32;11;5M\033[<32;11;6M\033[<0;11;6m"),
     {"M133", "M131", "M129"}},
    // Parameters too large for any key or cell drop the sequence.
    {"xterm-256color", "huge key number", Bytes("\033[99999999999~") + Bytes("a"), {"97"}},
    {"xterm-256color", "key number just past 31 bits", Bytes("\033[2147483648~") + Bytes("a"), {"97"}},
    {"xterm-256color", "huge modifier", Bytes("\033[1;99999999999A") + Bytes("a"), {"97"}},
    {"xterm-256color", "huge mouse button", Bytes("\033[<99999999999;5;5M") + Bytes("a"), {"97"}},
    {"xterm-256color", "huge mouse cell", Bytes("\033[<0;99999999999;5M") + Bytes("a"), {"97"}},
    {"xterm-256color", "the largest parameters still read", Bytes("\033[<0;65535;65535M"), {"M133"}},
};

// Makes each table row a test of its own. GoogleTest needs the names from the last argument to be
// unique within the suite and built from letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Families, KeyDecoderTest, ::testing::ValuesIn(Cases), ByName());

// Covers the sleep a caller may take between inputs: -1 when nothing is waiting, otherwise the
// milliseconds until the wait is over. Asking does not release the Esc; that takes a DecodeIdle or
// further input.
TEST(KeyDecoder, AsksToBeWokenWhenTheEscWaitEnds) {
  KeyDecoder d;
  EXPECT_EQ(DecoderWaitMs(d, 0), -1);
  DecodeChar(d, 27, 100);
  // One more than the timeout, because at exactly EscTimeoutMs the Esc is still waiting; waking
  // then would be too early to deliver it.
  EXPECT_EQ(DecoderWaitMs(d, 100), static_cast<int>(EscTimeoutMs) + 1);
  // Ten milliseconds have gone by since the Esc, so EscTimeoutMs + 1 - 10 remain.
  EXPECT_EQ(DecoderWaitMs(d, 110), static_cast<int>(EscTimeoutMs) - 9);
  // An overdue wait gives 0, not a negative number, which would be confused with the -1 for
  // nothing waiting.
  EXPECT_EQ(DecoderWaitMs(d, 200), 0);
  DecodeIdle(d, 200);
  EXPECT_EQ(DecoderWaitMs(d, 200), -1);
  KeyEvent ev;
  // Stops the test when no event came, since ev would then hold nothing worth checking.
  ASSERT_TRUE(TakeKey(d, ev));
  EXPECT_EQ(ev.Char, 27);
}

// The lookup behind named keys, tried without a decoder. A result of 0 means that the name has no
// scan code, whether it is wholly unknown or an Alt combination without a PC code, such as "M-!".
TEST(KeyDecoder, KeyNamesGiveTheirScanCodes) {
  EXPECT_EQ(ScanOfKeyName("kf10"), 68);
  EXPECT_EQ(ScanOfKeyName("M-z"), 44);
  EXPECT_EQ(ScanOfKeyName("M-!"), 0);
  EXPECT_EQ(ScanOfKeyName("kLFT5"), 115);
  EXPECT_EQ(ScanOfKeyName("nothing"), 0);
}

}  // namespace
