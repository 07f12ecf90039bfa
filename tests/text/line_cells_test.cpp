// A line read into cells: code page 437 bytes, or UTF-8 by the whole line;
// tabs, control characters, wide characters and marks; and the count of the
// cells without them.
#include "text/line_cells.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/case_name.h"
#include "text/cell_width.h"
#include "text/code_page.h"

namespace {

// Checks how a line of bytes becomes screen cells, driven by a table whose rows each pair a line
// and its character set with the cells and marks expected. One parameterised test passes every row
// through ReadLineCells, then asks LineCellCount for the same line's count and holds it to the
// number of expected cells. A separate loop checks the width of the code page glyphs one by one.
struct CellsCase {
  const char* Name;
  Charset Set;
  // A std::string, not a char pointer, so that a line can hold a zero byte: the control byte row
  // gives its length, 5, to keep the b after the zero.
  std::string Line;
  std::u32string Cells;
  // Zero-based cell column and mark, in the order expected; rows without marks leave it out.
  std::vector<std::pair<uint32_t, char32_t>> Marks = {};
};

constexpr char32_t T = WideTail;
constexpr Charset Cp437 = Charset::Cp437, Utf8 = Charset::Utf8;

// Some literals are split because a \x escape takes in every hex digit after it: "\x81a" would be
// one escape. Expected tabs are spaces: after a wide character the tab stands at column 2, so six
// spaces reach column 8.
const CellsCase CellsCases[] = {
    {"empty", Utf8, "", U""},
    {"ASCII as it is", Utf8, "ab c", U"ab c"},
    {"UTF-8 as its characters", Utf8, "caf\xC3\xA9 \xE2\x94\x80", U"caf\u00e9 \u2500"},
    {"code page 437 bytes are their glyphs", Cp437, "na\xC3\xAFve \xB0", U"na\u251c\u00bbve \u2591"},
    {"a UTF-8 line that is not UTF-8 is code page 437 throughout", Utf8, "\xC3\xA9 caf\x82 \xB0",
     U"\u251c\u2310 caf\u00e9 \u2591"},
    {"a byte that begins no character makes the line code page 437", Utf8, "a\xFF\xE2\x94", U"a\u00a0\u0393\u00f6"},
    {"a tab to the next multiple of 8", Cp437, "a\tb\t\tc", U"a       b               c"},
    {"a tab at column 7 goes to 8", Cp437, "1234567\tx", U"1234567 x"},
    {"a tab at column 8 goes to 16", Utf8, "12345678\tx", U"12345678        x"},
    {"a tab counts cells, not bytes", Utf8, "\xC3\xA9\xC3\xA9\t|", U"\u00e9\u00e9      |"},
    {"a tab after a wide character counts its two cells", Utf8, "\xE6\x97\xA5\tx",
     std::u32string(U"\u65e5") + T + U"      x"},
    {"control bytes kept, to be drawn as the view draws them", Utf8, std::string("a\x01\x7F\0b", 5),
     std::u32string(U"a\x01\x7f") + char32_t{0} + U"b"},
    {"code page 437 control bytes kept too", Cp437, "\x01\x7F", U"\x01\x7f"},
    {"a C1 control keeps its cell", Utf8, "a\xC2\x85z", U"a\u0085z"},
    {"wide characters take two cells", Utf8, "\xE6\x97\xA5\xE6\x9C\xAC!",
     std::u32string(U"\u65e5") + T + U"\u672c" + T + U"!"},
    {"an emoji takes two", Utf8, "\xF0\x9F\x98\x80", std::u32string(U"\U0001F600") + T},
    {"an accent is a mark on its character", Utf8, "e\xCC\x81t\xC3\xA9", U"et\u00e9", {{0, U'\u0301'}}},
    {"two marks on one character, in order", Utf8, "xe\xCC\xA3\xCC\x82", U"xe", {{1, U'\u0323'}, {1, U'\u0302'}}},
    {"an accent on a wide character marks its first cell",
     Utf8,
     "\xE6\x97\xA5\xCC\x88",
     std::u32string(U"\u65e5") + T,
     {{0, U'\u0308'}}},
    {"an accent with no character before it is left out", Utf8,
     "\xCC\x81"
     "a",
     U"a"},
    {"a zero-width space is a mark",
     Utf8,
     "a\xE2\x80\x8B"
     "b",
     U"ab",
     {{0, U'\u200b'}}},
    {"a conjoining Hangul vowel and final on their initial",
     Utf8,
     "\xE1\x84\x80\xE1\x85\xA1\xE1\x86\xA8",
     std::u32string(U"\u1100") + T,
     {{0, U'\u1161'}, {0, U'\u11a8'}}},
    {"code page 437 bytes that look like UTF-8 stay bytes", Cp437, "\xC3\xA9", U"\u251c\u2310"},
};

class LineCellsTable : public testing::TestWithParam<CellsCase> {};

TEST_P(LineCellsTable, AreTheCharactersInTheirColumns) {
  const CellsCase& c = GetParam();
  // Both outputs start filled, so a reading that appended to them, or left them alone for an empty
  // line, would fail.
  std::u32string cells = U"left over";
  std::vector<CellMark> marks = {{3, U'x'}};
  ReadLineCells(c.Line, c.Set, cells, marks);
  EXPECT_TRUE(cells == c.Cells);
  std::vector<std::pair<uint32_t, char32_t>> got;
  for (const CellMark& m : marks) got.emplace_back(m.Column, m.Ch);
  EXPECT_EQ(got, c.Marks);
  // Cells, not bytes or characters: "e\xCC\x81t\xC3\xA9" is six bytes but counts 3, and a wide
  // character counts 2 with its tail.
  EXPECT_EQ(LineCellCount(c.Line, c.Set), c.Cells.size());
}

INSTANTIATE_TEST_SUITE_P(Table, LineCellsTable, testing::ValuesIn(CellsCases), ByName());

// The count of a code page 437 line without tabs is its length: every glyph
// takes one cell.
TEST(LineCells, EveryCodePageGlyphTakesOneCell) {
  // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
  for (int b = 1; b < 256; ++b) EXPECT_EQ(CellWidth(GlyphOf(static_cast<uint8_t>(b))), 1u) << "byte " << b;
}

}  // namespace
