// The console's rules on plain screen memory, with the headless backend.
#include "console/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/headless.h"
#include "support/case_name.h"
#include "support/screen.h"

namespace {

// Checks the console's drawing, window, colour, cursor, key and timing rules by calling its
// functions and then reading back screen memory, console fields or the headless backend's records.
// Tests built on this fixture start from a console that SetUp has just initialised, with the
// backend passed in by address. Keys flow the other way: a test queues characters, scan codes or
// mouse codes in the backend and reads them through the console. Time moves when a test advances
// the backend's clock or waits on it, so limits are tested to the millisecond. The
// value-parameterised suites put their edge cases in tables, one row per case.
struct ConsoleTest : ::testing::Test {
  // Declared before con, so it is destroyed after it; con works through this object's address from
  // SetUp on.
  HeadlessPlatform p;
  Console con;
  void SetUp() override { InitConsole(con, &p); }

  // Columns from..to (from 1) of a screen row, as characters.
  std::string Row(int row, int from = 1, int to = ScreenCols) const { return RowText(con, row, from, to - from + 1); }
  // Takes column then row, the order of MoveCursor and CellOffset, whereas Row takes the row
  // first.
  uint8_t Attr(int col, int row) const { return CellAttr(con, col, row); }
  // Steps two bytes at a time because a cell is a character byte followed by an attribute byte.
  // Only characters change, so the attributes keep the 0x07 they started with, and later checks
  // for 0x07 rely on that. Rows below the visible 25 are filled too.
  void Fill(char ch) {
    for (int i = 0; i < ScreenBytes; i += 2) con.Mem[i] = static_cast<uint8_t>(ch);
  }
};

TEST_F(ConsoleTest, StartsBlankLightGreyOnBlackWithTheWholeScreenAsWindow) {
  EXPECT_EQ(Row(1), std::string(80, ' '));
  EXPECT_EQ(Row(25), std::string(80, ' '));
  EXPECT_EQ(Attr(80, 25), 0x07);
  EXPECT_EQ(con.TextAttr, 0x07);
  EXPECT_EQ(WindowBottom(con), 25);
  EXPECT_EQ(CursorColumn(con), 1);
  EXPECT_EQ(CursorRow(con), 1);
  // Rows and columns count from 1: (24 * 80 + 79) cells of 2 bytes give 3998. Row 26 starts right
  // after that, at 4000, so memory goes on below the visible screen.
  EXPECT_EQ(CellOffset(80, 25), 3998);
  EXPECT_EQ(CellOffset(1, 26), 4000);
}

// WriteText in a 5 x 3 window at columns 11-15, rows 5-7; the rows around it
// are filled with dots so a write outside the window shows.
struct WriteCase {
  const char* Name;
  // Counted from 1 inside the window, not on the screen; Col and Row below are relative in the
  // same way.
  int StartCol, StartRow;
  std::string Text;
  std::vector<std::string> Rows;  // window rows 5-7 afterwards
  int Col, Row;                   // cursor afterwards
  int Bells;
};

class WriteTextTest : public ConsoleTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(WriteTextTest, WrapsScrollsAndHandlesControlCharacters) {
  const WriteCase& c = GetParam();
  Fill('.');
  // The order matters: the dots go in while the whole screen can be written, then clearing the
  // window leaves blanks inside it and dots around it.
  SetWindow(con, 11, 5, 15, 7);
  ClearWindow(con);
  MoveCursor(con, c.StartCol, c.StartRow);
  WriteText(con, c.Text);
  // Columns 10 to 16 take in one column on each side of the window, so the expected text is the
  // five window cells between two dots.
  for (int r = 0; r < 3; ++r) EXPECT_EQ(Row(5 + r, 10, 16), "." + c.Rows[r] + ".") << "row " << 5 + r;
  EXPECT_EQ(Row(4, 10, 16), ".......");
  EXPECT_EQ(Row(8, 10, 16), ".......");
  EXPECT_EQ(CursorColumn(con), c.Col);
  EXPECT_EQ(CursorRow(con), c.Row);
  EXPECT_EQ(p.Bells, c.Bells);
}

// The cursor wraps as soon as the last column is written, not when the next character arrives.
// "XY" from column 4 therefore ends at column 1 of row 2, and "Z" in the bottom right corner
// scrolls at once, leaving itself on row 2. LF keeps the column: "A\nB" from column 2 of the last
// row puts A at column 2, scrolls, puts B at column 3 and ends at column 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriteTextTest,
    ::testing::Values(WriteCase{"plain", 1, 1, "AB", {"AB   ", "     ", "     "}, 3, 1, 0},
                      WriteCase{"wraps_at_the_right_edge", 1, 1, "ABCDEFG", {"ABCDE", "FG   ", "     "}, 3, 2, 0},
                      WriteCase{
                          "last_cell_of_a_row_moves_to_the_next", 4, 1, "XY", {"   XY", "     ", "     "}, 1, 2, 0},
                      WriteCase{"scrolls_below_the_last_row", 1, 3, "ABCDEFG", {"     ", "ABCDE", "FG   "}, 3, 3, 0},
                      WriteCase{"bottom_right_corner_scrolls_at_once", 5, 3, "Z", {"     ", "    Z", "     "}, 1, 3, 0},
                      WriteCase{"cr_goes_to_the_first_column", 3, 2, "AB\rC", {"     ", "C AB ", "     "}, 2, 2, 0},
                      WriteCase{"lf_goes_down_in_the_same_column", 3, 1, "A\nB", {"  A  ", "   B ", "     "}, 5, 2, 0},
                      WriteCase{"lf_on_the_last_row_scrolls", 2, 3, "A\nB", {"     ", " A   ", "  B  "}, 4, 3, 0},
                      WriteCase{"crlf_starts_a_new_line", 3, 1, "A\r\nB", {"  A  ", "B    ", "     "}, 2, 2, 0},
                      WriteCase{"backspace_moves_left", 1, 1, "AB\bC", {"AC   ", "     ", "     "}, 3, 1, 0},
                      WriteCase{"backspace_stops_at_the_edge", 1, 2, "\b\bA", {"     ", "A    ", "     "}, 2, 2, 0},
                      WriteCase{"bell_beeps_and_writes_nothing", 1, 1, "A\aB", {"AB   ", "     ", "     "}, 3, 1, 1}),
    ByName());

