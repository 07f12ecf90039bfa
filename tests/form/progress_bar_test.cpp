/*
 * Draws the progress bar on a headless console and compares the screen's bottom two rows with a
 * table of line counts. Each case runs through both tests: one draws caption and bar in a single
 * call, the other starts at zero and then advances, and both must end with the same row 25.
 */
#include "form/progress_bar.h"

#include <gtest/gtest.h>

#include <string>

#include "console/headless.h"
#include "support/case_name.h"
#include "support/screen.h"

namespace {

std::string Rep(size_t n, char c = ' ') { return std::string(n, c); }
// Text longer than 60 would wrap the unsigned count, and the string constructor would throw.
std::string Left60(const std::string& t) { return t + Rep(60 - t.size()); }

// --- The progress bar ----------------------------------------------------------

struct BarCase {
  uint32_t Total;
  uint32_t Done;
  // Cells the whole bar takes: Total up to 78, then 78, so 79 lines are the first to be scaled.
  int Width;
  int Filled;
};

const BarCase BarCases[] = {
    {10, 0, 10, 0},         {10, 1, 10, 1},          {10, 10, 10, 10},  {78, 77, 78, 77},
    {79, 1, 78, 1},         {200, 100, 78, 39},      {200, 50, 78, 20},  // 19.5 rounds up
    {200, 150, 78, 59},  // 58.5 exactly, though a binary scale of 200/78 makes it 58.4999...
    {260, 4, 78, 1},     // 1.2
    {200, 200, 78, 78},     {100000, 50000, 78, 39},  // counts past 16 bits
    {70000, 70000, 78, 78}, {10, 12, 10, 10},         // more lines than counted: the bar stops at its end
    {0, 0, 0, 0},
};

void PrintTo(const BarCase& c, std::ostream* os) { *os << c.Done << " of " << c.Total; }

class ProgressBar : public testing::TestWithParam<BarCase> {};

TEST_P(ProgressBar, DrawsCaptionBackgroundAndFilledCells) {
  const BarCase& c = GetParam();
  HeadlessPlatform platform;
  Console con;
  InitConsole(con, &platform);
  // A small window and another colour beforehand show that the drawing depends on neither: the
  // rows below are still full width in their own colours.
  SetWindow(con, 10, 5, 30, 8);
  SetForeground(con, 1);

  ShowProgress(con, c.Done, c.Total, "We be jammin...", true);

  EXPECT_EQ(RowText(con, 24), Left60("We be jammin...") + Rep(20));
  EXPECT_EQ(RowAttrs(con, 24), Rep(80, '\x0F'));
  EXPECT_EQ(RowText(con, 25), Rep(c.Filled, '\xDB') + Rep(c.Width - c.Filled, '\xB0') + Rep(80 - c.Width));
  EXPECT_EQ(RowAttrs(con, 25).substr(0, c.Filled), Rep(c.Filled, '\x0E'));
  EXPECT_EQ(RowAttrs(con, 25).substr(c.Filled, c.Width - c.Filled), Rep(c.Width - c.Filled, '\x0C'));
  EXPECT_EQ(con.CursorStart, 32);
  EXPECT_EQ(WindowBottom(con), 25);
  EXPECT_EQ(con.WinX1, 1);
}

TEST_P(ProgressBar, LaterCallsRedrawOnlyTheFilledPart) {
  const BarCase& c = GetParam();
  HeadlessPlatform platform;
  Console con;
  InitConsole(con, &platform);
  ShowProgress(con, 0, c.Total, "We be jammin...", true);
  const std::string caption = RowText(con, 24);
  // The empty caption must not wipe the one the first call drew.
  ShowProgress(con, c.Done, c.Total, "", false);
  EXPECT_EQ(RowText(con, 24), caption);
  EXPECT_EQ(RowText(con, 25), Rep(c.Filled, '\xDB') + Rep(c.Width - c.Filled, '\xB0') + Rep(80 - c.Width));
  EXPECT_EQ(ProgressCells(c.Done, c.Total), c.Filled);
}

INSTANTIATE_TEST_SUITE_P(Table, ProgressBar, testing::ValuesIn(BarCases), ByName());

}  // namespace
