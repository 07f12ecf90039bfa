// The preview on the headless console: the cells a page line becomes, the
// status row, the screen of a small job with its colours, every key, and
// that the screen comes back with nothing written.
#include "form/preview.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "files/textfile_reader.h"
#include "support/case_name.h"
#include "support/job_fixture.h"
#include "support/key_script.h"
#include "support/scratch_dir.h"
#include "support/screen.h"
#include "text/chars.h"

namespace {

using Lines = std::vector<std::string>;

// --- The cells of a line -------------------------------------------------------

struct CellsCase {
  const char* Name;
  PageEncoding Encoding;
  std::string Line;
  std::string Cells;
};

const CellsCase CellsCases[] = {
    {"bytes are their code page characters", PageEncoding::Cp437, "a\x01\xB0\xC4\x7F\f\xFF", "a\x01\xB0\xC4\x7F\f\xFF"},
    {"a tab goes to the next multiple of 8", PageEncoding::Cp437, "a\tbcdefgh\tX\t\t",
     "a       bcdefgh X" + std::string(15, ' ')},
    {"a tab at a multiple of 8 goes 8 on", PageEncoding::Cp437, "12345678\t|", "12345678        |"},
    {"code page bytes that look like UTF-8 stay bytes", PageEncoding::Cp437, "\xC3\xA9", "\xC3\xA9"},
    {"UTF-8 characters with a cell", PageEncoding::Utf8, "caf\xC3\xA9 \xE2\x96\x91\xE2\x94\x80 \xE2\x80\xA2 \xC2\xA0",
     "caf\x82 \xB0\xC4 \x07 \xFF"},
    {"UTF-8 characters without a glyph are a square for each of their cells", PageEncoding::Utf8,
     "\xE2\x82\xAC|\xF0\x9F\x98\x80|\xE4\xB8\x80", "\xFE|\xFE\xFE|\xFE\xFE"},
    {"bytes that are no UTF-8 stand for themselves", PageEncoding::Utf8,
     "\xFF|\xC3|\x80|\xE2\x96|\xC0\xAF|\xED\xA0\x80|\xF4\x90\x80\x80",
     "\xFF|\xC3|\x80|\xE2\x96|\xC0\xAF|\xED\xA0\x80|\xF4\x90\x80\x80"},
    {"a tab counts cells, not bytes", PageEncoding::Utf8, "\xC3\xA9\xC3\xA9\t|", "\x82\x82      |"},
    {"ASCII control bytes are their code page characters", PageEncoding::Utf8, std::string("\0\x01\f", 3),
     std::string("\0\x01\f", 3)},
};

class PageLineCells : public testing::TestWithParam<CellsCase> {};

TEST_P(PageLineCells, AreTheCharactersAsTheScreenShowsThem) {
  EXPECT_EQ(LineCells(GetParam().Line, GetParam().Encoding), GetParam().Cells);
}

INSTANTIATE_TEST_SUITE_P(Table, PageLineCells, testing::ValuesIn(CellsCases), ByName());

// --- The status row ----------------------------------------------------------------

const std::string Keys = "PgUp PgDn Home End Esc", ShortKeys = "PgUp PgDn Esc";

std::string Padded(const std::string& left, const std::string& right) {
  return left + std::string(80 - left.size() - right.size(), ' ') + right;
}

struct StatusCase {
  const char* Name;
  std::string InputName;
  PreviewPlace Place;
  std::string Row;
  std::string Note = {};
};

const StatusCase StatusCases[] = {
    {"a small job", "IN.TXT", {0, 1, 1, 0, 0}, Padded("Preview IN.TXT: page 1 of 1, no. 1, line 1 col 1", Keys)},
    {"the count not known yet",
     "IN.TXT",
     {4, 0, 305, 12, 8},
     Padded("Preview IN.TXT: page 5 of ..., no. 305, line 13 col 9", Keys)},
    {"the page keys stay longest",
     "CHAPTER1.TXT",
     {11, 345, 12, 0, 0},
     Padded("Preview CHAPTER1.TXT: page 12 of 345, no. 12, line 1 col 1", ShortKeys)},
    {"then the keys go",
     "twenty-characters.tx",
     {122, 20000, 123, 36, 24},
     Padded("Preview twenty-characters.tx: page 123 of 20000, no. 123, line 37 col 25", "")},
    {"big numbers",
     "IN.TXT",
     {123456788, 987654321, 4294967295u, 299, 999},
     Padded("Preview IN.TXT: page 123456789 of 987654321, no. 4294967295, line 300 col 1000", "")},
    {"pages longer than the page length",
     "IN.TXT",
     {0, 3, 1, 0, 0, 61, 60},
     Padded("Preview IN.TXT: page 1 of 3, no. 1, line 1 col 1, 61 lines > 60", ShortKeys)},
    {"and last the name's beginning",
     std::string(79, 'n') + "E",
     {1, 3, 2, 0, 0},
     "Preview .." + std::string(35, 'n') + "E: page 2 of 3, no. 2, line 1 col 1"},
    {"a note where the keys were",
     "IN.TXT",
     {0, 3, 1, 0, 0},
     Padded("Preview IN.TXT: page 1 of 3, no. 1, line 1 col 1", "not found"),
     "not found"},
    {"a note cuts the name, never the words before it",
     "chapter-one.txt",
     {11, 345, 12, 0, 0, 61, 60},
     Padded("Preview ..one.txt: page 12 of 345, no. 12, line 1 col 1, 61 lines > 60", "not found"),
     "not found"},
    {"the long page's words go before the name is cut short",
     "twenty-characters.tx",
     {122, 20000, 123, 36, 24, 61, 60},
     Padded("Preview ..ty-characters.tx: page 123 of 20000, no. 123, line 37 col 25", "not found"),
     "not found"},
};

class StatusRow : public testing::TestWithParam<StatusCase> {};

TEST_P(StatusRow, FitsItsPartsInto80Columns) {
  const std::string row = PreviewStatus(GetParam().InputName, GetParam().Place, GetParam().Note);
  EXPECT_EQ(row.size(), 80u);
  EXPECT_EQ(row, GetParam().Row);
}

INSTANTIATE_TEST_SUITE_P(Table, StatusRow, testing::ValuesIn(StatusCases), ByName());

// --- The screen ----------------------------------------------------------------------

struct PreviewTest : JobTest {
  void Preview(PageFormat pages = {}) {
    ShowPreview(d, io, s, pages);
    EXPECT_TRUE(p.Keys.empty()) << p.Keys.size() << " keys left over";
    EXPECT_EQ(io.Pending, 0);
  }
};

std::string Row(const std::string& text) { return text + std::string(80 - text.size(), ' '); }

// A small job's page: the status row in the title row's colours, the page
// from its first line, the layout in light cyan, the body in light grey, a
// tab spread out and code page characters as they are; Right moves all of
// it 8 columns.
TEST_F(PreviewTest, ShowsThePageWithItsLayoutInAColourOfItsOwn) {
  s.TopHeader = "Title";
  const std::string digits =
      "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789";
  WriteBytes("IN.TXT", "plain text\r\na\tb\tc\r\n\x01\xB0\xC4 glyphs\r\n" + digits + "\r\n");
  Type("<Right><Esc>");
  Preview();
  ASSERT_EQ(rec.KeyWaits.size(), 2u);
  const Console& shown = rec.KeyWaits[0];

  EXPECT_EQ(RowText(shown, 1), Padded("Preview IN.TXT: page 1 of 1, no. 1, line 1 col 1", Keys));
  EXPECT_EQ(RowAttrs(shown, 1), std::string(80, '\x70'));
  const std::string title = "     Title" + std::string(55, ' ');
  const Lines rows = {
      "",
      "",
      "",
      title,
      "     " + std::string(60, '\xB0'),
      "",
      "",
      "plain text",
      "a       b       c",
      "\x01\xB0\xC4 glyphs",
      digits.substr(0, 80),
  };
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(RowText(shown, 2 + int(i)), Row(rows[i])) << "row " << 2 + i;
  for (int row = 13; row <= 25; ++row) EXPECT_EQ(RowText(shown, row), Row("")) << "fill line on row " << row;
  EXPECT_EQ(RowAttrs(shown, 5), std::string(65, '\x0B') + std::string(15, '\x07')) << "the top header";
  EXPECT_EQ(RowAttrs(shown, 6), std::string(65, '\x0B') + std::string(15, '\x07')) << "the divider";
  for (int row : {2, 7, 9, 10, 11, 12, 25}) EXPECT_EQ(RowAttrs(shown, row), std::string(80, '\x07')) << "row " << row;

  const Console& right = rec.KeyWaits[1];
  EXPECT_EQ(RowText(right, 1), Padded("Preview IN.TXT: page 1 of 1, no. 1, line 1 col 9", Keys));
  EXPECT_EQ(RowText(right, 5), Row("le" + std::string(55, ' ')));
  EXPECT_EQ(RowAttrs(right, 5), std::string(57, '\x0B') + std::string(23, '\x07'));
  EXPECT_EQ(RowText(right, 10), Row("b       c"));
  EXPECT_EQ(RowText(right, 12), digits.substr(8, 80));
}

// The last page of three, down to its end: the footer below the body, and
// no form-feed line after the number.
TEST_F(PreviewTest, TheFooterEndsThePageAndTheFormFeedLineIsNotShown) {
  std::string text;
  for (int i = 1; i <= 120; ++i) text += "line " + std::to_string(i) + "\r\n";
  WriteBytes("IN.TXT", text);
  Type("<End>");
  for (int i = 0; i < 36; ++i) Type("<Down>");
  Type("<Down>");
  Type("<Esc>");
  Preview();
  const Console& bottom = rec.KeyWaits.back();
  EXPECT_EQ(RowText(bottom, 1), Padded("Preview IN.TXT: page 3 of 3, no. 3, line 37 col 1", Keys));
  EXPECT_EQ(BeepsOfStep(37), 1) << "no line after the 60th";
  // Lines 37 to 60 of page 3: 6 header lines and 20 body lines, fill lines
  // up to line 57, then the bottom header, the divider and the number.
  for (int row = 2; row <= 22; ++row) EXPECT_EQ(RowText(bottom, row), Row("")) << "row " << row;
  EXPECT_EQ(RowText(bottom, 23), Row(std::string(65, ' ')));
  EXPECT_EQ(RowText(bottom, 24), Row("     " + std::string(60, '\xC4')));
  EXPECT_EQ(RowText(bottom, 25), Row("     " + std::string(59, ' ') + "3"));
  EXPECT_EQ(RowAttrs(bottom, 25), std::string(65, '\x0B') + std::string(15, '\x07'));
}

// The words of the layout as the job fills them in, the page count known on
// the first page already; the form's settings keep them as typed.
TEST_F(PreviewTest, ShowsTheHeaderWordsFilledIn) {
  s.TopHeader = "{name}: {page} of {pages}";
  s.PagePrefix = "Page {page}/{pages} ";
  s.HeaderRows = 0;
  s.LinesPerPage = 0;
  s.BodyLength = 4;
  std::string text;
  for (int i = 1; i <= 12; ++i) text += "line " + std::to_string(i) + "\r\n";
  WriteBytes("IN.TXT", text);
  const JobSettings typed = s;
  Type("<End><Esc>");
  Preview();
  EXPECT_EQ(s, typed);
  ASSERT_EQ(rec.KeyWaits.size(), 2u);
  const Console& first = rec.KeyWaits[0];
  EXPECT_EQ(RowText(first, 2), Row("     IN.TXT: 1 of 3" + std::string(46, ' ')));
  EXPECT_EQ(RowText(first, 12), Row("     " + std::string(52, ' ') + "Page 1/3"));
  const Console& last = rec.KeyWaits[1];
  EXPECT_EQ(RowText(last, 1).substr(0, 34), "Preview IN.TXT: page 3 of 3, no. 3");
  EXPECT_EQ(RowText(last, 2), Row("     IN.TXT: 3 of 3" + std::string(46, ' ')));
  EXPECT_EQ(RowText(last, 12), Row("     " + std::string(52, ' ') + "Page 3/3"));
}

// Every key: where it goes, and a beep where it cannot move.
struct Step {
  const char* Keys;
  const char* Place;  // "page P of T, no. N, line L col C" as the status row shows them
  int Beeps;
};

TEST_F(PreviewTest, EveryKeyMovesOrBeeps) {
  std::string text = "first line\r\n";
  for (int i = 2; i <= 260; ++i) text += i == 5 ? std::string(100, 'x') + "\r\n" : "line " + std::to_string(i) + "\r\n";
  WriteBytes("IN.TXT", text);  // 6 pages: 50, 50, 50, 50, 50, 10 lines
  const Step steps[] = {
      {"<PgUp>", "page 1 of 6, no. 1, line 1 col 1", 1},
      {"<Home>", "page 1 of 6, no. 1, line 1 col 1", 1},
      {"<Up>", "page 1 of 6, no. 1, line 1 col 1", 1},
      {"<Left>", "page 1 of 6, no. 1, line 1 col 1", 1},
      {"<CtrlPgUp>", "page 1 of 6, no. 1, line 1 col 1", 1},
      {"<Down>", "page 1 of 6, no. 1, line 2 col 1", 0},
      {"<Home>", "page 1 of 6, no. 1, line 1 col 1", 0},  // the first page's first line
      {"<Down><PgDn>", "page 2 of 6, no. 2, line 1 col 1", 0},
      {"<PgUp>", "page 1 of 6, no. 1, line 1 col 1", 0},
      {"<End>", "page 6 of 6, no. 6, line 1 col 1", 0},
      {"<PgDn>", "page 6 of 6, no. 6, line 1 col 1", 1},
      {"<End>", "page 6 of 6, no. 6, line 1 col 1", 1},
      {"<CtrlPgDn>", "page 6 of 6, no. 6, line 1 col 1", 1},
      {"<CtrlPgUp>", "page 1 of 6, no. 1, line 1 col 1", 0},
      {"<CtrlPgDn>", "page 6 of 6, no. 6, line 1 col 1", 0},
      {"<Home>", "page 1 of 6, no. 1, line 1 col 1", 0},
      {"<Right>", "page 1 of 6, no. 1, line 1 col 9", 0},
      {"<Right><Right>", "page 1 of 6, no. 1, line 1 col 25", 0},
      {"<Right>", "page 1 of 6, no. 1, line 1 col 25", 1},
      {"<Left>", "page 1 of 6, no. 1, line 1 col 17", 0},
      {"<PgDn>", "page 2 of 6, no. 2, line 1 col 1", 0},  // nothing there to the right
      {"<Right>", "page 2 of 6, no. 2, line 1 col 1", 1},
      {"<Down><Down><Down><Down><Down><Down><Down><Down><Down><Down><Down><Down>"
       "<Down><Down><Down><Down><Down><Down><Down><Down><Down><Down><Down><Down>"
       "<Down><Down><Down><Down><Down><Down><Down><Down><Down><Down><Down><Down>",
       "page 2 of 6, no. 2, line 37 col 1", 0},
      {"<Down>", "page 2 of 6, no. 2, line 37 col 1", 1},
      {"<Up>", "page 2 of 6, no. 2, line 36 col 1", 0},
      {"<M128><M131><M133>", "page 2 of 6, no. 2, line 36 col 1", 0},
      {"x<Enter><F10>", "page 2 of 6, no. 2, line 36 col 1", 3},
  };
  for (const Step& step : steps) Type(step.Keys);
  Type("<F2>");
  Preview();

  // The screen at the wait for the key after a step shows where it went.
  size_t wait = 0;
  for (size_t n = 0; n < std::size(steps); ++n) {
    HeadlessPlatform count;
    PushScript(count, steps[n].Keys);
    wait += count.Keys.size();
    ASSERT_LT(wait, rec.KeyWaits.size());
    const std::string status = RowText(rec.KeyWaits[wait], 1);
    EXPECT_NE(status.find(steps[n].Place), std::string::npos) << "after " << steps[n].Keys << ": " << status;
    EXPECT_EQ(BeepsOfStep(n), steps[n].Beeps) << "after " << steps[n].Keys;
  }
}

// The pager's keys, beside the PC's: where each goes, what the status row
// says after it, and a beep where it cannot move. The pages are those of
// EveryKeyMovesOrBeeps; body line k of a page is its line 6 + k.
struct PagerStep {
  const char* Keys;
  const char* Place;
  const char* End;  // how the status row ends
  int Beeps;
};

TEST_F(PreviewTest, PagerKeysAndFindingText) {
  std::string text;
  for (int i = 1; i <= 260; ++i) text += "line " + std::to_string(i) + "\r\n";
  WriteBytes("IN.TXT", text);
  const PagerStep steps[] = {
      {" ", "page 2 of 6, no. 2, line 1 col 1", Keys.c_str(), 0},
      {"b", "page 1 of 6, no. 1, line 1 col 1", Keys.c_str(), 0},
      {"b", "page 1 of 6, no. 1, line 1 col 1", Keys.c_str(), 1},
      {"G", "page 6 of 6, no. 6, line 1 col 1", Keys.c_str(), 0},
      {" ", "page 6 of 6, no. 6, line 1 col 1", Keys.c_str(), 1},
      {"g", "page 1 of 6, no. 1, line 1 col 1", Keys.c_str(), 0},
      {"<M155>", "page 1 of 6, no. 1, line 4 col 1", Keys.c_str(), 0},
      {"<M154><M154>", "page 1 of 6, no. 1, line 1 col 1", Keys.c_str(), 0},
      {"<M155>g", "page 1 of 6, no. 1, line 1 col 1", Keys.c_str(), 0},
      {"g", "page 1 of 6, no. 1, line 1 col 1", Keys.c_str(), 1},
      {"n", "page 1 of 6, no. 1, line 1 col 1", Keys.c_str(), 1},  // nothing looked for yet
      {"/line 12<Enter>", "page 1 of 6, no. 1, line 18 col 1", Keys.c_str(), 0},
      {"n", "page 3 of 6, no. 3, line 26 col 1", Keys.c_str(), 0},  // line 120
      {"n", "page 3 of 6, no. 3, line 27 col 1", Keys.c_str(), 0},
      {"N", "page 3 of 6, no. 3, line 26 col 1", Keys.c_str(), 0},
      {"N", "page 1 of 6, no. 1, line 18 col 1", Keys.c_str(), 0},
      {"N", "page 1 of 6, no. 1, line 18 col 1", "not found", 0},
      {"<Down>", "page 1 of 6, no. 1, line 19 col 1", Keys.c_str(), 0},
      {"/line 260<Enter>", "page 6 of 6, no. 6, line 16 col 1", Keys.c_str(), 0},
      {"n", "page 6 of 6, no. 6, line 16 col 1", "not found", 0},
      {"/nowhere<Enter>", "page 6 of 6, no. 6, line 16 col 1", "not found", 0},
      {"<PgUp><PgUp><PgUp><PgUp>", "page 2 of 6, no. 2, line 1 col 1", Keys.c_str(), 0},
      // From the line at the top on: the first "line 1" of page 2 is line
      // 100's, on its line 56, shown as far down as the page goes.
      {"/line 1<Enter>", "page 2 of 6, no. 2, line 37 col 1", Keys.c_str(), 0},
      {"/x<BS><BS>", "page 2 of 6, no. 2, line 37 col 1", Keys.c_str(), 0},
      {"/abc<Esc>", "page 2 of 6, no. 2, line 37 col 1", Keys.c_str(), 0},
      {"/<Enter>", "page 2 of 6, no. 2, line 37 col 1", Keys.c_str(), 0},
  };
  for (const PagerStep& step : steps) Type(step.Keys);
  Type("q");
  Preview();

  size_t wait = 0;
  for (size_t n = 0; n < std::size(steps); ++n) {
    HeadlessPlatform count;
    PushScript(count, steps[n].Keys);
    wait += count.Keys.size();
    ASSERT_LT(wait, rec.KeyWaits.size());
    const std::string status = RowText(rec.KeyWaits[wait], 1);
    EXPECT_NE(status.find(steps[n].Place), std::string::npos) << "after " << steps[n].Keys << ": " << status;
    const std::string end = steps[n].End;
    EXPECT_EQ(status.substr(80 - end.size()), end) << "after " << steps[n].Keys;
    EXPECT_EQ(BeepsOfStep(n), steps[n].Beeps) << "after " << steps[n].Keys;
  }
}

// A match is highlighted where it stands, the column moved to show it;
// the prompt is the status row while the text is typed.
TEST_F(PreviewTest, AMatchIsHighlightedWhereItStands) {
  WriteBytes("IN.TXT", "first\r\n" + std::string(90, ' ') + "far\r\nnear far\r\n");
  Type("/fa");
  Type("r<Enter>");
  Type("n");
  Type("q");
  Preview();
  ASSERT_EQ(rec.KeyWaits.size(), 7u);
  EXPECT_EQ(RowText(rec.KeyWaits[3], 1), Row("/fa"));
  EXPECT_EQ(RowAttrs(rec.KeyWaits[3], 1), std::string(80, '\x70'));
  const Console& far = rec.KeyWaits[5];
  EXPECT_NE(RowText(far, 1).find("line 8 col 17"), std::string::npos) << RowText(far, 1);
  EXPECT_EQ(RowText(far, 2), Row(std::string(74, ' ') + "far"));
  EXPECT_EQ(RowAttrs(far, 2), std::string(74, '\x07') + std::string(3, '\x30') + std::string(3, '\x07'));
  EXPECT_EQ(RowAttrs(far, 3), std::string(80, '\x07'));
  const Console& near = rec.KeyWaits[6];
  EXPECT_NE(RowText(near, 1).find("line 9 col 1"), std::string::npos) << RowText(near, 1);
  EXPECT_EQ(RowText(near, 2), Row("near far"));
  EXPECT_EQ(RowAttrs(near, 2), std::string(5, '\x07') + std::string(3, '\x30') + std::string(72, '\x07'));
}

// F1 and ? show the preview's keys over the pages, which come back after.
TEST_F(PreviewTest, F1AndQuestionMarkShowThePreviewsKeys) {
  WriteBytes("IN.TXT", "one\r\n");
  Type("<F1>");
  Type("<Esc>");
  Type("?");
  Type("<F1>");
  Type("<Esc>");
  Preview();
  ASSERT_EQ(rec.KeyWaits.size(), 5u);
  for (size_t i : {1, 3}) EXPECT_EQ(RowText(rec.KeyWaits[i], 1).rfind("LEAFTRIM - Help", 0), 0u) << i;
  for (size_t i : {2, 4})
    EXPECT_EQ(std::string(rec.KeyWaits[i].Mem, rec.KeyWaits[i].Mem + ScreenBytes),
              std::string(rec.KeyWaits[0].Mem, rec.KeyWaits[0].Mem + ScreenBytes))
        << i;
  EXPECT_EQ(BeepsOfStep(0) + BeepsOfStep(1) + BeepsOfStep(2) + BeepsOfStep(3), 0);
}

// The pages of a UTF-8 job: the layout as the code page 437 job's, since
// its characters are written as the UTF-8 of their glyphs; the body's UTF-8
// text each character in the cell of its glyph, a square where there is
// none; a line that is not UTF-8 byte for byte, as a document draws it. The
// code page 437 job's page shows the body's bytes. LF line ends change
// nothing on the screen.
TEST_F(PreviewTest, ShowsTheCharactersOfAUtf8JobsPages) {
  s.TopHeader = "R\x82sum\x82";
  WriteBytes("IN.TXT",
             "plain\r\nna\xC3\xAFve caf\xC3\xA9 \xE2\x94\x80\xE2\x96\x91 \xE2\x82\xAC"
             "5\tend\r\ncaf\xC3\xA9 \xFF\r\n");
  for (const PageFormat& pages : {PageFormat{PageEncoding::Utf8, PageLineEnds::CrLf},
                                  PageFormat{PageEncoding::Utf8, PageLineEnds::Lf}, PageFormat{}}) {
    Type("<Esc>");
    Preview(pages);
  }
  ASSERT_EQ(rec.KeyWaits.size(), 3u);
  for (const Console& shown : rec.KeyWaits) {
    EXPECT_EQ(RowText(shown, 5), Row("     R\x82sum\x82" + std::string(54, ' ')));
    EXPECT_EQ(RowText(shown, 6), Row("     " + std::string(60, '\xB0')));
    EXPECT_EQ(RowText(shown, 9), Row("plain"));
  }
  for (size_t utf8 : {0, 1}) {
    EXPECT_EQ(RowText(rec.KeyWaits[utf8], 10), Row("na\x8Bve caf\x82 \xC4\xB0 \xFE"
                                                   "5        end"));
    EXPECT_EQ(RowText(rec.KeyWaits[utf8], 11), Row("caf\xC3\xA9 \xFF"));
  }
  EXPECT_EQ(RowText(rec.KeyWaits[2], 10), Row("na\xC3\xAFve caf\xC3\xA9 \xE2\x94\x80\xE2\x96\x91 \xE2\x82\xAC"
                                              "5        end"));
  EXPECT_EQ(RowText(rec.KeyWaits[2], 11), Row("caf\xC3\xA9 \xFF"));
}

// A top and a sub header leave the default page's footer no room: its pages
// are 61 lines, and the status row says so.
TEST_F(PreviewTest, TheStatusRowTellsOfPagesLongerThanThePageLength) {
  s.TopHeader = "top";
  s.SubHeader = "sub";
  WriteBytes("IN.TXT", "one\r\ntwo\r\n");
  Type("<Esc>");
  Preview();
  ASSERT_EQ(rec.KeyWaits.size(), 1u);
  EXPECT_EQ(RowText(rec.KeyWaits[0], 1),
            Padded("Preview IN.TXT: page 1 of 1, no. 1, line 1 col 1, 61 lines > 60", ShortKeys));
}

// An input that shrinks while the preview counts its pages, watched through
// the reads of the text files. The first read that goes back (a page key
// moved the read position) cuts the file to 100 KB; a count that goes on
// reading nothing for ever gets the whole file back, so the test ends.
struct ShrinkingInput {
  static inline std::string Name, Whole;
  static inline off_t LastRead = 0;
  static inline bool Cut = false, Spun = false;
  static inline int ReadsAfterCut = 0;