TEST_F(ConsoleTest, WrittenAndScrolledCellsTakeTheCurrentColours) {
  SetWindow(con, 1, 1, 3, 2);
  SetForeground(con, 14);
  SetBackground(con, 1);
  // Exactly fills the first row of the 3 x 2 window, so the cursor already stands at the start of
  // row 2 when the colours change.
  WriteText(con, "ABC");
  // The background is the high half of the attribute and the foreground the low half: 1 and 14
  // give 0x1E.
  EXPECT_EQ(Attr(1, 1), 0x1E);
  SetBackground(con, 4);
  WriteText(con, "DEF");  // scrolls: the new last row is blanked in the new colours
  EXPECT_EQ(Row(1, 1, 3), "DEF");
  // F lands in the bottom right corner and scrolls, so DEF moves up to row 1 with its attributes
  // and ABC is gone.
  EXPECT_EQ(Attr(1, 1), 0x4E);
  EXPECT_EQ(Row(2, 1, 3), "   ");
  EXPECT_EQ(Attr(3, 2), 0x4E);
}

struct WindowCase {
  int X1, Y1, X2, Y2;
  bool Taken;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the same
// namespace as the case type.
void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.X1 << "," << c.Y1 << " to " << c.X2 << "," << c.Y2; }

class SetWindowTest : public ConsoleTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(SetWindowTest, TakesOnlyCornersOnTheScreenInOrder) {
  const WindowCase& c = GetParam();
  // A known window and a cursor away from its corner come first, so a refused call shows as
  // nothing changed, while an accepted one has to send the cursor back to 1, 1.
  SetWindow(con, 5, 5, 20, 10);
  MoveCursor(con, 3, 4);
  SetWindow(con, c.X1, c.Y1, c.X2, c.Y2);
  if (c.Taken) {
    EXPECT_EQ(con.WinX1, c.X1);
    EXPECT_EQ(con.WinY1, c.Y1);
    EXPECT_EQ(con.WinX2, c.X2);
    EXPECT_EQ(WindowBottom(con), c.Y2);
    EXPECT_EQ(CursorColumn(con), 1);
    EXPECT_EQ(CursorRow(con), 1);
  } else {
    EXPECT_EQ(con.WinX1, 5);
    EXPECT_EQ(con.WinY1, 5);
    EXPECT_EQ(con.WinX2, 20);
    EXPECT_EQ(WindowBottom(con), 10);
    EXPECT_EQ(CursorColumn(con), 3);
    EXPECT_EQ(CursorRow(con), 4);
  }
}

