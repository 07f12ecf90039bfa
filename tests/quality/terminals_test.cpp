// The whole program on the terminals it meets: colour terminals of 256 and of
// 8 colours, terminals without colours (the monochrome display), and a
// locale without UTF-8, where frames, shades and blocks must come from the
// terminal's line-drawing set or plain ASCII.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "quality/pane_checks.h"
#include "support/case_name.h"

namespace {

struct TermCase {
  const char* Term;
  int Steps;  // 16 or 8 colours, 0 for the monochrome display
};

void PrintTo(const TermCase& c, std::ostream* os) { *os << c.Term; }

class ProgramOnTerminal : public testing::TestWithParam<TermCase> {};

// The program's screen has gone from the terminal with it: given back where
// the terminal keeps the shell's screen apart, cleared where it does not
// (vt100), and no capability's padding ("$<50>") written out as text.
void ExpectScreenTakenAway(const std::string& screen, const std::string& lastQuestion) {
  EXPECT_EQ(screen.find(lastQuestion), std::string::npos) << screen;
  EXPECT_EQ(screen.find("\u2591"), std::string::npos) << "the shaded background stayed\n" << screen;
  EXPECT_EQ(screen.find("$<"), std::string::npos) << screen;
}

// Form, question, job and way out, with the colours of the settings screen
// and of the choice box as this terminal can show them.
TEST_P(ProgramOnTerminal, RunsAJobInThePcColoursAndLeavesTheTerminalClean) {
  SKIP_WITHOUT_TMUX();
  const TermCase& c = GetParam();
  const bool mono = c.Steps == 0;
  ProgramPane p;
  const std::string text = NumberedLines(120);
  WriteBytes("IN.TXT", text);
  ASSERT_TRUE(p.Start({.Term = c.Term}));
  ASSERT_TRUE(p.WaitForForm()) << p.T.Screen();

  // Cells that hold characters: blanks may reach the terminal as erases,
  // which tmux does not hand back as cells.
  p.FillNames("IN.TXT", "OUT.TXT");
  ASSERT_TRUE(p.T.WaitForText("OUT.TXT")) << p.T.Screen();
  ExpectLook(p.T.Cells(1).at(0), c.Steps, 0x70, "title row, black on light grey");
  ExpectLook(p.T.Cells(3).at(0), c.Steps, 0x0E, "label, yellow on black");
  const TmuxCell left = p.T.Cells(3).at(14), current = p.T.Cells(4).at(14);
  EXPECT_EQ(left.Text, "I");
  ExpectLook(left, c.Steps, 0x02, "field left, green on black");
  EXPECT_EQ(current.Text, "O");
  ExpectLook(current, c.Steps, 0x1F, "current field, white on blue");

  ASSERT_TRUE(p.LeaveForm()) << p.T.Screen();
  const TmuxCell shade = p.T.Cells(1).at(0);
  EXPECT_EQ(shade.Text, "\u2591");
  ExpectLook(shade, c.Steps, mono ? 0x07 : 0x0C, "shaded background");
  const TmuxCell no = p.T.Cells(14).at(38);
  EXPECT_EQ(no.Text, "N");
  ExpectLook(no, c.Steps, mono ? 0x70 : 0x1E, "box and options");
  const TmuxCell yes = p.T.Cells(14).at(32);
  EXPECT_EQ(yes.Text, "Y");
  ExpectLook(yes, c.Steps, mono ? 0x0F : 0x70, "highlighted option");

  p.Type(Answer::Yes);
  ASSERT_TRUE(p.QuitWithoutSaving()) << p.T.Screen();
  int status = -1;
  ASSERT_TRUE(p.T.WaitForExit(status)) << p.T.Screen();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Modes(p.T), "0 0 0");
  EXPECT_EQ(ReadBytes("OUT.TXT"), PagesOf(text));
  ExpectScreenTakenAway(p.T.Screen(), "Save this stuff?");
  EXPECT_NE(p.T.Screen().find("Thank you for laying out your text with LEAFTRIM."), std::string::npos)
      << "the credits go after the screen\n"
      << p.T.Screen();
}

