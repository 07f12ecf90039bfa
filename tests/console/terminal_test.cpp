// The terminal backend in a real terminal: the console demo runs in a tmux
// pane, the tests type into it and read the pane back; a start that fails
// runs in a child on a pseudo-terminal of its own.
#include "console/terminal.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/keys.h"
#include "support/case_name.h"
#include "support/child_run.h"
#include "support/tmux.h"

namespace {

const std::string Demo = std::string(LEAFTRIM_BUILD_DIR) + "/console_demo";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string TempPath(const std::string& name) {
  return std::string(::testing::TempDir()) + "/" + name + "-" + std::to_string(::getpid());
}

// Starts the demo and waits for its first screen.
void StartDemo(Tmux& t, const std::string& args = "", const std::string& term = "tmux-256color") {
  ASSERT_TRUE(t.Start(Tmux::Quote(Demo) + args, term));
  ASSERT_TRUE(t.WaitForText("Double box")) << t.Screen();
}

// Sends one key and waits for the demo to report the code it read.
void ExpectCode(Tmux& t, int count, const std::string& key, int code, bool literal = false) {
  if (literal)
    t.Literal(key);
  else
    t.Keys({key});
  const std::string line = "Key " + std::to_string(count) + ": " + std::to_string(code) + " after";
  EXPECT_TRUE(t.WaitForText(line, 3000)) << "after " << (literal ? "bytes" : key) << " expected \"" << line << "\"\n"
                                         << t.Screen();
}

class TerminalFamily : public ::testing::TestWithParam<const char*> {};

TEST_P(TerminalFamily, DrawsGlyphsAndDeliversPcKeyCodes) {
  SKIP_WITHOUT_TMUX();
  Tmux t;
  StartDemo(t, "", GetParam());
  const std::string screen = t.Screen();
  EXPECT_NE(screen.find("\u2554\u2550\u2550\u2550\u2550"), std::string::npos) << screen;  // ╔════
  EXPECT_NE(screen.find("\u2551 Double box"), std::string::npos) << screen;
  EXPECT_NE(screen.find("\u255A\u2550"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Shades: \u2591\u2592\u2593\u2588 Blocks: \u2584\u2580\u258C\u2590"), std::string::npos)
      << screen;
  EXPECT_NE(screen.find("Glyphs: \u263A\u263B\u2665\u2666\u2663\u2660\u2022\u25D8"), std::string::npos) << screen;
  EXPECT_NE(screen.find("\u25B2\u25BC\u2302"), std::string::npos) << screen;

  struct {
    const char* Key;
    int Code;
    bool Literal;
  } const cases[] = {
      {"F10", 196, false},
      {"BTab", 143, false},
      {"C-Left", 243, false},
      {"M-e", 146, false},
      {"Escape", 27, false},
      {"Home", 199, false},
      {"End", 207, false},
      {"DC", 211, false},
      {"F12", 140, false},
      {"C-Right", 244, false},
      // F1-F12 with a modifier, which terminfo names kf13 and on.
      {"S-F1", KeyCodeForScan(ScanShiftF1), false},
      {"C-F10", KeyCodeForScan(ScanCtrlF1 + 9), false},
      {"M-F2", KeyCodeForScan(ScanAltF1 + 1), false},
      {"S-F12", KeyCodeForScan(ScanShiftF11 + 1), false},
      {"\033[<0;10;5M", 133, true},       // left press, SGR report
      {"\033[M\x43\x2b\x25", 131, true},  // motion one cell right, X10 report
      {"\033[M\x43\x2b\x24", 128, true},  // and one up
      {"\033[<2;11;4M", 132, true},       // right press
  };
  int count = 0;
  for (const auto& c : cases) ExpectCode(t, ++count, c.Key, c.Code, c.Literal);
}

// The terminal reports mouse movement only while a button is held (mode
// 1002, not 1003): a pointer passing over the window changes nothing, and
// clicks and drags still give their codes.
TEST_P(TerminalFamily, ReportsMouseMovementOnlyWhileAButtonIsHeld) {
  SKIP_WITHOUT_TMUX();
  Tmux t;
  StartDemo(t, "", GetParam());
  EXPECT_EQ(t.Query("#{mouse_all_flag} #{mouse_button_flag}"), "0 1");
  ExpectCode(t, 1, "\033[<0;10;5M", MouseLeftButton, true);
  ExpectCode(t, 2, "\033[<32;11;5M", MouseRight, true);  // dragged one cell right
  t.Keys({"q"});
  int status = -1;
  ASSERT_TRUE(t.WaitForExit(status)) << t.Screen();
  EXPECT_EQ(t.Query("#{mouse_all_flag} #{mouse_button_flag} #{mouse_any_flag}"), "0 0 0");
}

INSTANTIATE_TEST_SUITE_P(Terms, TerminalFamily, ::testing::Values("tmux-256color", "screen", "xterm-256color"),
                         ByName());

// The demo's row 11 shows colours 0-15 on black, two cells each, from
// column 3; its title row is yellow on blue.
struct ColourCase {
  const char* Term;
  int Steps;  // 16 or 8 colours, 0 for the monochrome display
};

void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.Term; }

class TerminalColours : public ::testing::TestWithParam<ColourCase> {};

TEST_P(TerminalColours, ShowThePcColoursAsTheTerminalCan) {
  SKIP_WITHOUT_TMUX();
  const ColourCase& c = GetParam();
  Tmux t;
  StartDemo(t, "", c.Term);
  const std::vector<TmuxCell> bar = t.Cells(11);
  ASSERT_GE(bar.size(), 34u) << t.Screen();
  static const int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  for (int fg = 0; fg < 16; ++fg) {
    const TmuxCell& cell = bar[2 + 2 * fg];
    SCOPED_TRACE("colour " + std::to_string(fg));
    if (c.Steps == 16) {
      EXPECT_EQ(cell.Fg, ansi[fg & 7] + (fg & 8));
      EXPECT_FALSE(cell.Bold);
    } else if (c.Steps == 8) {
      EXPECT_EQ(cell.Fg, ansi[fg & 7]);
      EXPECT_EQ(cell.Bold, (fg & 8) != 0);
    } else {
      // Monochrome: black is unseen, blue underlined, bright bold.
      EXPECT_EQ(cell.Fg, -1);
      EXPECT_EQ(cell.Text, (fg & 7) == 0 ? " " : "\u2588");
      EXPECT_EQ(cell.Underline, (fg & 7) == 1);
      EXPECT_EQ(cell.Bold, (fg & 8) != 0);
      EXPECT_FALSE(cell.Reverse);
    }
    if (c.Steps) {
      EXPECT_EQ(cell.Bg, 0);
    }
  }
  const TmuxCell title = t.Cells(1).at(0);
  EXPECT_EQ(title.Text, "C");
  if (c.Steps) {
    EXPECT_EQ(title.Fg, c.Steps == 16 ? 11 : 3);
    EXPECT_EQ(title.Bg, 4);
  } else {
    EXPECT_TRUE(title.Reverse);  // a light background
    EXPECT_TRUE(title.Bold);
  }
}

INSTANTIATE_TEST_SUITE_P(Terms, TerminalColours,
                         ::testing::Values(ColourCase{"tmux-256color", 16}, ColourCase{"screen", 8},
                                           ColourCase{"vt100", 0}),
                         ByName());

// In a locale without UTF-8 the box comes out in the terminal's line-drawing
// set (tmux shows those as the VT100 letters), never as stray bytes.
TEST(Terminal, NonUtf8LocaleDrawsLinesWithTheTerminalsLineSet) {
  SKIP_WITHOUT_TMUX();
  Tmux narrow;
  ASSERT_TRUE(narrow.Start("LC_ALL=C " + Tmux::Quote(Demo)));
  ASSERT_TRUE(narrow.WaitForText("Double box")) << narrow.Screen();
  const std::string screen = narrow.Screen();
  const bool vt100Letters = screen.find("lqqqqqqqqqqqqqqqqqqqqqqqqqqqqk") != std::string::npos;
  const bool unicodeLines = screen.find("\u250C\u2500\u2500") != std::string::npos;
  EXPECT_TRUE(vt100Letters || unicodeLines) << screen;
  EXPECT_NE(screen.find("Glyphs: oov"), std::string::npos) << screen;
  for (unsigned char ch : screen) EXPECT_TRUE(ch == '\n' || (ch >= 32 && ch < 127) || ch >= 0x80) << int(ch);
}

// Alt with a key the PC has no Alt code for gives nothing: the key after it
// is the next code read.
TEST_P(TerminalFamily, SkipsAltWithKeysThePcLacks) {
  SKIP_WITHOUT_TMUX();
  Tmux t;
  StartDemo(t, "", GetParam());
  int count = 0;
  for (const char* key : {"M-Enter", "M-Tab", "M-BSpace", "M-,"}) {
    t.Keys({key});
    ExpectCode(t, ++count, "a", 'a');
  }
}

// A lone Esc acts after one short wait for the rest of a sequence, not after
// two such waits one after the other. The demo times the Esc from the key
// typed with it.
TEST(Terminal, LoneEscActsAfterOneShortWait) {
  SKIP_WITHOUT_TMUX();
  Tmux t;
  StartDemo(t);
  t.Literal("a\033");
  ASSERT_TRUE(t.WaitForText("Key 2: 27 after ")) << t.Screen();
  const std::string screen = t.Screen();
  const size_t at = screen.find("Key 2: 27 after ") + 16;
  const int ms = std::atoi(screen.c_str() + at);
  EXPECT_GE(ms, 20) << screen;  // the wait itself, for sequences cut in two
  EXPECT_LE(ms, 40) << screen;
}

TEST(Terminal, RawKeysPassOverTheMouse) {
  SKIP_WITHOUT_TMUX();
  Tmux t;
  StartDemo(t);
  ExpectCode(t, 1, "r", 'r');
  ASSERT_TRUE(t.WaitForText("raw keys")) << t.Screen();
  t.Literal("\033[<0;10;5M");
  ExpectCode(t, 2, "F10", 0);
  EXPECT_TRUE(t.WaitForText("Key 3: 68")) << t.Screen();
}

TEST(Terminal, QuitLeavesTheTerminalCleanWithTheLastScreenAsText) {
  SKIP_WITHOUT_TMUX();
  Tmux t;
  StartDemo(t);
  EXPECT_EQ(Modes(t), "1 1 1");
  t.Keys({"q"});
  int status = -1;
  ASSERT_TRUE(t.WaitForExit(status)) << t.Screen();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Modes(t), "0 0 0");
  const std::string text = t.Screen(true);
  EXPECT_NE(text.find("Console demo ended.\nThree lines stay: \u2554\u2550\u2557\nGoodbye.\n"), std::string::npos)
      << text;
}

struct StopCase {
  const char* Name;
  int Signal;       // sent with kill(), or 0
  const char* Key;  // typed instead
  int Status;
};

class TerminalStop : public ::testing::TestWithParam<StopCase> {};

TEST_P(TerminalStop, RestoresTheTerminalAndKeepsOpenOutput) {
  SKIP_WITHOUT_TMUX();
  const StopCase& c = GetParam();
  const std::string out = TempPath(std::string("kept-") + c.Name);
  std::remove(out.c_str());
  Tmux t;
  StartDemo(t, " --write " + Tmux::Quote(out));
  if (c.Signal)
    ASSERT_EQ(::kill(t.Pid(), c.Signal), 0);
  else
    t.Keys({c.Key});
  int status = -1;
  ASSERT_TRUE(t.WaitForExit(status)) << t.Screen();
  EXPECT_EQ(status, c.Status);
  EXPECT_EQ(Modes(t), "0 0 0");
  EXPECT_EQ(ReadFile(out), "written before the stop\r\n");
  std::remove(out.c_str());
}

INSTANTIATE_TEST_SUITE_P(Ways, TerminalStop,
                         ::testing::Values(StopCase{"sigterm", SIGTERM, nullptr, 143},
                                           StopCase{"sighup", SIGHUP, nullptr, 129}, StopCase{"ctrl_c", 0, "C-c", 130}),
                         ByName());

TEST(Terminal, CrashRestoresTheTerminalAndDiesOfTheSignal) {
  SKIP_WITHOUT_TMUX();
  Tmux t;
  StartDemo(t);
  t.Keys({"!"});
  int status = -1;
  ASSERT_TRUE(t.WaitForExit(status)) << t.Screen();
  EXPECT_EQ(status, 128 + SIGSEGV);
  EXPECT_EQ(Modes(t), "0 0 0");
}

TEST(Terminal, PagesRedirectedFromStandardOutputArriveIntact) {
  SKIP_WITHOUT_TMUX();
  const std::string out = TempPath("pages");
  Tmux t;
  StartDemo(t, " --pages 3 > " + Tmux::Quote(out));
  EXPECT_EQ(ReadFile(out), "page line 1\r\npage line 2\r\npage line 3\r\n");
  t.Keys({"q"});
  int status = -1;
  ASSERT_TRUE(t.WaitForExit(status));
  EXPECT_EQ(ReadFile(out), "page line 1\r\npage line 2\r\npage line 3\r\n");
  std::remove(out.c_str());
}

TEST(Terminal, PagesForTheScreensTerminalWaitUntilTheScreenCloses) {
  SKIP_WITHOUT_TMUX();
  Tmux t;
  StartDemo(t, " --pages 3");
  EXPECT_EQ(t.Screen(true).find("page line"), std::string::npos) << t.Screen();
  t.Keys({"q"});
  int status = -1;
  ASSERT_TRUE(t.WaitForExit(status));
  const std::string text = t.Screen(true);
  EXPECT_NE(text.find("page line 1\npage line 2\npage line 3\nConsole demo ended."), std::string::npos) << text;
}

// The notice stands in the screen's light grey on black on every kind of
// terminal; where colour pairs start at 0 (8 colours) it came out black on
// black.
class TooSmallNotice : public ::testing::TestWithParam<ColourCase> {};

TEST_P(TooSmallNotice, IsReadable) {
  SKIP_WITHOUT_TMUX();
  const ColourCase& c = GetParam();
  Tmux t;
  ASSERT_TRUE(t.Start(Tmux::Quote(Demo), c.Term, 60, 20));
  ASSERT_TRUE(t.WaitForText("Terminal too small")) << t.Screen();
  const std::vector<TmuxCell> row = t.Cells(1);
  ASSERT_FALSE(row.empty());
  for (size_t i : {size_t{0}, size_t{9}}) {
    SCOPED_TRACE("cell " + std::to_string(i) + " \"" + row.at(i).Text + "\"");
    if (c.Steps) {
      EXPECT_EQ(row[i].Fg, 7);
      EXPECT_EQ(row[i].Bg, 0);
    } else {
      EXPECT_EQ(row[i].Fg, -1);
      EXPECT_EQ(row[i].Bg, -1);
      EXPECT_FALSE(row[i].Reverse);
    }
    EXPECT_FALSE(row[i].Bold);
  }
}

INSTANTIATE_TEST_SUITE_P(Terms, TooSmallNotice,
                         ::testing::Values(ColourCase{"xterm", 8}, ColourCase{"xterm-color", 8},
                                           ColourCase{"screen", 8}, ColourCase{"tmux-256color", 16},
                                           ColourCase{"vt100", 0}),
                         ByName());

TEST(Terminal, SmallTerminalShowsTheSizeNeededUntilResized) {
  SKIP_WITHOUT_TMUX();
  Tmux t;
  ASSERT_TRUE(t.Start(Tmux::Quote(Demo), "tmux-256color", 60, 20));
  ASSERT_TRUE(t.WaitForText("Terminal too small: need 80x25, have 60x20")) << t.Screen();
  t.Resize(90, 30);
  ASSERT_TRUE(t.WaitForText("Double box")) << t.Screen();
  // Centred in the larger terminal: 5 columns and 2 rows before it, 5 and
  // 3 after.
  EXPECT_EQ(t.Screen().substr(0, 19), "\n\n     Console demo") << t.Screen();
  ExpectCode(t, 1, "F10", 196);
}

TEST(Terminal, CtrlZSuspendsAndFgRedraws) {
  SKIP_WITHOUT_TMUX();
  Tmux t;
  ASSERT_TRUE(t.Start("PS1='shell> ' bash --norc --noprofile -i"));
  ASSERT_TRUE(t.WaitForText("shell>")) << t.Screen();
  t.Literal(Tmux::Quote(Demo));
  t.Keys({"Enter"});
  ASSERT_TRUE(t.WaitForText("Double box")) << t.Screen();
  t.Keys({"C-z"});
  ASSERT_TRUE(Tmux::WaitFor([&] { return Modes(t) == "0 0 0"; })) << Modes(t) << "\n" << t.Screen();
  EXPECT_TRUE(t.WaitForText("Stopped")) << t.Screen();
  t.Literal("fg");
  t.Keys({"Enter"});
  ASSERT_TRUE(t.WaitForText("Double box")) << t.Screen();
  EXPECT_EQ(Modes(t), "1 1 1");
  ExpectCode(t, 1, "F10", 196);
  t.Keys({"q"});
  EXPECT_TRUE(t.WaitForText("Goodbye.")) << t.Screen();
  // The closing lines come below what the shell printed meanwhile, not
  // over it where the program started.
  const std::string text = t.Screen(true);
  const size_t fg = text.find("shell> fg"), end = text.find("Console demo ended.");
  ASSERT_NE(fg, std::string::npos) << text;
  ASSERT_NE(text.find("Stopped"), std::string::npos) << text;
  EXPECT_TRUE(end != std::string::npos && end > fg) << text;
}

// Ctrl-S and Ctrl-Q are keys while the program runs, not flow control
// (Ctrl-S froze the screen until Ctrl-Q); the shell gets flow control back.
TEST(Terminal, CtrlSAndCtrlQAreKeysAndTheShellKeepsFlowControl) {
  SKIP_WITHOUT_TMUX();
  Tmux t;
  ASSERT_TRUE(t.Start("PS1='shell> ' bash --norc --noprofile -i"));
  ASSERT_TRUE(t.WaitForText("shell>")) << t.Screen();
  t.Literal(Tmux::Quote(Demo));
  t.Keys({"Enter"});
  ASSERT_TRUE(t.WaitForText("Double box")) << t.Screen();
  constexpr int CtrlS = 19, CtrlQ = 17;
  ExpectCode(t, 1, "C-s", CtrlS);
  ExpectCode(t, 2, "x", 'x');
  ExpectCode(t, 3, "C-q", CtrlQ);
  t.Keys({"q"});
  ASSERT_TRUE(t.WaitForText("Goodbye.")) << t.Screen();
  t.Literal("echo flow-$(stty -a | grep -c ' ixon')");
  t.Keys({"Enter"});
  EXPECT_TRUE(t.WaitForText("flow-1")) << t.Screen();
}

// How many write calls the process has made so far.
long WriteCalls(int pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string name;
  long value = -1;
  while (io >> name >> value)
    if (name == "syscw:") return value;
  return -1;
}

// A full redraw (after a resize) goes out in a few writes, not a write per
// row.
TEST(Terminal, AFullRedrawGoesOutInAFewWrites) {
  SKIP_WITHOUT_TMUX();
  Tmux t;
  StartDemo(t);
  const int pid = t.Pid();
  const long before = WriteCalls(pid);
  if (before < 0) GTEST_SKIP() << "no write count in /proc here";
  t.Resize(90, 30);
  ExpectCode(t, 1, "x", 'x');  // read after the redraw, and shown
  const long writes = WriteCalls(pid) - before;
  EXPECT_GE(writes, 2);
  EXPECT_LE(writes, 8);
}

// Where terminfo says the terminal takes a cursor colour (xterm's OSC 12, as
// tmux does), the cursor gets one that shows on blue fields and black
// background alike, and the terminal's own comes back at the end; other
// terminals are sent neither.
struct CursorColourCase {
  const char* Term;
  bool Takes;
};

void PrintTo(const CursorColourCase& c, std::ostream* os) { *os << c.Term; }

class CursorColour : public ::testing::TestWithParam<CursorColourCase> {};

TEST_P(CursorColour, IsSetWhereTheTerminalTakesItAndResetAtTheEnd) {
  SKIP_WITHOUT_TMUX();
  const CursorColourCase& c = GetParam();
  const std::string sent = TempPath(std::string("sent-") + c.Term);
  std::remove(sent.c_str());
  Tmux t;
  // The demo starts once the pane's output is recorded.
  ASSERT_TRUE(t.Start("sh -c " + Tmux::Quote("read go; exec " + Tmux::Quote(Demo)), c.Term));
  t.RecordOutput(sent);
  t.Keys({"Enter"});
  ASSERT_TRUE(t.WaitForText("Double box")) << t.Screen();
  t.Keys({"q"});
  int status = -1;
  ASSERT_TRUE(t.WaitForExit(status)) << t.Screen();
  ASSERT_TRUE(Tmux::WaitFor([&] { return ReadFile(sent).find("Goodbye.") != std::string::npos; }));
  const std::string out = ReadFile(sent);
  const size_t set = out.find("\033]12;#ffff55\007"), reset = out.find("\033]112\007");
  if (c.Takes) {
    ASSERT_NE(set, std::string::npos);
    ASSERT_NE(reset, std::string::npos);
    EXPECT_LT(set, reset);
    EXPECT_EQ(out.find("\033]12;", set + 1), std::string::npos);  // set once
  } else {
    EXPECT_EQ(out.find("\033]12"), std::string::npos);
    EXPECT_EQ(out.find("\033]112"), std::string::npos);
  }
  std::remove(sent.c_str());
}

INSTANTIATE_TEST_SUITE_P(Terms, CursorColour,
                         ::testing::Values(CursorColourCase{"tmux-256color", true},
                                           CursorColourCase{"xterm-256color", true}, CursorColourCase{"screen", false},
                                           CursorColourCase{"vt100", false}),
                         ByName());

// Where no terminal can be had, the program says so on one line and fails.
TEST(Terminal, UnusableTerminalGivesOneLineAndFails) {
  SKIP_WITHOUT_TMUX();
  for (const char* term : {"dumb", "no-such-terminal"}) {
    Tmux t;
    ASSERT_TRUE(t.Start(Tmux::Quote(Demo), term));
    int status = -1;
    ASSERT_TRUE(t.WaitForExit(status)) << term;
    EXPECT_EQ(status, 1) << term;
    const std::string text = t.Screen(true);
    EXPECT_NE(text.find("console_demo: "), std::string::npos) << text;
    EXPECT_NE(text.find(term), std::string::npos) << text;
  }
}

TEST(Terminal, NoControllingTerminalGivesOneLineOnStandardError) {
  int err[2];
  ASSERT_EQ(::pipe(err), 0);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&fa, err[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&fa, err[0]);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);  // a new session has no terminal
  char* argv[] = {const_cast<char*>(Demo.c_str()), nullptr};
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, Demo.c_str(), &fa, &attr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&attr);
  ::close(err[1]);
  std::string text;
  char buf[512];
  ssize_t n;
  while ((n = ::read(err[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
  ::close(err[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 0);
  EXPECT_EQ(text.substr(0, 26), "console_demo: no terminal:") << text;
  EXPECT_EQ(text.find('\n'), text.size() - 1) << text;
}

// What a start that fails leaves behind, on a pseudo-terminal that is the
// child's controlling terminal (or, for "no terminal", is not): the terminal
// keeps its modes and is sent nothing but what curses' end sends where it
// started, and the process keeps no descriptor of it and no handler of a
// signal the screen takes.
struct FailedStartCase {
  const char* Name;
  bool Controlling;   // the pseudo-terminal is the child's controlling terminal
  const char* Term;   // nullptr: TERM not set
  const char* Error;  // how the reason starts
  const char* Sent;   // what reached the terminal
};

// The descriptors open in this process.
std::set<std::string> OpenDescriptors() {
  std::set<std::string> open;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    open.insert(entry.path().filename().string());
  return open;
}

const int ScreenSignals[] = {SIGTSTP, SIGWINCH, SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,
                             SIGPIPE, SIGALRM,  SIGSEGV, SIGABRT, SIGUSR1, SIGRTMIN};

std::vector<void (*)(int)> SignalHandlers() {
  std::vector<void (*)(int)> handlers;
  for (int sig : ScreenSignals) {
    struct sigaction sa;
    ::sigaction(sig, nullptr, &sa);
    handlers.push_back(sa.sa_handler);
  }
  return handlers;
}

bool SameModes(const struct termios& a, const struct termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc));
}

class FailedStart : public ::testing::TestWithParam<FailedStartCase> {};

TEST_P(FailedStart, LeavesTheTerminalAndTheProcessAsTheyWere) {
  const FailedStartCase& c = GetParam();
  // The child reports three lines: the reason, what the terminal was sent,
  // and what the start left behind.
  const ChildResult r = RunInChild([&c] {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0 || ::setsid() < 0) _exit(ChildCannotSetUp);
    const int tty = ::open(::ptsname(master), O_RDWR | (c.Controlling ? 0 : O_NOCTTY));
    struct winsize size = {ScreenRows, ScreenCols, 0, 0};
    struct termios before, after;
    if (tty < 0 || ::ioctl(tty, TIOCSWINSZ, &size) != 0 || ::tcgetattr(tty, &before) != 0) _exit(ChildCannotSetUp);
    if (c.Term)
      ::setenv("TERM", c.Term, 1);
    else
      ::unsetenv("TERM");
    // Default handlers, as the program starts with (the sanitizers put in
    // their own): the terminal gives back the default, not what it found.
    for (int sig : ScreenSignals) ::signal(sig, SIG_DFL);
    const std::set<std::string> descriptors = OpenDescriptors();
    const std::vector<void (*)(int)> handlers = SignalHandlers();
    Console con;
    std::string error;
    if (StartTerminal(con, error)) {
      StopTerminal();
      error = "started";
    }
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    char sent[256];
    const ssize_t n = ::read(master, sent, sizeof sent);
    std::string left;
    if (::tcgetattr(tty, &after) != 0 || !SameModes(before, after)) left += " modes";
    if (OpenDescriptors() != descriptors) left += " descriptors";
    const std::vector<void (*)(int)> handlersNow = SignalHandlers();
    for (size_t i = 0; i < handlers.size(); ++i)
      if (handlersNow[i] != handlers[i]) left += " handler of " + std::to_string(ScreenSignals[i]);
    Report(error + "\n" + std::string(sent, n > 0 ? static_cast<size_t>(n) : 0) + "\n" + left + "\n");
  });
  if (r.Code == ChildCannotSetUp) GTEST_SKIP() << "no pseudo-terminal here";
  ASSERT_EQ(r.Code, ChildReturned) << r.Out;
  std::istringstream lines(r.Out);
  std::string reason, sent, left;
  std::getline(lines, reason);
  std::getline(lines, sent);
  std::getline(lines, left);
  EXPECT_EQ(reason.substr(0, std::strlen(c.Error)), c.Error) << reason;
  EXPECT_EQ(sent, c.Sent);
  EXPECT_EQ(left, "");
}

const FailedStartCase FailedStarts[] = {
    {"no_terminal", false, "vt100", "no terminal: /dev/tty: ", ""},
    {"no_TERM", true, nullptr, "no terminal type: TERM is not set", ""},
    {"unknown_TERM", true, "no-such-terminal", "unknown terminal type 'no-such-terminal'", ""},
    // Curses started and was ended again, which left the cursor at the start
    // of its line.
    {"no_cursor_motion", true, "dumb", "terminal type 'dumb' cannot place the cursor", "\r"},
};

INSTANTIATE_TEST_SUITE_P(Ways, FailedStart, ::testing::ValuesIn(FailedStarts), ByName());

}  // namespace