// A window of a single cell is accepted. Each refused case breaks one rule: a corner at 0, column
// 81, row 26, or a right or bottom edge before the left or top one.
INSTANTIATE_TEST_SUITE_P(Corners, SetWindowTest,
                         ::testing::Values(WindowCase{1, 1, 80, 25, true}, WindowCase{7, 9, 7, 9, true},
                                           WindowCase{0, 1, 10, 10, false}, WindowCase{1, 0, 10, 10, false},
                                           WindowCase{1, 1, 81, 10, false}, WindowCase{1, 1, 10, 26, false},
                                           WindowCase{10, 1, 9, 10, false}, WindowCase{1, 10, 10, 9, false}),
                         ByName());

struct MoveCase {
  int Col, Row;
  bool Taken;
};

void PrintTo(const MoveCase& c, std::ostream* os) { *os << "column " << c.Col << " row " << c.Row; }

class MoveCursorTest : public ConsoleTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(MoveCursorTest, IgnoresPlacesOutsideTheWindow) {
  const MoveCase& c = GetParam();
  SetWindow(con, 10, 5, 20, 8);  // 11 x 4
  // Starts from 2, 2 so that an ignored move can be told from one that falls back to the window's
  // first cell.
  MoveCursor(con, 2, 2);
  MoveCursor(con, c.Col, c.Row);
  EXPECT_EQ(CursorColumn(con), c.Taken ? c.Col : 2);
  EXPECT_EQ(CursorRow(con), c.Taken ? c.Row : 2);
}

// The limits are those of the window, not the screen: columns 10 to 20 make 11, rows 5 to 8 make
// 4, so 11, 4 is the last place taken and column 12 or row 5 is ignored.
INSTANTIATE_TEST_SUITE_P(Places, MoveCursorTest,
                         ::testing::Values(MoveCase{1, 1, true}, MoveCase{11, 4, true}, MoveCase{0, 1, false},
                                           MoveCase{12, 1, false}, MoveCase{1, 0, false}, MoveCase{1, 5, false},
                                           MoveCase{-1, -1, false}),
                         ByName());

TEST_F(ConsoleTest, ClearingKeepsToTheWindowAndUsesTheCurrentColours) {
  Fill('.');
  SetWindow(con, 3, 2, 6, 3);
  SetBackground(con, 2);
  // Window place 2, 2 is screen column 4, row 3. Clearing to the line's end blanks columns 4 to 6,
  // keeping the dot at column 3 inside the window and those at 7 and 8 outside it.
  MoveCursor(con, 2, 2);
  ClearToLineEnd(con);
  EXPECT_EQ(Row(3, 1, 8), "...   ..");
  EXPECT_EQ(Attr(4, 3), 0x27);
  EXPECT_EQ(CursorColumn(con), 2);
  EXPECT_EQ(CursorRow(con), 2);
  ClearWindow(con);
  EXPECT_EQ(Row(1, 1, 8), "........");
  EXPECT_EQ(Row(2, 1, 8), "..    ..");
  EXPECT_EQ(Row(3, 1, 8), "..    ..");
  EXPECT_EQ(Row(4, 1, 8), "........");
  EXPECT_EQ(CursorColumn(con), 1);
  EXPECT_EQ(CursorRow(con), 1);
}

struct ColourCase {
  uint8_t Start;
  bool Foreground;
  uint8_t Colour;
  uint8_t Attr;
};

// The bytes are widened to int because a stream would print uint8_t as a character. The number
// base and letter case are set back at the end, so later output on the same stream is unaffected.
void PrintTo(const ColourCase& c, std::ostream* os) {
  *os << (c.Foreground ? "foreground " : "background ") << int{c.Colour} << " over 0x" << std::hex << std::uppercase
      << int{c.Start} << std::dec << std::nouppercase;
}

class ColourTest : public ConsoleTest, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(ColourTest, SetsItsBitsOnly) {
  const ColourCase& c = GetParam();
  con.TextAttr = c.Start;
  if (c.Foreground)
    SetForeground(con, c.Colour);
  else
    SetBackground(con, c.Colour);
  EXPECT_EQ(con.TextAttr, c.Attr);
}

