// One character, the same cells in every view of a page: the survey that
// sizes a document's grid, the document's grid itself, the preview's columns
// on a terminal that shows any character (a mark on the cell before it) and
// on the PC screen, and where the preview's search finds what follows the
// character.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "files/textfile_reader.h"
#include "form/preview.h"
#include "form/preview_search.h"
#include "format/job_survey.h"
#include "format/page_index.h"
#include "support/case_name.h"
#include "support/job_fixture.h"
#include "support/pdf_tools.h"
#include "support/program_run.h"
#include "support/settings_fixture.h"
#include "text/utf8.h"

namespace {

struct ViewCase {
  const char* Name;
  std::string Character;  // UTF-8
  size_t Cells;
};

const ViewCase ViewCases[] = {
    {"a letter", "b", 1},
    {"an accented letter", "\xC3\xA9", 1},
    {"a box-drawing line", "\xE2\x94\x80", 1},
    {"a CJK ideograph", "\xE6\x97\xA5", 2},
    {"a Hangul syllable", "\xEA\xB0\x80", 2},
    {"a fullwidth letter", "\xEF\xBC\xA1", 2},
    {"an emoji", "\xF0\x9F\x98\x80", 2},
    {"a pictograph of the extended-A block", "\xF0\x9F\xAA\x90", 2},
    {"a squared katakana", "\xF0\x9F\x88\x81", 2},
    {"a kana of the supplement", "\xF0\x9B\x80\x80", 2},
    {"a Tangut ideograph", "\xF0\x97\x80\x80", 2},
    {"a combining acute accent", "\xCC\x81", 0},
    {"a zero-width space", "\xE2\x80\x8B", 0},
};

// The job's body: a ruler whose y stands 10 cells after its x, then the
// line of the case: "a", the character, " | " and dashes that make it the
// widest line of the pages.
constexpr size_t Dashes = 70;
std::string Input(const ViewCase& c) {
  return "x         y\r\na" + c.Character + " | " + std::string(Dashes, '-') + "\r\n";
}

// The page's first body line is its seventh, the ruler, shown on the
// screen's eighth row under the status row; the case's line is the next.
constexpr uint32_t Line = 7;
constexpr int LineRow = 9;

class CellViews : public JobTest, public testing::WithParamInterface<ViewCase> {
 protected:
  size_t Bar() const { return 2 + GetParam().Cells; }  // the column of "|", from 0
  const PageFormat Utf8{PageEncoding::Utf8, PageLineEnds::Lf};
};

TEST_P(CellViews, TheSurveyCountsTheCells) {
  WriteBytes("IN.TXT", Input(GetParam()));
  TextFile in;
  BindFile(io, in, "IN.TXT");
  OpenRead(in);
  EXPECT_EQ(SurveyJob(io, s, Utf8, in).WidestLine, Bar() + 2 + Dashes);
  CloseFile(in);
}

TEST_P(CellViews, TheDocumentsGridHasTheCells) {
  WriteBytes("IN.TXT", Input(GetParam()));
  WriteSettingsFile(s, "layout.dat");
  const ProgramResult r = RunProgram(std::vector<std::string>{"-r", "layout.dat", "-o", "PAGES.PDF"});
  ASSERT_EQ(r.Code, 0) << r.Err;
  double x = -1, y = -1, bar = -1;
  for (const PdfWord& w : PageWords("PAGES.PDF", 1)) {
    if (w.Text == "x") x = w.XMin;
    if (w.Text == "y") y = w.XMin;
    if (w.Text == "|") bar = w.XMin;
  }
  ASSERT_TRUE(x >= 0 && y > x && bar >= 0) << "the words x, y and | on the first page";
  EXPECT_EQ(std::lround((bar - x) / ((y - x) / 10)), static_cast<long>(Bar()));
}

TEST_P(CellViews, ThePreviewShowsTheCells) {
  WriteBytes("IN.TXT", Input(GetParam()));
  Type("<Esc>");
  ShowPreview(d, io, s, Utf8);  // on the PC screen
  p.Unicode = true;
  Type("<Esc>");
  ShowPreview(d, io, s, Utf8);  // as the characters themselves
  ASSERT_EQ(rec.KeyWaits.size(), 2u);
  ASSERT_EQ(rec.KeyViews.size(), 2u);
  EXPECT_EQ(RowText(rec.KeyWaits[0], LineRow).find('|'), Bar()) << "on the PC screen";
  const CellView& v = rec.KeyViews[1];
  size_t bar = std::string::npos;
  for (size_t col = 0; col < size_t(v.Cols) && bar == std::string::npos; ++col)
    if (v.Cells[size_t(LineRow - 1) * size_t(v.Cols) + col].Char == U'|') bar = col;
  EXPECT_EQ(bar, Bar()) << "in the cell view";
  // A character of no cells is drawn on the a before it.
  char32_t ch = 0;
  Utf8Character(GetParam().Character, ch);
  EXPECT_EQ(v.Cells[size_t(LineRow - 1) * size_t(v.Cols)].Mark, GetParam().Cells == 0 ? ch : 0);
}

TEST_P(CellViews, TheSearchFindsTheCellAfterThem) {
  WriteBytes("IN.TXT", Input(GetParam()));
  PageIndex idx;
  ASSERT_TRUE(OpenPageIndex(idx, io, s, Utf8));
  PagePlace found;
  ASSERT_TRUE(FindForward(idx, "|", PagePlace{}, found));
  EXPECT_EQ(found.Line, Line);
  EXPECT_EQ(found.Cell, Bar());
  PagePlace back;
  ASSERT_TRUE(FindBackward(idx, "|", PagePlace{0, Line + 1, 0}, back));
  EXPECT_EQ(back.Cell, Bar());
}

INSTANTIATE_TEST_SUITE_P(Table, CellViews, testing::ValuesIn(ViewCases), ByName());

}  // namespace