  static void Start(const std::string& name, const std::string& whole) {
    Name = name;
    Whole = whole;
    LastRead = 0;
    Cut = Spun = false;
    ReadsAfterCut = 0;
    SetBeforeRead(BeforeEachRead);
  }
  static void BeforeEachRead(const TextFile& f) {
    const off_t at = ::lseek(f.Fd, 0, SEEK_CUR);
    if (!Cut && at < LastRead) {
      Cut = ::truncate(Name.c_str(), 100 * 1024) == 0;
    } else if (Cut && ++ReadsAfterCut == 100000) {
      Spun = true;
      WriteBytes(Name, Whole);
    }
    LastRead = at;
  }
};

TEST_F(PreviewTest, AnInputThatShrinksWhileCountedEndsTheCountWhereItEnds) {
  std::string text;
  for (int i = 1; i <= 30000; ++i) text += "line " + std::to_string(i) + " " + std::string(88, '.') + "\r\n";
  WriteBytes("IN.TXT", text);  // 600 pages of about 5 KB
  ShrinkingInput::Start("IN.TXT", text);
  Type("<PgDn>");
  Type("<End>");
  Type("<PgDn>");
  Type("<Esc>");
  Preview();
  SetBeforeRead(nullptr);
  ASSERT_TRUE(ShrinkingInput::Cut);
  EXPECT_FALSE(ShrinkingInput::Spun) << "the count read past the end for ever";
  ASSERT_EQ(rec.KeyWaits.size(), 4u);
  EXPECT_NE(RowText(rec.KeyWaits[1], 1).find("page 2 of "), std::string::npos) << RowText(rec.KeyWaits[1], 1);
  // 100 KB hold 1035 lines and the start of another: 20 full pages and a
  // 21st of 36 lines.
  EXPECT_NE(RowText(rec.KeyWaits[2], 1).find("page 21 of 21, no. 21,"), std::string::npos)
      << RowText(rec.KeyWaits[2], 1);
  EXPECT_NE(RowText(rec.KeyWaits[3], 1).find("page 21 of 21, no. 21,"), std::string::npos)
      << RowText(rec.KeyWaits[3], 1);
  EXPECT_EQ(BeepsOfStep(2), 1) << "no page after the last";
}

// A search through a long input, while time goes by: the headless clock
// moves on at each read of the input, so keys typed a moment after the
// search began come while it looks.
struct SlowReads {
  static inline HeadlessPlatform* Keys = nullptr;
  static inline RecordingPlatform* Screen = nullptr;
  static inline std::vector<Console> Shown;  // at each read
  static void BeforeEachRead(const TextFile&) {
    Keys->Clock += 50;
    Shown.push_back(Screen->LastShown);
  }
  // 200000 lines of 100 bytes: 4000 pages of the default layout, 80 reads.
  static void Start(PreviewTest& t) {
    std::string text;
    for (int i = 1; i <= 200000; ++i) text += "line " + std::to_string(i) + " " + std::string(88, '.') + "\r\n";
    WriteBytes("IN.TXT", text);
    Keys = &t.p;
    Screen = &t.rec;
    Shown.clear();
    SetBeforeRead(BeforeEachRead);
  }
};

struct SearchKeysCase {
  const char* Name;
  std::string TypedMeanwhile;
  std::string Note;  // at the status row's end after the search
};

const SearchKeysCase SearchKeysCases[] = {
    {"keys typed meanwhile are dropped", "G<PgDn> <End>", "not found"},
    {"Esc stops it", "<Esc>", "search stopped"},
};

struct SearchKeys : PreviewTest, testing::WithParamInterface<SearchKeysCase> {};

TEST_P(SearchKeys, AreReadWhileTheSearchGoesOn) {
  const SearchKeysCase& c = GetParam();
  SlowReads::Start(*this);
  Type("/nowhere<Enter>");
  Type(c.TypedMeanwhile);
  p.TypingAtMs = 1000000;  // long after the search
  PushScript(p, "q");
  Preview();
  SetBeforeRead(nullptr);
  ASSERT_FALSE(rec.KeyWaits.empty());
  const std::string status = RowText(rec.KeyWaits.back(), 1);
  EXPECT_EQ(status.rfind("Preview IN.TXT: page 1 of ", 0), 0u) << status;
  EXPECT_EQ(status.substr(80 - c.Note.size()), c.Note) << status;
  EXPECT_EQ(p.Tones.size(), 0u) << "no key was taken for a pager key";
  bool counted = false;
  for (const Console& shown : SlowReads::Shown)
    counted |= RowText(shown, 1).find("searching page ") != std::string::npos;
  EXPECT_TRUE(counted) << "the status row said nothing of the search";
}

INSTANTIATE_TEST_SUITE_P(Table, SearchKeys, testing::ValuesIn(SearchKeysCases), ByName());

// A layout with {pages} counts the whole job before the first page shows:
// meanwhile the form shows the job's bar under a caption of its own, keys
// typed are read and dropped, and Esc among them goes back to the form.
struct CountKeysCase {
  const char* Name;
  std::string TypedMeanwhile;
  bool Shown;  // the preview came after the count
};

const CountKeysCase CountKeysCases[] = {
    {"keys typed meanwhile are dropped", "G<PgDn>", true},
    {"Esc goes back to the form", "<Esc>", false},
};

struct CountKeys : PreviewTest, testing::WithParamInterface<CountKeysCase> {};

TEST_P(CountKeys, AreReadWhileThePagesAreCounted) {
  const CountKeysCase& c = GetParam();
  s.TopHeader = "{page}/{pages}";
  SlowReads::Start(*this);
  PaintDots();
  const Console before = con;
  Type(c.TypedMeanwhile);
  if (c.Shown) {
    p.TypingAtMs = 1000000;  // long after the count
    PushScript(p, "q");
  }
  Preview();
  SetBeforeRead(nullptr);
  bool bar = false;
  for (const Console& shown : SlowReads::Shown) {
    const std::string blocks = RowText(shown, 25, 1, 78);
    const size_t filled = blocks.find_first_not_of('\xDB');
    bar |= RowText(shown, 24).rfind("Counting the pages", 0) == 0 && filled > 0 && filled != std::string::npos &&
           RowText(shown, 25, 1, 78).substr(filled).find_first_not_of('\xB0') == std::string::npos;
  }
  EXPECT_TRUE(bar) << "no bar part way under the caption";
  EXPECT_EQ(std::string(con.Mem, con.Mem + ScreenBytes), std::string(before.Mem, before.Mem + ScreenBytes));
  EXPECT_TRUE(Notices().empty());
  EXPECT_EQ(p.Tones.size(), 0u) << "no key was taken for a pager key";
  ASSERT_EQ(rec.KeyWaits.size(), c.Shown ? 1u : 0u);
  if (c.Shown) {
    EXPECT_EQ(RowText(rec.KeyWaits[0], 1).rfind("Preview IN.TXT: page 1 of 4000, no. 1,", 0), 0u)
        << RowText(rec.KeyWaits[0], 1);
    EXPECT_EQ(RowText(rec.KeyWaits[0], 5).substr(0, 16), "     1/4000     ");
  }
}

INSTANTIATE_TEST_SUITE_P(Table, CountKeys, testing::ValuesIn(CountKeysCases), ByName());

// With {pages}, the count the status row gives and the last page the
// header names stay one when the input turns out shorter than counted.
TEST_F(PreviewTest, AnInputThatShrankEndsItsPagesCountWhereItEnds) {
  s.TopHeader = "{page}/{pages}";
  std::string text;
  for (int i = 1; i <= 30000; ++i) text += "line " + std::to_string(i) + " " + std::string(88, '.') + "\r\n";
  WriteBytes("IN.TXT", text);             // 600 pages, counted before the first one shows
  ShrinkingInput::Start("IN.TXT", text);  // cut to 100 KB as the first page is read
  Type("<End>");
  Type("<Esc>");
  Preview();
  SetBeforeRead(nullptr);
  ASSERT_TRUE(ShrinkingInput::Cut);
  ASSERT_EQ(rec.KeyWaits.size(), 2u);
  EXPECT_EQ(RowText(rec.KeyWaits[1], 1).rfind("Preview IN.TXT: page 21 of 21, no. 21,", 0), 0u)
      << RowText(rec.KeyWaits[1], 1);
  EXPECT_EQ(RowText(rec.KeyWaits[1], 5).substr(0, 12), "     21/21  ");
}

// Whatever the preview did, the screen, the cursor and its shape come back,
// and no file was touched: not the output, not the settings file.
TEST_F(PreviewTest, LeavesTheScreenAsItWasAndWritesNothing) {
  WriteBytes("IN.TXT", "one\r\ntwo\r\n");
  WriteBytes("OUT.TXT", "old pages\r\n");
  PaintDots();
  MoveCursor(con, 17, 4);
  UnderlineCursor(con);
  const Console before = con;
  const auto files = FolderFiles();
  Type("<PgDn><Down><Right><End>x<F2>");
  Preview();
  EXPECT_NE(RowText(rec.KeyWaits.at(0), 1).find("Preview"), std::string::npos);
  EXPECT_EQ(std::string(con.Mem, con.Mem + ScreenBytes), std::string(before.Mem, before.Mem + ScreenBytes));
  EXPECT_EQ(CursorColumn(con), 17);
  EXPECT_EQ(CursorRow(con), 4);
  EXPECT_EQ(ShapeOfCursor(con), CursorShape::Underline);
  EXPECT_EQ(ShapeOfCursor(rec.KeyWaits.at(0)), CursorShape::Hidden) << "no cursor over the pages";
  EXPECT_EQ(WindowOf(con), WindowOf(before));
  EXPECT_EQ(con.TextAttr, before.TextAttr);
  EXPECT_EQ(FolderFiles(), files);
}

// A pattern shows the pages of its first file, in name order.
TEST_F(PreviewTest, APatternShowsItsFirstFilesPages) {
  WriteBytes("B.TXT", "second\r\n");
  WriteBytes("A.TXT", "first\r\n");
  s.InputFile = "?.TXT";
  s.TopHeader = "{file}";
  Type("<Esc>");
  Preview();
  ASSERT_EQ(rec.KeyWaits.size(), 1u);
  EXPECT_EQ(RowText(rec.KeyWaits[0], 1).substr(0, 13), "Preview A.TXT");
}

// An input the job refuses gets the job's notice, and no preview.
TEST_F(PreviewTest, AnInputTheJobRefusesGetsItsNotice) {
  WriteBytes("EMPTY.TXT", "");
  WriteBytes("TAB.TXT", "a\tb\r\n");
  ASSERT_EQ(mkfifo("FIFO.TXT", 0600), 0);  // its open would wait for a writer
  SetForeground(con, 14);
  MoveCursor(con, 30, 20);
  const std::pair<std::string, std::vector<std::string>> refusals[] = {
      {"MISSING.TXT", {"MISSING.TXT NOT FOUND!"}},
      {"EMPTY.TXT", {"EMPTY.TXT: THE INPUT IS EMPTY"}},
      {"TAB.TXT", {"TAB.TXT: THE FIRST LINE HOLDS CHARACTER 9 IN COLUMN 2", "TAB.TXT: --encoding=utf-8 TAKES IT"}},
      {"", {" NOT FOUND!"}},
      {"FIFO.TXT", {"FIFO.TXT: A FIFO, NOT A REGULAR FILE"}},
      {"*.C", {"*.C NOT FOUND!"}},
      {"T?B.*", {"TAB.TXT: THE FIRST LINE HOLDS CHARACTER 9 IN COLUMN 2", "TAB.TXT: --encoding=utf-8 TAKES IT"}},
  };
  for (const auto& [name, expected] : refusals) {
    s.InputFile = name;
    PaintDots();
    const Console before = con;
    const std::vector<std::string> earlier = Notices();
    Preview();
    const std::vector<std::string> all = Notices();
    ASSERT_GE(all.size(), earlier.size()) << name;
    EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(earlier.size()), all.end()), expected);
    EXPECT_EQ(std::string(con.Mem, con.Mem + ScreenBytes), std::string(before.Mem, before.Mem + ScreenBytes));
    EXPECT_EQ(WindowOf(con), WindowOf(before)) << "the notice's window goes";
    EXPECT_EQ(ShapeOfCursor(con), ShapeOfCursor(before)) << "and its hidden cursor";
    EXPECT_EQ(con.TextAttr, before.TextAttr);
    EXPECT_EQ(CursorColumn(con), 30);
    EXPECT_EQ(CursorRow(con), 20);
  }
  EXPECT_TRUE(rec.KeyWaits.empty()) << "no key was waited for";
}

// The preview opens on what the job takes: a document's first line of
// UTF-8, which a code page 437 text job refuses.
TEST_F(PreviewTest, ShowsADocumentWhoseFirstLineIsUtf8) {
  WriteBytes("U.TXT", "caf\xC3\xA9\r\nsecond\r\n");
  s.InputFile = "U.TXT";
  s.OutputFile = "OUT.PDF";
  PushScript(p, "q");
  Preview();
  EXPECT_EQ(Notices(), std::vector<std::string>{});
  ASSERT_FALSE(rec.KeyWaits.empty());
  EXPECT_EQ(RowText(rec.KeyWaits.back(), 1).rfind("Preview U.TXT: page 1 of ", 0), 0u)
      << RowText(rec.KeyWaits.back(), 1);
}

}  // namespace