// A foreground replaces the low four bits and the blink bit 0x80: 30 over 0x17 is 14 with
// blinking, 0x9E, and 3 over 0x9E drops the blinking to give 0x13. A background keeps its low
// three bits and leaves blinking alone: 12 over 0x1E gives 0x4E, and 7 over 0x9E gives 0xFE.
INSTANTIATE_TEST_SUITE_P(Colours, ColourTest,
                         ::testing::Values(ColourCase{0x17, true, 4, 0x14}, ColourCase{0x17, true, 15, 0x1F},
                                           ColourCase{0x17, true, 16, 0x90},  // from 16: mod 16, blinking
                                           ColourCase{0x17, true, 30, 0x9E}, ColourCase{0x9E, true, 3, 0x13},
                                           ColourCase{0x9E, false, 7, 0xFE}, ColourCase{0x1E, false, 12, 0x4E},
                                           ColourCase{0x7E, false, 0, 0x0E}),
                         ByName());

TEST_F(ConsoleTest, PutStringAtWritesConsecutiveCellsAndLeavesWindowAndCursor) {
  SetWindow(con, 10, 10, 20, 12);
  MoveCursor(con, 3, 2);
  const uint8_t attr = con.TextAttr;
  // Columns 75 to 80 hold six characters, so G and H run on to row 2 although the window lies
  // elsewhere. Foreground 14 and background 1 are passed in and con.TextAttr is not touched.
  PutStringAt(con, 75, 1, 14, 1, "ABCDEFGH");
  EXPECT_EQ(Row(1, 75, 80), "ABCDEF");
  EXPECT_EQ(Row(2, 1, 3), "GH ");  // on into the next row
  EXPECT_EQ(Attr(75, 1), 0x1E);
  EXPECT_EQ(Attr(2, 2), 0x1E);
  EXPECT_EQ(Attr(3, 2), 0x07);
  EXPECT_EQ(con.WinX1, 10);
  EXPECT_EQ(WindowBottom(con), 12);
  EXPECT_EQ(CursorColumn(con), 3);
  EXPECT_EQ(CursorRow(con), 2);
  EXPECT_EQ(con.TextAttr, attr);
  // The string has 82 characters; the cut at 80 leaves row 5 full and nothing on row 6.
  PutStringAt(con, 1, 5, 7, 0, std::string(81, 'x') + "y");
  EXPECT_EQ(Row(5), std::string(80, 'x'));
  EXPECT_EQ(Row(6, 1, 1), " ");  // cut to 80
}

TEST_F(ConsoleTest, PutStringAtReachesTheUnseenRowsButNotPastTheMemory) {
  PutStringAt(con, 1, 26, 7, 0, "hidden");
  EXPECT_EQ(con.Mem[CellOffset(1, 26)], 'h');
  // Only two cells remain from column 79 of row 50, the last in memory: a and b fit, and the rest
  // is dropped instead of being written past the end.
  PutStringAt(con, 79, 50, 7, 0, "abcdef");
  EXPECT_EQ(con.Mem[ScreenBytes - 2], 'b');
}

TEST_F(ConsoleTest, SavedCellsComeBackRowByRow) {
  PutStringAt(con, 10, 3, 1, 2, "abcd");
  PutStringAt(con, 10, 4, 3, 4, "efgh");
  CellBuffer buf;
  SaveCells(con, 11, 3, 12, 4, buf);
  // Two columns by two rows at 2 bytes a cell make 8 bytes. The rows are packed without gaps, so
  // the second one starts at byte 4.
  ASSERT_EQ(buf.Bytes.size(), 8u);
  EXPECT_EQ(buf.Bytes[0], 'b');
  EXPECT_EQ(buf.Bytes[1], 0x21);
  EXPECT_EQ(buf.Bytes[4], 'f');
  PutStringAt(con, 1, 3, 7, 0, std::string(80, '#'));
  PutStringAt(con, 1, 4, 7, 0, std::string(80, '#'));
  RestoreCells(con, 11, 3, 12, 4, buf);
  EXPECT_EQ(Row(3, 10, 13), "#bc#");
  EXPECT_EQ(Row(4, 10, 13), "#fg#");
  EXPECT_EQ(Attr(12, 4), 0x43);
  // The same cells, put back elsewhere.
  RestoreCells(con, 1, 1, 2, 2, buf);
  EXPECT_EQ(Row(1, 1, 2), "bc");
  EXPECT_EQ(Row(2, 1, 2), "fg");
}

