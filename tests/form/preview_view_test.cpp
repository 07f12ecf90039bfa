// The preview on a terminal larger than the screen or one that shows any
// character: its cell view of the terminal's size, the whole page where it
// fits, the status row across the width, and a UTF-8 job's characters as
// themselves.
#include <gtest/gtest.h>

#include <string>

#include "form/page_cells.h"
#include "form/preview.h"
#include "support/case_name.h"
#include "support/job_fixture.h"
#include "support/key_script.h"
#include "support/scratch_dir.h"
#include "support/screen.h"
#include "text/utf8.h"

namespace {

// A row of a view as UTF-8, the right halves of wide characters left out.
std::string ViewRow(const CellView& v, int row) {
  std::string text;
  for (int c = 0; c < v.Cols; ++c) {
    const char32_t ch = v.Cells[size_t(row - 1) * size_t(v.Cols) + size_t(c)].Char;
    if (ch != 0) AppendUtf8(text, ch);
  }
  return text;
}

std::string ViewAttrs(const CellView& v, int row) {
  std::string attrs;
  for (int c = 0; c < v.Cols; ++c)
    attrs += static_cast<char>(v.Cells[size_t(row - 1) * size_t(v.Cols) + size_t(c)].Attr);
  return attrs;
}

std::string Wide(std::string text, int cols) {
  text.resize(size_t(cols), ' ');
  return text;
}

// A UTF-8 line's characters cell for cell, and its code page 437 cells
// counted the same way.
struct CharactersCase {
  const char* Name;
  std::string Line;
  std::u32string Characters;
  std::string Cells;
};

const CharactersCase CharactersCases[] = {
    {"a wide character takes two cells", "\xE4\xB8\xADx", std::u32string(U"\u4E2D") + char32_t{0} + U"x", "\xFE\xFEx"},
    {"a narrow one without a glyph takes one", "\xCE\xBB\xD0\x96", U"\u03BB\u0416", "\xFE\xFE"},
    {"code page 437's glyphs", "caf\xC3\xA9 \xE2\x94\x80", U"caf\u00E9 \u2500", "caf\x82 \xC4"},
    {"a tab counts the wide cells", "\xF0\x9F\x98\x80\t|", std::u32string(U"\U0001F600") + char32_t{0} + U"      |",
     "\xFE\xFE      |"},
    {"bytes that are no UTF-8 are their glyphs", std::string("\xFF\x01\0", 3), U"\u00A0\u263A ",
     std::string("\xFF\x01\0", 3)},
};

class LineCharactersTable : public testing::TestWithParam<CharactersCase> {};

TEST_P(LineCharactersTable, CountTheCellsTheTerminalGivesThem) {
  EXPECT_EQ(LineCharacters(GetParam().Line, PageEncoding::Utf8), GetParam().Characters);
  EXPECT_EQ(LineCells(GetParam().Line, PageEncoding::Utf8), GetParam().Cells);
}

INSTANTIATE_TEST_SUITE_P(Table, LineCharactersTable, testing::ValuesIn(CharactersCases), ByName());

struct PreviewViewTest : JobTest {};

struct SizeCase {
  const char* Name;
  int Cols, Rows;
  std::string Keys;  // at the status row's end
  int DownsBeforeBeep;
};

const SizeCase SizeCases[] = {
    // 69 rows below the status row: the page's 60 lines whole, nothing to
    // scroll; the pager's keys do not fit beside the place in 100 columns.
    {"100x70", 100, 70, "PgUp PgDn Home End Esc", 0},
    // 59 rows: one line to scroll.
    {"200x60", 200, 60, "PgUp PgDn Home End  Space b g G  / n N  F1 keys  q Esc", 1},
};

class PreviewSizes : public PreviewViewTest, public testing::WithParamInterface<SizeCase> {};

// The whole terminal: the status row across it, then as many of the page's
// lines as there are rows and as many columns as it is wide; the screen
// memory keeps the form's screen underneath, and comes back as it was.
TEST_P(PreviewSizes, FillTheTerminal) {
  const SizeCase& c = GetParam();
  p.Cols = c.Cols;
  p.Rows = c.Rows;
  s.BotHeader = "Bottom";
  std::string text;
  for (int i = 1; i <= 120; ++i) text += (i == 7 ? std::string(150, 'w') : "line " + std::to_string(i)) + "\r\n";
  WriteBytes("IN.TXT", text);
  PaintDots();
  const std::string before(con.Mem, con.Mem + ScreenBytes);
  for (int i = 0; i <= c.DownsBeforeBeep; ++i) Type("<Down>");
  Type("<Esc>");
  ShowPreview(d, io, s, format);
  EXPECT_TRUE(p.Keys.empty());
  ASSERT_EQ(rec.KeyViews.size(), size_t(c.DownsBeforeBeep) + 2);
  const CellView& v = rec.KeyViews[0];
  ASSERT_EQ(v.Cols, c.Cols);
  ASSERT_EQ(v.Rows, c.Rows);
  const std::string place = "Preview IN.TXT: page 1 of 3, no. 1, line 1 col 1";
  EXPECT_EQ(ViewRow(v, 1), place + std::string(size_t(c.Cols) - place.size() - c.Keys.size(), ' ') + c.Keys);
  EXPECT_EQ(ViewAttrs(v, 1), std::string(size_t(c.Cols), '\x70'));
  // Lines 1-6 the header block, 7-56 the body, 57 fill, 58-60 the footer.
  EXPECT_EQ(ViewRow(v, 2), Wide("", c.Cols));
  std::string shades, lines;
  for (int i = 0; i < 60; ++i) shades += "\u2591", lines += "\u2500";
  EXPECT_EQ(ViewRow(v, 5), Wide("     " + shades, c.Cols + 2 * 60)) << "the divider";
  EXPECT_EQ(ViewRow(v, 8), Wide("line 1", c.Cols));
  EXPECT_EQ(ViewRow(v, 14), Wide(std::string(std::min(150, c.Cols), 'w'), c.Cols));
  EXPECT_EQ(ViewRow(v, 57), Wide("line 50", c.Cols));
  EXPECT_EQ(ViewRow(v, 60), Wide("     " + lines, c.Cols + 2 * 60)) << "the footer's divider";
  if (c.Rows >= 61) {
    EXPECT_EQ(ViewRow(v, 59), Wide("     Bottom" + std::string(54, ' '), c.Cols));
    EXPECT_EQ(ViewRow(v, 61), Wide("     " + std::string(59, ' ') + "1", c.Cols));
    for (int row = 62; row <= c.Rows; ++row) EXPECT_EQ(ViewRow(v, row), Wide("", c.Cols)) << row;
  }
  EXPECT_EQ(BeepsOfStep(size_t(c.DownsBeforeBeep)), 1) << "the page's end";
  for (int n = 0; n < c.DownsBeforeBeep; ++n) EXPECT_EQ(BeepsOfStep(size_t(n)), 0);
  EXPECT_EQ(std::string(rec.KeyWaits[0].Mem, rec.KeyWaits[0].Mem + ScreenBytes), before) << "the form's screen kept";
  EXPECT_EQ(std::string(con.Mem, con.Mem + ScreenBytes), before);
  EXPECT_EQ(con.View, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Table, PreviewSizes, testing::ValuesIn(SizeCases), ByName());

// With a terminal that shows any character, a UTF-8 job's body shows its
// characters as themselves, a wide one in two cells; what code page 437 has
// keeps its glyph; a search counts the wide cells.
TEST_F(PreviewViewTest, AUtf8JobsCharactersShowAsThemselves) {
  p.Unicode = true;
  WriteBytes("IN.TXT",
             "first\r\n\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC \xD0\x9C\xD0\xB8\xD1\x80 "
             "\xE4\xB8\xAD\xE6\x96\x87x \xF0\x9F\x98\x80! caf\xC3\xA9 \xE2\x94\x80\r\n");
  Type("/x<Enter>");
  Type("<Esc>");
  ShowPreview(d, io, s, PageFormat{PageEncoding::Utf8, PageLineEnds::Lf});
  ASSERT_EQ(rec.KeyViews.size(), 4u);
  const CellView& v = rec.KeyViews[0];
  ASSERT_EQ(v.Cols, 80);
  ASSERT_EQ(v.Rows, 25);
  const std::string body = "Ελληνικά Мир 中文x 😀! café ─";
  EXPECT_EQ(ViewRow(v, 8), Wide("first", 80));
  // 29 cells: 中, 文 and 😀 take two each.
  EXPECT_EQ(ViewRow(v, 9), body + std::string(80 - 29, ' '));
  EXPECT_EQ(v.Cells[8 * 80 + 13].Char, U'中');
  EXPECT_EQ(v.Cells[8 * 80 + 14].Char, 0u) << "its right half";
  EXPECT_EQ(v.Cells[8 * 80 + 17].Char, U'x');
  EXPECT_EQ(v.Cells[8 * 80 + 19].Char, U'😀');
  EXPECT_EQ(v.Cells[8 * 80 + 20].Char, 0u);
  EXPECT_EQ(v.Cells[8 * 80 + 28].Char, U'─') << "code page 437's glyph";
  const CellView& found = rec.KeyViews[3];
  // Its line at the top, the match in its cell.
  EXPECT_NE(ViewRow(found, 1).find("line 8 col 1"), std::string::npos) << ViewRow(found, 1);
  EXPECT_EQ(ViewRow(found, 2), ViewRow(v, 9));
  EXPECT_EQ(found.Cells[1 * 80 + 17].Attr, 0x30) << "the match";
  EXPECT_EQ(found.Cells[1 * 80 + 16].Attr, 0x07);
  EXPECT_EQ(found.Cells[1 * 80 + 18].Attr, 0x07);
}

}  // namespace
