/*
 * Draws frames and filled areas, mostly over a screen of dots, and compares characters and
 * attributes row by row, so that a cell drawn too far or left out shows up. FramedWindow and
 * FillArea take top row, left column, bottom row and right column, while DoubleBox takes column
 * before row. Checks on the window, the cursor and TextAttr tell what a call leaves behind for the
 * next one.
 */
#include "dialogs/frames.h"

#include <gtest/gtest.h>

#include "dialogs/colour_scheme.h"
#include "support/case_name.h"
#include "support/dialogs_fixture.h"
#include "support/screen.h"

namespace {

using Frames = DialogsTest;

// The codes used here go up to 223, beyond a signed char, hence the cast. A negative n would turn
// into a huge unsigned length.
std::string Rep(int n, uint8_t ch) { return std::string(n, static_cast<char>(ch)); }
std::string Dots(int n) { return std::string(n, '.'); }

struct DisplayCase {
  const char* Name;
  bool Mono;
};

class FramedWindowCells : public DialogsTest, public testing::WithParamInterface<DisplayCase> {};

TEST_P(FramedWindowCells, DoubleFrameWithShadowBelowAndLeftThenInnerWindow) {
  Start(GetParam().Mono);
  // The low four bits of an attribute are the foreground and the bits above them the background:
  // 30 is 1 * 16 + 14, and 112 is 7 * 16 + 0.
  const char fa = static_cast<char>(GetParam().Mono ? 112 : 30);
  const char dot = 0x47;
  PaintDots();
  FramedWindow(d, 10, 28, 12, 52, 2);

  EXPECT_EQ(RowText(con, 9), Dots(80));
  EXPECT_EQ(RowText(con, 10), Dots(27) + Rep(1, 201) + Rep(23, 205) + Rep(1, 187) + Dots(28));
  EXPECT_EQ(RowText(con, 11), Dots(26) + " " + Rep(1, 186) + Rep(23, ' ') + Rep(1, 186) + Dots(28));
  EXPECT_EQ(RowText(con, 12), Dots(26) + " " + Rep(1, 200) + Rep(23, 205) + Rep(1, 188) + Dots(28));
  // The shadow is the frame's shape moved one row down and one column left: the frame covers
  // columns 28 to 52, the shadow 27 to 51, which leaves 26 dots before it and 29 after.
  EXPECT_EQ(RowText(con, 13), Dots(26) + Rep(25, ' ') + Dots(29));
  EXPECT_EQ(RowText(con, 14), Dots(80));

  EXPECT_EQ(RowAttrs(con, 10), std::string(27, dot) + std::string(25, fa) + std::string(28, dot));
  for (int row : {11, 12})
    EXPECT_EQ(RowAttrs(con, row), std::string(26, dot) + '\0' + std::string(25, fa) + std::string(28, dot))
        << "row " << row;
  EXPECT_EQ(RowAttrs(con, 13), std::string(26, dot) + std::string(25, '\0') + std::string(29, dot));

  // The window left current is the inside of the frame, one cell in from each edge, so text
  // written next starts at its own column 1 and row 1 and cannot touch the border.
  EXPECT_EQ(WindowOf(con), (Win{29, 11, 51, 11}));
  EXPECT_EQ(CursorColumn(con), 1);
  EXPECT_EQ(CursorRow(con), 1);
  EXPECT_EQ(con.TextAttr, static_cast<uint8_t>(fa));
}

INSTANTIATE_TEST_SUITE_P(Frames, FramedWindowCells,
                         testing::Values(DisplayCase{"Colour", false}, DisplayCase{"Mono", true}), ByName());

struct StyleCase {
  const char* Name;
  int earlierStyle;  // -1: no earlier frame
  uint8_t style;
  FrameChars expect;
};

class FrameStyles : public DialogsTest, public testing::WithParamInterface<StyleCase> {};

TEST_P(FrameStyles, CharactersOfEachEdge) {
  const StyleCase& c = GetParam();
  // An unknown style draws with the characters of the frame before it, so that case needs a first
  // frame. FramedWindow leaves its inner window current, and the full screen is set again before
  // the second call.
  if (c.earlierStyle >= 0) {
    FramedWindow(d, 15, 20, 18, 30, static_cast<uint8_t>(c.earlierStyle));
    SetWindow(con, 1, 1, 80, 25);
  }
  FramedWindow(d, 3, 3, 6, 10, c.style);
  const std::string top = RowText(con, 3), mid = RowText(con, 4), bottom = RowText(con, 6);
  const FrameChars& e = c.expect;
  EXPECT_EQ(top.substr(2, 8), Rep(1, e.TopLeft) + Rep(6, e.TopLine) + Rep(1, e.TopRight));
  EXPECT_EQ(mid.substr(2, 8), Rep(1, e.Side) + Rep(6, ' ') + Rep(1, e.Side));
  EXPECT_EQ(bottom.substr(2, 8), Rep(1, e.BottomLeft) + Rep(6, e.BottomLine) + Rep(1, e.BottomRight));
}

// The values are the two horizontal lines, the side, then the corners: top left, top right, bottom
// left, bottom right. The last two cases show that the characters are state kept between calls,
// zero until a known style sets them.
INSTANTIATE_TEST_SUITE_P(
    Frames, FrameStyles,
    testing::Values(StyleCase{"Spaces", -1, 0, {32, 32, 32, 32, 32, 32, 32}},
                    StyleCase{"Single", -1, 1, {196, 196, 179, 218, 191, 192, 217}},
                    StyleCase{"Double", -1, 2, {205, 205, 186, 201, 187, 200, 188}},
                    StyleCase{"SolidHalfBlocksTopAndBottom", -1, 3, {223, 220, 219, 219, 219, 219, 219}},
                    StyleCase{"UnknownStyleKeepsTheEarlierOne", 1, 5, {196, 196, 179, 218, 191, 192, 217}},
                    StyleCase{"UnknownStyleFirstDrawsZeros", -1, 5, {0, 0, 0, 0, 0, 0, 0}}),
    ByName());

struct FillRowsCase {
  const char* Name;
  // These count screen rows from 0, unlike the expected ones: 2 to 4 fills screen rows 3 to 5.
  uint8_t first, last;
  int filledFrom, filledTo;  // screen rows from 1; from > to: none
};

class FillRowsTest : public DialogsTest, public testing::WithParamInterface<FillRowsCase> {};

TEST_P(FillRowsTest, WholeRowsStraightIntoMemoryCutAtTheBottomRow) {
  const FillRowsCase& c = GetParam();
  PaintDots();
  // The range 0 to 99 would run over this cell if FillRows did not stop after row 25.
  con.Mem[CellOffset(1, 26)] = 'u';  // first unseen cell
  SetWindow(con, 10, 10, 20, 20);
  MoveCursor(con, 4, 5);
  SetColors(d, 3, 4);

  FillRows(d, c.first, c.last, 176, 12);

  for (int row = 1; row <= 25; ++row) {
    const bool filled = row >= c.filledFrom && row <= c.filledTo;
    EXPECT_EQ(RowText(con, row), filled ? Rep(80, 176) : Dots(80)) << "row " << row;
    EXPECT_EQ(RowAttrs(con, row), std::string(80, filled ? 12 : 0x47)) << "row " << row;
  }
  EXPECT_EQ(con.Mem[CellOffset(1, 26)], 'u');
  EXPECT_EQ(WindowOf(con), (Win{10, 10, 20, 20}));
  EXPECT_EQ(CursorColumn(con), 4);
  EXPECT_EQ(CursorRow(con), 5);
  // Still foreground 3 on background 4: the 12 passed to FillRows goes into the cells and not into
  // the current colours.
  EXPECT_EQ(con.TextAttr, 0x43);
}

INSTANTIATE_TEST_SUITE_P(Frames, FillRowsTest,
                         testing::Values(FillRowsCase{"AllRowsFromAnOversizedRange", 0, 99, 1, 25},
                                         FillRowsCase{"EmptyRange", 3, 2, 1, 0},
                                         FillRowsCase{"BottomRowOnly", 24, 24, 25, 25},
                                         FillRowsCase{"FirstRowBelowTheScreen", 30, 40, 1, 0},
                                         FillRowsCase{"MiddleRows", 2, 4, 3, 5}),
                         ByName());

TEST_F(Frames, DoubleBoxLeavesTheWindowsOuterColumnsAndDoesNotScroll) {
  PaintDots();
  SetWindow(con, 31, 9, 49, 16);  // 19 columns, 8 rows
  SetColors(d, 14, 1);
  // The coordinates are relative to the window: columns 2 and 18 land on screen columns 31 + 2 - 1
  // = 32 and 48, rows 1 and 8 on 9 and 16. The bottom edge lies on the window's last row, where a
  // scroll would push the top edge out of row 9.
  DoubleBox(d, 2, 1, 18, 8);

  EXPECT_EQ(RowText(con, 8), Dots(80));
  EXPECT_EQ(RowText(con, 9), Dots(31) + Rep(1, 201) + Rep(15, 205) + Rep(1, 187) + Dots(32));
  for (int row = 10; row <= 15; ++row)
    EXPECT_EQ(RowText(con, row), Dots(31) + Rep(1, 186) + Dots(15) + Rep(1, 186) + Dots(32)) << "row " << row;
  EXPECT_EQ(RowText(con, 16), Dots(31) + Rep(1, 200) + Rep(15, 205) + Rep(1, 188) + Dots(32));
  EXPECT_EQ(RowText(con, 17), Dots(80));
  EXPECT_EQ(CellAttr(con, 32, 9), 0x1E);
  EXPECT_EQ(CellAttr(con, 48, 16), 0x1E);
  EXPECT_EQ(CellAttr(con, 40, 12), 0x47);  // the inside is not cleared
}

TEST_F(Frames, FillAreaPaintsOverTheCurrentBackgroundAndLeavesTheFullScreen) {
  PaintDots();
  SetWindow(con, 5, 5, 20, 20);
  SetColors(d, 2, 3);
  // The area is placed on the screen and not in the current window: columns 24 to 56 are 33 cells.
  // Colour 13 replaces the foreground alone, so with background 3 the attribute is 0x3D, and it
  // stays current afterwards.
  FillArea(d, 8, 24, 15, 56, 176, 13);

  for (int row = 1; row <= 25; ++row) {
    const bool band = row >= 8 && row <= 15;
    EXPECT_EQ(RowText(con, row), band ? Dots(23) + Rep(33, 176) + Dots(24) : Dots(80)) << "row " << row;
    EXPECT_EQ(RowAttrs(con, row),
              band ? std::string(23, 0x47) + std::string(33, 0x3D) + std::string(24, 0x47) : std::string(80, 0x47))
        << "row " << row;
  }
  EXPECT_EQ(WindowOf(con), (Win{1, 1, 80, 25}));
  EXPECT_EQ(con.TextAttr, 0x3D);
}

}  // namespace