TEST_F(ConsoleTest, ShowUntilKeyGivesTheKeyAndPutsTheCellsBack) {
  Fill('.');
  // The key must be queued before the call, which reads one before it returns. F10's scan code 68
  // comes back as 128 + 68 = 196.
  PushScan(p, ScanF10);
  EXPECT_EQ(ShowUntilKey(con, 20, 25, 15, 4, "Press a key"), 196);
  // The 11 characters cover columns 20 to 30; one column more on each side is checked as well.
  EXPECT_EQ(Row(25, 19, 31), std::string(13, '.'));
  EXPECT_EQ(Attr(20, 25), 0x07);
}

TEST_F(ConsoleTest, ShowUntilKeyPutsBackTextRunningPastTheRow) {
  Fill('.');
  PushChars(p, "x");
  // Five characters fit in columns 76 to 80 and three go on to row 4, so the cells to put back
  // span two rows.
  EXPECT_EQ(ShowUntilKey(con, 76, 3, 15, 4, "12345678"), 'x');
  EXPECT_EQ(Row(3, 70, 80), std::string(11, '.'));
  EXPECT_EQ(Row(4, 1, 6), "......");
  EXPECT_EQ(Attr(2, 4), 0x07);
}

struct ShapeCase {
  bool Mono, Block;
  uint8_t Start, End;
};

void PrintTo(const ShapeCase& c, std::ostream* os) {
  *os << (c.Mono ? "mono " : "colour ") << (c.Block ? "block" : "underline");
}

class CursorShapeTest : public ConsoleTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(CursorShapeTest, FollowsTheDisplayKind) {
  const ShapeCase& c = GetParam();
  // Set straight on the console after SetUp, so the shape call has to look at the display kind
  // when it is made. The last scan line is 7 in colour and 13 in mono.
  con.Mono = c.Mono;
  if (c.Block)
    BlockCursor(con);
  else
    UnderlineCursor(con);
  EXPECT_EQ(con.CursorStart, c.Start);
  EXPECT_EQ(con.CursorEnd, c.End);
}

INSTANTIATE_TEST_SUITE_P(Shapes, CursorShapeTest,
                         ::testing::Values(ShapeCase{false, true, 0, 7}, ShapeCase{false, false, 6, 7},
                                           ShapeCase{true, true, 0, 13}, ShapeCase{true, false, 12, 13}),
                         ByName());

struct ScanCase {
  uint8_t Scan;
  int Code;
};

void PrintTo(const ScanCase& c, std::ostream* os) { *os << "scan " << int{c.Scan}; }

// Needs no console fixture, because the mapping depends on the scan code alone.
class ScanCodeTest : public ::testing::TestWithParam<ScanCase> {};

// Listed scan codes up to 127 give 128 plus the scan, such as 15 to 143; those from 128 to 140
// give the scan plus 6. The two ranges can meet: 18 and 140 both give 146. Anything else gives -1.
TEST_P(ScanCodeTest, MapsTheListedRangesAndSkipsTheRest) {
  EXPECT_EQ(KeyCodeForScan(GetParam().Scan), GetParam().Code) << "scan " << int(GetParam().Scan);
}

// Each range at its edges and just outside them.
INSTANTIATE_TEST_SUITE_P(Ranges, ScanCodeTest,
                         ::testing::Values(ScanCase{1, -1}, ScanCase{14, -1}, ScanCase{15, 143}, ScanCase{18, 146},
                                           ScanCase{25, 153}, ScanCase{26, -1}, ScanCase{29, -1}, ScanCase{30, 158},
                                           ScanCase{32, 160}, ScanCase{38, 166}, ScanCase{39, -1}, ScanCase{43, -1},
                                           ScanCase{44, 172}, ScanCase{50, 178}, ScanCase{51, -1}, ScanCase{58, -1},
                                           ScanCase{59, 187}, ScanCase{68, 196}, ScanCase{69, -1}, ScanCase{70, -1},
                                           ScanCase{71, 199}, ScanCase{73, 201}, ScanCase{74, -1}, ScanCase{75, 203},
                                           ScanCase{76, -1}, ScanCase{77, 205}, ScanCase{78, -1}, ScanCase{79, 207},
                                           ScanCase{83, 211}, ScanCase{115, 243}, ScanCase{116, 244},
                                           ScanCase{127, 255}, ScanCase{128, 134}, ScanCase{133, 139},
                                           ScanCase{140, 146}, ScanCase{141, -1}, ScanCase{255, -1}),
                         ByName());

