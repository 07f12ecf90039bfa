// A page line read into a document's cells: UTF-8 or code page 437 by the
// whole line, tabs, wide characters and accents.
#include "paper/page_cells.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/case_name.h"

namespace {

// Each case gives ReadPaperCells a line of bytes and states the cells and marks it must leave in
// the caller's two buffers. One parameterised test runs the whole table, turning the marks into
// pairs of column and character to compare them.
struct CellsCase {
  const char* Name;
  std::string Line;
  std::u32string Cells;
  std::vector<std::pair<uint16_t, char32_t>> Marks;
};

constexpr char32_t T = WideTail;

// In the tab case b lands on column 8, and the two tabs after it lead to 16 and then 24, where c
// stands. Some literals are split after a hex escape, as a following a or b would be read as one
// more hex digit.
const CellsCase CellsCases[] = {
    {"ASCII as it is", "ab c", U"ab c", {}},
    {"UTF-8 as its characters", "caf\xC3\xA9 \xE2\x94\x80", U"caf\u00e9 \u2500", {}},
    {"a line that is not UTF-8 is code page 437 throughout",
     "\xC3\xA9 caf\x82 \xB0",
     U"\u251c\u2310 caf\u00e9 \u2591",
     {}},
    {"a tab to the next multiple of 8", "a\tb\t\tc", U"a       b               c", {}},
    {"a tab after a wide character counts its two cells",
     "\xE6\x97\xA5\tx",
     std::u32string(U"\u65e5") + T + U"      x",
     {}},
    {"control bytes kept, to be drawn blank",
     "a\x01\x7F"
     "b",
     U"a\x01\x7f"
     "b",
     {}},
    {"wide characters take two cells",
     "\xE6\x97\xA5\xE6\x9C\xAC!",
     std::u32string(U"\u65e5") + T + U"\u672c" + T + U"!",
     {}},
    {"an accent is a mark on its character", "e\xCC\x81t\xC3\xA9", U"et\u00e9", {{0, U'\u0301'}}},
    {"an accent on a wide character marks its first cell",
     "\xE6\x97\xA5\xCC\x88",
     std::u32string(U"\u65e5") + T,
     {{0, U'\u0308'}}},
    {"an accent with no character before it is left out",
     "\xCC\x81"
     "a",
     U"a",
     {}},
    {"a zero-width space takes no cell",
     "a\xE2\x80\x8B"
     "b",
     U"ab",
     {}},
};

class PaperCells : public testing::TestWithParam<CellsCase> {};

TEST_P(PaperCells, AreTheCharactersInTheirColumns) {
  const CellsCase& c = GetParam();
  // Both buffers start with old contents, so a reader that only appended to them would fail even
  // the ASCII case.
  std::u32string cells = U"left over";
  std::vector<CellMark> marks = {{3, U'x'}};
  ReadPaperCells(c.Line, cells, marks);
  EXPECT_TRUE(cells == c.Cells);
  std::vector<std::pair<uint16_t, char32_t>> got;
  for (const CellMark& m : marks) got.emplace_back(m.Column, m.Ch);
  EXPECT_EQ(got, c.Marks);
}

INSTANTIATE_TEST_SUITE_P(Table, PaperCells, testing::ValuesIn(CellsCases), ByName());

}  // namespace