// A crash or a fatal signal takes the screen away as the way out does.
TEST_P(ProgramOnTerminal, TakesTheScreenAwayAtAFatalSignalToo) {
  SKIP_WITHOUT_TMUX();
  ProgramPane p;
  ASSERT_TRUE(p.Start({.Term = GetParam().Term}));
  ASSERT_TRUE(p.WaitForForm()) << p.T.Screen();
  ASSERT_TRUE(p.LeaveForm()) << p.T.Screen();
  ASSERT_EQ(::kill(p.T.Pid(), SIGUSR1), 0);
  int status = -1;
  ASSERT_TRUE(p.T.WaitForExit(status)) << p.T.Screen();
  EXPECT_EQ(status, 128 + SIGUSR1);
  EXPECT_EQ(Modes(p.T), "0 0 0");
  ExpectScreenTakenAway(p.T.Screen(), "Do it to it?");
}

INSTANTIATE_TEST_SUITE_P(Terms, ProgramOnTerminal,
                         testing::Values(TermCase{"xterm-256color", 16}, TermCase{"tmux-256color", 16},
                                         TermCase{"screen-256color", 16}, TermCase{"xterm", 8}, TermCase{"vt100", 0}),
                         ByName());

// --- A locale without UTF-8 ---------------------------------------------------

struct Glyph {
  const char* Text;
  bool LineSet;  // from the terminal's line-drawing set
};

struct NarrowCase {
  const char* Term;
  bool Extra;  // described in ExtraTerminfo
  Glyph Corner, Line, Side, Shade, Block;
};

void PrintTo(const NarrowCase& c, std::ostream* os) { *os << c.Term; }

void ExpectGlyph(const TmuxCell& cell, const Glyph& g, const std::string& what) {
  EXPECT_EQ(cell.Text, g.Text) << what;
  EXPECT_EQ(cell.LineSet, g.LineSet) << what;
}

bool PlainAscii(const std::string& screen) {
  for (unsigned char ch : screen)
    if (ch != '\n' && (ch < 32 || ch > 126)) return false;
  return true;
}

class NarrowLocale : public testing::TestWithParam<NarrowCase> {};

// The choice box's double frame and shaded background and the progress bar's
// blocks, each as the line-drawing set or ASCII has it; the pages come out
// byte for byte as in any locale.
TEST_P(NarrowLocale, FramesShadesAndBlocksComeFromTheLineSetOrAscii) {
  SKIP_WITHOUT_TMUX();
  const NarrowCase& c = GetParam();
  std::string env = "LC_ALL=C";
  if (c.Extra) {
    if (ExtraTerminfo().empty()) GTEST_SKIP() << "tic cannot compile the test terminal here";
    env += " TERMINFO=" + Tmux::Quote(ExtraTerminfo());
  }
  ProgramPane p;
  const std::string text = NumberedLines(30000);
  WriteBytes("IN.TXT", text);
  ASSERT_EQ(::mkfifo("OUT.FIFO", 0666), 0);
  ASSERT_TRUE(p.Start({.Term = c.Term, .Env = env}));
  ASSERT_TRUE(p.WaitForForm()) << p.T.Screen();
  p.FillNames("IN.TXT", "OUT.FIFO");
  ASSERT_TRUE(p.LeaveForm()) << p.T.Screen();

  // "Do it to it?": box columns 28-52, frame 29-51, rows 9-16.
  ExpectGlyph(p.T.Cells(1).at(0), c.Shade, "shade");
  const std::vector<TmuxCell> top = p.T.Cells(9), side = p.T.Cells(12);
  ExpectGlyph(top.at(28), c.Corner, "top left corner");
  ExpectGlyph(top.at(29), c.Line, "top line");
  ExpectGlyph(side.at(28), c.Side, "left side");
  EXPECT_TRUE(PlainAscii(p.T.Screen())) << p.T.Screen();

  p.Type(Answer::Yes);
  ASSERT_TRUE(p.T.WaitForText("OUT.FIFO already exists!")) << p.T.Screen();
  FifoReader pages("OUT.FIFO");
  ASSERT_GE(pages.Fd, 0);
  p.Type(Answer::Overwrite);
  ASSERT_TRUE(pages.ReadSlowlyUntil([&] { return p.T.Cells(25).at(0).Text == c.Block.Text; })) << p.T.Screen();
  // The bar: blocks, then shades up to column 78.
  const std::vector<TmuxCell> bar = p.T.Cells(25);
  ASSERT_GE(bar.size(), 78u) << p.T.Screen();
  size_t filled = 0;
  while (filled < 78 && bar[filled].Text == c.Block.Text) ExpectGlyph(bar[filled++], c.Block, "block");
  EXPECT_LT(filled, 78u);
  for (size_t i = filled; i < 78; ++i) ExpectGlyph(bar[i], c.Shade, "bar background at " + std::to_string(i));
  EXPECT_NE(p.T.Screen().find("We be jammin..."), std::string::npos) << p.T.Screen();
  EXPECT_TRUE(PlainAscii(p.T.Screen())) << p.T.Screen();

  ASSERT_TRUE(pages.ReadToEnd(20000));
  ASSERT_TRUE(p.QuitWithoutSaving()) << p.T.Screen();
  int status = -1;
  ASSERT_TRUE(p.T.WaitForExit(status)) << p.T.Screen();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Modes(p.T), "0 0 0");
  EXPECT_TRUE(pages.Got == PagesOf(text)) << pages.Got.size() << " bytes";
  EXPECT_TRUE(PlainAscii(p.T.Screen(true))) << p.T.Screen(true);
}