TEST_F(ConsoleTest, ReadKeyCodeGivesCharactersScansAndMouseCodes) {
  PushChars(p, "a\r");
  PushScan(p, 1);  // Esc's scan code alone: skipped
  PushScan(p, ScanShiftTab);
  PushKey(p, 27);
  PushMouse(p, MouseLeftButton);
  PushScan(p, ScanCtrlRight);
  const std::vector<int> want = {'a', 13, 143, 27, 133, 244};
  for (int code : want) EXPECT_EQ(ReadKeyCode(con), code);
  // An empty queue throws instead of waiting, which also proves that nothing was left over from
  // the keys above.
  EXPECT_THROW(ReadKeyCode(con), KeysExhausted);
}

// The wheel and the terminal's resizes reach only a console that asks for
// them: the form and the questions never see them.
TEST_F(ConsoleTest, TheWheelIsPassedOverUnlessAskedFor) {
  // Both passes share one console and queue. Each pass reads everything it pushed, so the second
  // starts with an empty queue.
  for (const bool asked : {false, true}) {
    SCOPED_TRACE(asked);
    con.ViewKeys = asked;
    PushMouse(p, MouseWheelDown);
    PushMouse(p, TerminalResized);
    PushMouse(p, MouseWheelUp);
    PushChars(p, "a");
    if (asked) {
      EXPECT_EQ(ReadKeyCode(con), MouseWheelDown);
      EXPECT_EQ(ReadKeyCode(con), TerminalResized);
      EXPECT_EQ(ReadKeyCode(con), MouseWheelUp);
    }
    // Without asking, this is the first read of the pass: it gives 'a' only if all three events
    // before it were dropped.
    EXPECT_EQ(ReadKeyCode(con), 'a');
  }
}

// A typed character above 126 is no command: it never reads as the mouse
// code or extended key of its number, though ReadRawKey gives it as it is.
TEST_F(ConsoleTest, TypedCharactersAbove126HaveACodeOfTheirOwn) {
  const uint8_t typed[] = {127,         MouseUp, MouseDown, MouseLeft, MouseRightButton,
                           KeyShiftTab, KeyAltE, KeyAltD,   KeyF10,    255};
  for (uint8_t ch : typed) {
    SCOPED_TRACE(int(ch));
    // Each character is queued twice because a read consumes it: once for the code and once for
    // the raw value.
    PushKey(p, ch);
    EXPECT_EQ(ReadKeyCode(con), KeyHighCharacter);
    PushKey(p, ch);
    EXPECT_EQ(ReadRawKey(con), ch);
  }
  // The counterpart of the loop: '~', 126, is still given as itself, and a real mouse event or
  // scan code keeps the number that a typed character may not take.
  PushKey(p, LastPlainCharacter);
  PushMouse(p, MouseDown);
  PushScan(p, ScanAltE);
  EXPECT_EQ(ReadKeyCode(con), '~');
  EXPECT_EQ(ReadKeyCode(con), MouseDown);
  EXPECT_EQ(ReadKeyCode(con), KeyAltE);
}

TEST_F(ConsoleTest, ReadRawKeyGivesZeroThenTheScanAndPassesOverTheMouse) {
  PushMouse(p, MouseUp);
  PushScan(p, ScanLeft);
  PushMouse(p, MouseRightButton);
  PushChars(p, "z");
  // An extended key takes two raw reads, 0 and then its scan code, so a caller that gets 0 must
  // read again. The mouse events queued before and after the key yield no value.
  EXPECT_EQ(ReadRawKey(con), 0);
  EXPECT_TRUE(KeyWaiting(con));  // the scan code is waiting, as on the PC
  EXPECT_EQ(ReadRawKey(con), 75);
  EXPECT_EQ(ReadRawKey(con), 'z');
}

TEST_F(ConsoleTest, KeyWaitingLeavesTheKeyQueued) {
  EXPECT_FALSE(KeyWaiting(con));
  PushScan(p, ScanF1);
  EXPECT_TRUE(KeyWaiting(con));
  // Asked twice on purpose: a check that consumed the key would fail here or at the read below.
  EXPECT_TRUE(KeyWaiting(con));
  EXPECT_EQ(ReadKeyCode(con), 187);
  EXPECT_FALSE(KeyWaiting(con));
}

