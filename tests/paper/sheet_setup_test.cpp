// A document's sheets as --run makes them and readers see them: the paper
// and its orientation, two and four pages to a sheet in their order, frames,
// the text's size, the grid's least size, margins and the binding's side,
// and the pages printed with their labels.
#include "paper/sheet_setup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "support/case_name.h"
#include "support/pdf_tools.h"
#include "support/program_run.h"
#include "support/scratch_dir.h"
#include "support/settings_fixture.h"

namespace {

using Args = std::vector<std::string>;

constexpr double PointsPerMm = 72 / 25.4;

std::string Text(int lines) {
  std::string text;
  for (int i = 1; i <= lines; ++i) text += "line " + std::to_string(i) + " of the text\r\n";
  return text;
}

// A job of seven pages, each page numbered "Page N" from 1.
struct SheetsTest : testing::Test {
  WorkIn here;
  int JobPages = 0;
  void SetUp() override {
    JobSettings s = Defaults();
    s.InputFile = "notes.txt";
    s.PagePrefix = "Page ";
    WriteSettingsFile(s, "layout.dat");
    WriteBytes("notes.txt", Text(7 * s.BodyLength));
    JobPages = 7;
  }
  // The job written to name with options; its exit code, what it said in err.
  int Write(const std::string& name, const Args& options, std::string* err = nullptr,
            const std::vector<std::string>& env = {}) {
    ProgramRun run;
    run.Args = {"-r", "layout.dat", "-q", "-o", name, "--overwrite"};
    run.Args.insert(run.Args.end(), options.begin(), options.end());
    run.Env = env;
    const ProgramResult r = RunProgram(run);
    if (err) *err = r.Err;
    EXPECT_TRUE(r.Exited);
    return r.Code;
  }
};

// pdfinfo's "W x H pts", as numbers.
std::pair<double, double> SheetSize(const std::string& path, int page = 1) {
  std::string out;
  RunTool("pdfinfo -f " + std::to_string(page) + " -l " + std::to_string(page) + " " + Quoted(path), out);
  std::smatch m;
  static const std::regex size(R"(size: +([0-9.]+) x ([0-9.]+) pts)");
  if (!std::regex_search(out, m, size)) return {0, 0};
  return {std::stod(m[1]), std::stod(m[2])};
}

struct PaperCase {
  const char* Name;
  Args Options;
  std::vector<std::string> Env;
  double Width, Height;  // points
};

const PaperCase PaperCases[] = {
    {"a4", {"--paper=a4"}, {}, 595.276, 841.89},
    {"letter_in_capitals", {"--paper=LETTER"}, {}, 612, 792},
    {"a5", {"--paper=a5"}, {}, 419.528, 595.276},
    {"a3", {"--paper=a3"}, {}, 841.89, 1190.55},
    {"legal", {"--paper=legal"}, {}, 612, 1008},
    {"executive", {"--paper=executive"}, {}, 522, 756},
    {"b5", {"--paper=b5"}, {}, 498.898, 708.661},
    {"millimetres", {"--paper=210x148mm"}, {}, 595.276, 419.528},
    {"inches", {"--paper=8.5x5.5in"}, {}, 612, 396},
    {"landscape", {"--paper=a4", "--landscape"}, {}, 841.89, 595.276},
    {"two_up_is_landscape", {"--paper=a4", "--nup=2"}, {}, 841.89, 595.276},
    {"four_up_is_portrait", {"--paper=letter", "--nup=4"}, {}, 612, 792},
    {"four_up_landscape", {"--paper=letter", "--nup=4", "--landscape"}, {}, 792, 612},
    {"papersize_when_no_paper_is_given", {}, {"PAPERSIZE=legal"}, 612, 1008},
    {"paper_over_papersize", {"--paper=a5"}, {"PAPERSIZE=legal"}, 419.528, 595.276},
};

class SheetPaper : public SheetsTest, public testing::WithParamInterface<PaperCase> {};

TEST_P(SheetPaper, IsTheOneAskedFor) {
  const PaperCase& c = GetParam();
  std::string err;
  ASSERT_EQ(Write("out.pdf", c.Options, &err, c.Env), 0) << err;
  const auto [width, height] = SheetSize("out.pdf");
  EXPECT_NEAR(width, c.Width, 0.01);
  EXPECT_NEAR(height, c.Height, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Table, SheetPaper, testing::ValuesIn(PaperCases), ByName());

// Each page's place on a sheet of up pages (0: the first), x and y from the
// sheet's top left corner.
PdfArea PlaceOn(const std::pair<double, double>& sheet, int up, int place) {
  const int across = up >= 2 ? 2 : 1, down = up >= 4 ? 2 : 1;
  const double w = sheet.first / across, h = sheet.second / down;
  return {(place % across) * w, (place / across) * h, w, h};
}

// pdftotext's lines, the spaces that start them gone (a cut moves them).
std::vector<std::string> Trimmed(std::vector<std::string> lines) {
  for (std::string& line : lines)
    if (!line.empty() && line[0] == ' ') line.erase(0, 1);
  lines.erase(std::remove(lines.begin(), lines.end(), ""), lines.end());
  return lines;
}

struct UpCase {
  const char* Name;
  int Up;
  Args More;
};
const UpCase UpCases[] = {{"two", 2, {}}, {"four", 4, {}}, {"two_with_borders", 2, {"--borders"}}};

class SheetsUp : public SheetsTest, public testing::WithParamInterface<UpCase> {};

// Each place holds the job's page that the document of one page a sheet
// has, left to right, top to bottom.
TEST_P(SheetsUp, HoldTheJobsPagesInOrder) {
  const UpCase& c = GetParam();
  ASSERT_EQ(Write("one.pdf", {}), 0);
  Args options = {"--nup=" + std::to_string(c.Up)};
  options.insert(options.end(), c.More.begin(), c.More.end());
  ASSERT_EQ(Write("up.pdf", options), 0);
  EXPECT_EQ(PdfInfoField("up.pdf", "Pages"), std::to_string((JobPages + c.Up - 1) / c.Up));
  const auto sheet = SheetSize("up.pdf");
  for (int page = 1; page <= JobPages; ++page) {
    const std::vector<std::string> placed =
        Trimmed(PageTextLines("up.pdf", (page - 1) / c.Up + 1, PlaceOn(sheet, c.Up, (page - 1) % c.Up)));
    EXPECT_EQ(placed, Trimmed(PageTextLines("one.pdf", page))) << "page " << page;
  }
  // The last sheet's places past the job's end are empty.
  const int last = (JobPages - 1) / c.Up + 1;
  for (int place = (JobPages - 1) % c.Up + 1; place < c.Up; ++place)
    EXPECT_TRUE(Trimmed(PageTextLines("up.pdf", last, PlaceOn(sheet, c.Up, place))).empty()) << place;
}

INSTANTIATE_TEST_SUITE_P(Table, SheetsUp, testing::ValuesIn(UpCases), ByName());

// Columns of the page's picture dark over more than half its height: a
// frame's sides (text never is).
int FrameColumns(const std::string& path) {
  const Picture p = PagePicture(path, 1, 72);
  int columns = 0;
  for (int x = 0; x < p.Width; ++x) {
    int dark = 0;
    for (int y = 0; y < p.Height; ++y) dark += p.Rgb[(static_cast<size_t>(y) * p.Width + x) * 3] < 160;
    columns += dark > p.Height / 2;
  }
  return columns;
}

TEST_F(SheetsTest, BordersFrameEachPage) {
  ASSERT_EQ(Write("plain.pdf", {"--nup=2"}), 0);
  ASSERT_EQ(Write("framed.pdf", {"--nup=2", "--borders"}), 0);
  EXPECT_EQ(FrameColumns("plain.pdf"), 0);
  // Two sides of two frames: four lines, a dot or two each.
  const int framed = FrameColumns("framed.pdf");
  EXPECT_GE(framed, 4);
  EXPECT_LE(framed, 8);
}

// The distance between the baselines of the page's first two lines of
// text, in points.
double RowStep(const std::string& path) {
  const std::vector<PdfWord> words = PageWords(path, 1);
  std::vector<double> rows;
  for (const PdfWord& w : words)
    if (w.Text == "line") rows.push_back(w.YMin);
  if (rows.size() < 2) return 0;
  return rows[1] - rows[0];
}

TEST_F(SheetsTest, TheFontSizeGivenIsTheTexts) {
  ASSERT_EQ(Write("six.pdf", {"--font-size=6"}), 0);
  ASSERT_EQ(Write("nine.pdf", {"--font-size=9"}), 0);
  ASSERT_GT(RowStep("six.pdf"), 0);
  EXPECT_NEAR(RowStep("nine.pdf") / RowStep("six.pdf"), 1.5, 0.01);
  for (const char* path : {"six.pdf", "nine.pdf"})
    for (const PdfFont& f : PdfFonts(path)) EXPECT_TRUE(f.Embedded) << f.Name;
}

// A size the grid does not fit at is refused with the largest that fits,
// which is taken, and a hundredth more is not.
TEST_F(SheetsTest, AFontSizeTooLargeIsRefusedNamingTheLargestThatFits) {
  std::string err;
  EXPECT_NE(Write("big.pdf", {"--font-size=30"}, &err), 0);
  std::smatch m;
  static const std::regex refused(
      R"(big\.pdf: a page of 80 columns and \d+ rows does not fit at 30 pt: ([0-9.]+) pt is the largest size that fits)");
  ASSERT_TRUE(std::regex_search(err, m, refused)) << err;
  EXPECT_FALSE(std::filesystem::exists("big.pdf"));
  const double largest = std::stod(m[1]);
  EXPECT_GT(largest, 1);
  EXPECT_LT(largest, 12);
  EXPECT_EQ(Write("largest.pdf", {"--font-size=" + std::string(m[1])}, &err), 0) << err;
  char more[16];
  std::snprintf(more, sizeof more, "%.2f", largest + 0.01);
  EXPECT_NE(Write("more.pdf", {std::string("--font-size=") + more}, &err), 0);
  EXPECT_NE(err.find("does not fit at"), std::string::npos) << err;
}

// --fit makes the grid wider than the widest line and the longest page:
// a line of 150 characters is whole with 150 columns, cut at 132 without.
TEST_F(SheetsTest, FitMakesTheGridAtLeastThatLarge) {
  WriteBytes("notes.txt", std::string(150, 'w') + "\r\n" + Text(10));
  ASSERT_EQ(Write("plain.pdf", {}), 0);
  ASSERT_EQ(Write("fit.pdf", {"--fit=150x200"}), 0);
  const std::vector<std::string> plain = Trimmed(PageTextLines("plain.pdf", 1));
  const std::vector<std::string> fit = Trimmed(PageTextLines("fit.pdf", 1));
  EXPECT_NE(std::find(plain.begin(), plain.end(), std::string(131, 'w') + "\u00bb"), plain.end());
  EXPECT_NE(std::find(fit.begin(), fit.end(), std::string(150, 'w')), fit.end());
  // 200 rows of the fitted grid, and the page has only 66: they fill the
  // page's height.
  const double step = RowStep("fit.pdf"), height = SheetSize("fit.pdf").second;
  EXPECT_LE(step * 200, height - 2 * 36 + 0.01);
  EXPECT_GT(step * 200, (height - 2 * 36) * 0.9);
}

// The first glyph's x on a sheet: the grid's left edge, where the body's
// lines start.
double LeftEdge(const std::string& path, int page) {
  double left = 1e9;
  for (const PdfWord& w : PageWords(path, page)) left = std::min(left, w.XMin);
  return left;
}

TEST_F(SheetsTest, TheBindingIsOnTheLeftOfOddSheetsAndTheRightOfEven) {
  ASSERT_EQ(Write("bound.pdf", {"--margins=10,10,10,10", "--binding=20"}), 0);
  EXPECT_NEAR(LeftEdge("bound.pdf", 1), 30 * PointsPerMm, 0.5);
  EXPECT_NEAR(LeftEdge("bound.pdf", 2), 10 * PointsPerMm, 0.5);
  EXPECT_NEAR(LeftEdge("bound.pdf", 3), 30 * PointsPerMm, 0.5);
  ASSERT_EQ(Write("wide.pdf", {"--margins=25,5,10,10"}), 0);
  EXPECT_NEAR(LeftEdge("wide.pdf", 1), 25 * PointsPerMm, 0.5);
  EXPECT_NEAR(LeftEdge("wide.pdf", 2), 25 * PointsPerMm, 0.5);
  // Printing the backs alone, each keeps its binding on the right.
  ASSERT_EQ(Write("backs.pdf", {"--margins=10,10,10,10", "--binding=20", "--pages=even"}), 0);
  EXPECT_NEAR(LeftEdge("backs.pdf", 1), 10 * PointsPerMm, 0.5);
}

struct RangeCase {
  const char* Name;
  std::string Pages;
  std::vector<int> Printed;  // the job's pages, in order
  std::vector<PdfLabelRun> Labels;
};
const RangeCase RangeCases[] = {
    {"all", "1-", {1, 2, 3, 4, 5, 6, 7}, {{0, "Page ", 1}}},
    {"a list", "3-4,6-", {3, 4, 6, 7}, {{0, "Page ", 3}, {2, "Page ", 6}}},
    {"out of order and twice", "5,2,2-3", {2, 3, 5}, {{0, "Page ", 2}, {2, "Page ", 5}}},
    {"open at the start", "-2", {1, 2}, {{0, "Page ", 1}}},
    {"past the end", "6-40", {6, 7}, {{0, "Page ", 6}}},
    {"odd sheets", "odd", {1, 3, 5, 7}, {{0, "Page ", 1}, {1, "Page ", 3}, {2, "Page ", 5}, {3, "Page ", 7}}},
    {"even sheets", "even", {2, 4, 6}, {{0, "Page ", 2}, {1, "Page ", 4}, {2, "Page ", 6}}},
};

class SheetRanges : public SheetsTest, public testing::WithParamInterface<RangeCase> {};

TEST_P(SheetRanges, PrintThosePagesOfTheWholeJobWithTheirNumbers) {
  const RangeCase& c = GetParam();
  ASSERT_EQ(Write("all.pdf", {}), 0);
  std::string err;
  ASSERT_EQ(Write("some.pdf", {"--pages=" + c.Pages}, &err), 0) << err;
  ASSERT_EQ(PdfInfoField("some.pdf", "Pages"), std::to_string(c.Printed.size()));
  for (size_t i = 0; i < c.Printed.size(); ++i)
    EXPECT_EQ(PageTextLines("some.pdf", static_cast<int>(i + 1)), PageTextLines("all.pdf", c.Printed[i]))
        << "page " << c.Printed[i];
  EXPECT_EQ(PageLabels("some.pdf"), c.Labels);
}

INSTANTIATE_TEST_SUITE_P(Table, SheetRanges, testing::ValuesIn(RangeCases), ByName());

TEST_F(SheetsTest, PagesOfWhichTheJobHasNoneWriteNothing) {
  std::string err;
  EXPECT_EQ(Write("none.pdf", {"--pages=20-30"}, &err), 1);
  EXPECT_NE(err.find("none.pdf: none of the job's 7 pages is in 20-30"), std::string::npos) << err;
  EXPECT_FALSE(std::filesystem::exists("none.pdf"));
}

// A job of many files goes on the same sheets: the pages selected by their
// place in the whole job, each sheet labelled with its first page's number
// in its file, each file's bookmark at the sheet of its first page drawn.
TEST_F(SheetsTest, ManyFilesShareTheSheetsAndTheSelection) {
  const int body = Defaults().BodyLength;
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) WriteBytes(name, Text(3 * body));
  std::string err;
  ASSERT_EQ(Write("many.pdf", {"--nup=2", "--pages=2-5,9", "--", "a.txt", "b.txt", "c.txt"}, &err), 0) << err;
  ASSERT_EQ(PdfInfoField("many.pdf", "Pages"), "3");
  const std::vector<PdfLabelRun> labels = {{0, "Page ", 2}, {1, "Page ", 1}, {2, "Page ", 3}};
  EXPECT_EQ(PageLabels("many.pdf"), labels);
  const std::vector<std::pair<std::string, int>> bookmarks = {{"a.txt", 1}, {"b.txt", 2}, {"c.txt", 3}};
  EXPECT_EQ(PdfOutline("many.pdf"), bookmarks);
}

// Two pages to a sheet are labelled by the first's number.
TEST_F(SheetsTest, ASheetOfTwoPagesIsLabelledByItsFirst) {
  ASSERT_EQ(Write("two.pdf", {"--nup=2"}), 0);
  const std::vector<PdfLabelRun> expected = {{0, "Page ", 1}, {1, "Page ", 3}, {2, "Page ", 5}, {3, "Page ", 7}};
  EXPECT_EQ(PageLabels("two.pdf"), expected);
}

// PostScript gets the same sheets: its pages' size and count.
TEST_F(SheetsTest, APostScriptDocumentHasTheSameSheets) {
  ASSERT_EQ(Write("two.ps", {"--nup=2", "--paper=a5"}), 0);
  const std::string ps = ReadBytes("two.ps");
  EXPECT_NE(ps.find("%%DocumentMedia: 210x148mm 595 420 "), std::string::npos) << ps.substr(0, 400);
  EXPECT_NE(ps.find("%%Pages: 4"), std::string::npos);
}

}  // namespace
