/*
 * Checks how the sheet options are read from text: page selections, measures, margins and grid
 * sizes. Selections and measures run from tables, one test per row, with the row's Name going into
 * the test's name through ByName. Margins and grids are checked in a single test that reuses its
 * output variables from one call to the next. Refused text matters as much as accepted text, down
 * to what a failed read leaves behind.
 */
#include "format/sheet_format.h"

#include <gtest/gtest.h>

#include "support/case_name.h"

namespace {

struct SelectionCase {
  const char* Name;
  const char* Text;
  bool Read;
  std::vector<uint32_t> In, Out;  // places in the selection and not
  // Rows that read leave this empty, so a successful read must report no problem.
  const char* Problem = "";
};

// The 4000000000 under "15-" is past a signed 32-bit int, so an open end has to hold for large
// unsigned places too.
const SelectionCase SelectionCases[] = {
    {"one page", "3", true, {3}, {2, 4}},
    {"a range", "3-7", true, {3, 5, 7}, {2, 8}},
    {"open at the end", "15-", true, {15, 4000000000u}, {14}},
    {"open at the start", "-5", true, {1, 5}, {6}},
    {"a list", "3-7,10,15-", true, {3, 10, 15, 99}, {1, 8, 11, 14}},
    {"out of order", "10,2", true, {2, 10}, {3}},
    {"odd", "odd", true, {1, 2}, {}},
    {"even", "even", true, {1, 2}, {}},
    {"empty", "", false, {}, {}, "a list of pages such as 3-7,10,15-, odd or even"},
    {"a word", "all", false, {}, {}, "a list of pages such as 3-7,10,15-, odd or even"},
    {"an empty item", "3,,5", false, {}, {}, "a list of pages such as 3-7,10,15-, odd or even"},
    {"a dash alone", "-", false, {}, {}, "a list of pages such as 3-7,10,15-, odd or even"},
    {"page zero", "0-3", false, {}, {}, "pages are counted from 1"},
    {"backwards", "7-3", false, {}, {}, "the range 7-3 ends before it starts"},
    {"too many digits", "1234567890", false, {}, {}, "a list of pages such as 3-7,10,15-, odd or even"},
};

class PageSelections : public testing::TestWithParam<SelectionCase> {};

TEST_P(PageSelections, AreReadAsLpReadsPageRanges) {
  const SelectionCase& c = GetParam();
  std::string problem;
  const std::optional<PageSelection> pages = ReadPageSelection(c.Text, problem);
  ASSERT_EQ(pages.has_value(), c.Read) << problem;
  EXPECT_EQ(problem, c.Problem);
  if (!pages) return;
  for (const uint32_t place : c.In) EXPECT_TRUE(pages->Has(place)) << place;
  for (const uint32_t place : c.Out) EXPECT_FALSE(pages->Has(place)) << place;
  // Written out as text and read again, the selection must compare equal, whatever spelling it
  // came from.
  EXPECT_EQ(ReadPageSelection(PageSelectionText(*pages), problem), pages) << PageSelectionText(*pages);
}

INSTANTIATE_TEST_SUITE_P(Table, PageSelections, testing::ValuesIn(SelectionCases), ByName());

struct MeasureCase {
  const char* Name;
  const char* Text;
  bool Read;
  double Value;
};
const MeasureCase MeasureCases[] = {
    {"whole", "12", true, 12},
    {"one decimal", "9.5", true, 9.5},
    {"two decimals", "7.25", true, 7.25},
    {"three decimals", "7.125", false, 0},
    {"below", "0.5", false, 0},
    {"above", "73", false, 0},
    {"a sign", "-3", false, 0},
    {"a point alone", "9.", false, 0},
    {"empty", "", false, 0},
};

class Measures : public testing::TestWithParam<MeasureCase> {};

TEST_P(Measures, AreDigitsWithAtMostTwoDecimalsInTheirRange) {
  const MeasureCase& c = GetParam();
  // -1 lies outside the 1 to 72 asked for, so finding it afterwards shows that a refused read did
  // not store anything.
  double value = -1;
  EXPECT_EQ(ReadMeasure(c.Text, 1, 72, value), c.Read);
  EXPECT_DOUBLE_EQ(value, c.Read ? c.Value : -1);
}

INSTANTIATE_TEST_SUITE_P(Table, Measures, testing::ValuesIn(MeasureCases), ByName());

TEST(SheetOptions, MarginsAreFourAndGridsTwo) {
  double margins[4] = {1, 1, 1, 1};
  EXPECT_TRUE(ReadMargins("20,15.5,10,0", margins));
  EXPECT_EQ(margins[0], 20);
  EXPECT_EQ(margins[1], 15.5);
  EXPECT_EQ(margins[3], 0);
  // One margin too few, one too many, an empty item, a value too large and letters.
  for (const char* wrong : {"20,15,10", "20,15,10,10,10", "20,,10,10", "101,0,0,0", "a,b,c,d"})
    EXPECT_FALSE(ReadMargins(wrong, margins)) << wrong;
  EXPECT_EQ(margins[0], 20);  // left as they were
  uint16_t columns = 0, rows = 0;
  EXPECT_TRUE(ReadGridSize("132x66", columns, rows));
  EXPECT_EQ(columns, 132);
  EXPECT_EQ(rows, 66);
  // "0x66" is refused as a grid of no columns, and "132X66" because the separator is a small x.
  for (const char* wrong : {"132", "132x", "x66", "0x66", "1000x66", "132X66"})
    EXPECT_FALSE(ReadGridSize(wrong, columns, rows)) << wrong;
}

}  // namespace