TEST_F(ConsoleTest, WaitMsShowsTheScreenThenWaits) {
  // Compared with a count taken here, so any showing during set-up does not matter.
  const int before = p.Presents;
  WaitMs(con, 250);
  EXPECT_EQ(p.Presents, before + 1);
  EXPECT_EQ(p.Waited, 250u);
  EXPECT_EQ(p.Clock, 250u);
}

// Drawing never shows the screen, however long since it was last shown: a
// frame half drawn must not reach the terminal. Where a step ends, and at a
// poll for keys, it is shown at most every 33 ms.
TEST_F(ConsoleTest, DrawingShowsNothingAndStepsShowAtMostEvery33Ms) {
  const int before = p.Presents;
  // Makes a showing long overdue, so any drawing call that showed the screen by itself would be
  // caught by the unchanged count.
  p.Clock += 1000;
  WriteText(con, "a");
  PutStringAt(con, 1, 2, 7, 0, "b");
  ClearToLineEnd(con);
  CellBuffer cells;
  SaveCells(con, 1, 1, 2, 2, cells);
  RestoreCells(con, 1, 1, 2, 2, cells);
  ClearWindow(con);
  EXPECT_EQ(p.Presents, before);
  PresentIfDue(con);
  EXPECT_EQ(p.Presents, before + 1);
  // 32 ms after the last showing neither the step nor the poll may show; one more millisecond
  // makes exactly 33, which is enough.
  p.Clock += 32;
  PresentIfDue(con);
  EXPECT_FALSE(KeyWaiting(con));
  EXPECT_EQ(p.Presents, before + 1);
  p.Clock += 1;
  EXPECT_FALSE(KeyWaiting(con));
  EXPECT_EQ(p.Presents, before + 2);
  // Counted from the showing made by KeyWaiting, since a poll and a step share the same timer.
  p.Clock += 33;
  PresentIfDue(con);
  EXPECT_EQ(p.Presents, before + 3);
}

TEST_F(ConsoleTest, TonesUpTo18HertzAreSilent) {
  ToneOn(con, 440);
  // The limit itself is silent: 18 is recorded as 0 hertz, just like ToneOff, while 19 passes
  // through unchanged.
  ToneOn(con, 18);
  ToneOn(con, 19);
  ToneOff(con);
  ASSERT_EQ(p.Tones.size(), 4u);
  EXPECT_EQ(p.Tones[0].Hertz, 440);
  EXPECT_EQ(p.Tones[1].Hertz, 0);
  EXPECT_EQ(p.Tones[2].Hertz, 19);
  EXPECT_EQ(p.Tones[3].Hertz, 0);
}

struct LinesCase {
  bool Mono;
  uint8_t Start, End;
  CursorShape Shape;
};

void PrintTo(const LinesCase& c, std::ostream* os) {
  *os << (c.Mono ? "mono " : "colour ") << int{c.Start} << "-" << int{c.End};
}

class CursorLinesTest : public ConsoleTest, public ::testing::WithParamInterface<LinesCase> {};

TEST_P(CursorLinesTest, ShapeFollowsTheScanLines) {
  const LinesCase& c = GetParam();
  con.Mono = c.Mono;
  // Sets the lines directly instead of through BlockCursor or UnderlineCursor, so pairs those two
  // never produce can be tried.
  SetCursorLines(con, c.Start, c.End);
  EXPECT_EQ(ShapeOfCursor(con), c.Shape) << int(c.Start) << "-" << int(c.End);
}

// A start line with 32 added hides the cursor whatever its low bits are, as both 32 and 32 + 6
// show, and so does a start after the end, as in 7 to 6.
INSTANTIATE_TEST_SUITE_P(
    Lines, CursorLinesTest,
    ::testing::Values(LinesCase{false, 6, 7, CursorShape::Underline}, LinesCase{false, 0, 7, CursorShape::Block},
                      LinesCase{true, 12, 13, CursorShape::Underline}, LinesCase{true, 0, 13, CursorShape::Block},
                      LinesCase{true, 6, 7, CursorShape::Underline},  // a colour underline on a mono cell
                      LinesCase{false, 32, 7, CursorShape::Hidden}, LinesCase{false, 32 + 6, 7, CursorShape::Hidden},
                      LinesCase{false, 7, 6, CursorShape::Hidden}),
    ByName());

}  // namespace