INSTANTIATE_TEST_SUITE_P(
    Terms, NarrowLocale,
    testing::Values(NarrowCase{"tmux-256color", false, {"l", true}, {"q", true}, {"x", true}, {"a", true}, {"0", true}},
                    // vt100's line set has no block.
                    NarrowCase{"vt100", false, {"l", true}, {"q", true}, {"x", true}, {"a", true}, {"#", false}},
                    NarrowCase{
                        "leaftrim-noacs", true, {"+", false}, {"-", false}, {"|", false}, {":", false}, {"#", false}}),
    ByName());

// --- Cursor shapes --------------------------------------------------------------

struct ShapeCase {
  const char* Term;
  bool Extra;
  bool Mono;
};

void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.Term; }

class CursorShapes : public testing::TestWithParam<ShapeCase> {};

// The form starts in insert mode with the underline cursor; Ins switches to
// overwrite and the block cursor, on the colour and the monochrome display
// alike (DECSCUSR 3 and 1, blinking as the PC's cursor does); a question
// hides the cursor.
TEST_P(CursorShapes, FollowTheInsertModeOnEitherDisplay) {
  SKIP_WITHOUT_TMUX();
  const ShapeCase& c = GetParam();
  std::string env;
  if (c.Extra) {
    if (ExtraTerminfo().empty()) GTEST_SKIP() << "tic cannot compile the test terminal here";
    env = "TERMINFO=" + Tmux::Quote(ExtraTerminfo());
  }
  ProgramPane p;
  ASSERT_TRUE(p.Start({.Term = c.Term, .Env = env}));
  ASSERT_TRUE(p.WaitForForm()) << p.T.Screen();
  EXPECT_EQ(p.T.Cells(1).at(0).Reverse, c.Mono) << "the title row shows which display this is";

  // What the program sends to the terminal from here on.
  const std::string log = p.Here.Dir.File("sent.log");
  const std::string pipe =
      "tmux -L " + p.T.Name + " -f /dev/null pipe-pane -O -t test " + Tmux::Quote("cat >> " + Tmux::Quote(log));
  ASSERT_EQ(std::system(pipe.c_str()), 0);
  auto sentSoFar = [&] { return ReadBytes(log); };
  auto waitSent = [&](const std::string& seq, size_t after) {
    return Tmux::WaitFor([&] { return sentSoFar().find(seq, after) != std::string::npos; }, 3000);
  };

  p.T.Keys({"IC"});
  EXPECT_TRUE(waitSent("\033[1 q", 0)) << "block cursor for overwrite";
  const size_t mark = sentSoFar().size();
  p.T.Keys({"IC"});
  EXPECT_TRUE(waitSent("\033[3 q", mark)) << "underline cursor for insert";
  EXPECT_EQ(p.T.Query("#{cursor_flag}"), "1");
  const size_t beforeQuestion = sentSoFar().size();
  ASSERT_TRUE(p.LeaveForm()) << p.T.Screen();
  EXPECT_TRUE(waitSent("\033[?25l", beforeQuestion)) << "cursor hidden for the question";
  EXPECT_EQ(p.T.Query("#{cursor_flag}"), "0");
}

INSTANTIATE_TEST_SUITE_P(Displays, CursorShapes,
                         testing::Values(ShapeCase{"tmux-256color", false, false},
                                         ShapeCase{"leaftrim-mono", true, true}),
                         ByName());

}  // namespace
