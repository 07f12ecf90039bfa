// Pages on paper, read back by the tools a reader of the document has: the
// pages' count and size, the text of every page line for line and column for
// column, the fonts embedded as subsets with their Unicode maps, a document
// qpdf accepts, the layout bold and coloured, the same bytes for the same
// job and pages that look as their reference pictures (and the comparison
// that says so), and a sink that fails stops the document.
#include "paper/document.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/case_name.h"
#include "support/child_run.h"
#include "support/drawn_document.h"
#include "support/pdf_tools.h"
#include "support/pictures.h"
#include "support/scratch_dir.h"

namespace {

TEST(DocumentPages, OnePagePerPageDrawnOnThePapersSize) {
  struct Case {
    const char* Name;
    PaperSize Paper;
    int Pages;
    const char* Size;  // as pdfinfo names it
  };
  // A4 is 210 by 297 mm: 210 / 25.4 * 72 = 595.276 points and 297 / 25.4 * 72 = 841.89. Letter is
  // 8.5 by 11 inches, so 612 by 792.
  const Case cases[] = {
      {"A4, one page", PaperA4, 1, "595.276 x 841.89 pts (A4)"},
      {"A4, three pages", PaperA4, 3, "595.276 x 841.89 pts (A4)"},
      {"letter, two pages", PaperLetter, 2, "612 x 792 pts (letter)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ScratchDir dir;
    DocumentSetup setup = SmallSetup();
    setup.Paper = c.Paper;
    // An empty page is a page too.
    std::vector<TestPage> pages(static_cast<size_t>(c.Pages), TestPage{Body(U"text")});
    // In the one-page case this empties the only page, and the document must still count 1.
    pages.back() = {};
    const std::string path = DrawFile(dir, pages, setup);
    EXPECT_EQ(PdfInfoField(path, "Pages"), std::to_string(c.Pages));
    EXPECT_EQ(PdfInfoField(path, "Page size"), c.Size);
  }
}

struct TextCase {
  const char* Name;
  std::vector<TestPage> Pages;
  std::vector<std::vector<std::string>> Text;  // each page's, as pdftotext -layout reads it, spaces squeezed
  uint64_t Missing = 0, Cut = 0;
};

// Five blanks and 60 of these end at column 65, within the 80 columns of SmallSetup, so the lines
// are not cut. They stand before TextCases because its initialisation copies them.
const std::u32string Shades(60, U'\u2591'), Rule(60, U'\u2500');

std::vector<CellMark> AccentOnEvery(uint32_t columns) {
  std::vector<CellMark> marks;
  for (uint32_t col = 0; col < columns; ++col) marks.push_back({col, U'\u0301'});
  return marks;
}

std::string Repeated(const std::string& text, size_t times) {
  std::string out;
  while (times-- > 0) out += text;
  return out;
}

const TextCase TextCases[] = {
    {"layout and body lines",
     {{Layout(U"     Top header"), Layout(U"     " + Shades), Body(U"0000001 The quick brown fox"),
       Body(U"    indented body"), Layout(U"     " + Rule), Layout(U"                                   1")}},
     {{" Top header", " " + Utf8(Shades), "0000001 The quick brown fox", " indented body", " " + Utf8(Rule), " 1"}}},
    {"code page 437 characters",
     {{Body(U"caf\u00e9 \u2591\u2592\u2593 \u2500\u2502\u253c \u2665\u263a\u2302 \u00bd\u00b1\u221a")}},
     {{"café ░▒▓ ─│┼ ♥☺⌂ ½±√"}}},
    // Some glyphs' codes hold a byte that a PDF string escapes.
    {"every printable ASCII character",
     {{Body(U"!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`"),
       Body(U"abcdefghijklmnopqrstuvwxyz{|}~")}},
     {{"!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`", "abcdefghijklmnopqrstuvwxyz{|}~"}}},
    {"blanks and control characters are spaces",
     {{Body(std::u32string(U"a") + char32_t{0} + U"b\u0007c\u007fd\u0085e\tf")}},
     {{"a b c d e f"}}},
    {"several pages, each its own text",
     {{Body(U"first page")}, {Layout(U"header"), Body(U"second page")}, {Body(U"third page")}},
     {{"first page"}, {"header", "second page"}, {"third page"}}},
    {"a line wider than the grid is cut with a mark in its last cell",
     {{Body(std::u32string(100, U'x')), Body(U"next")}},
     {{std::string(79, 'x') + "\u00bb", "next"}},
     0,
     1},
    {"characters from a fallback face",
     {{Body(U"a\u10a0b \u1401 c"), Layout(U"\u10a0\u10a1")}},
     {{"a\u10a0b \u1401 c", "\u10a0\u10a1"}}},
    {"an accent reads with its letter",
     {{{LineKind::Body, U"cafe z", {{3, U'\u0301'}}}, {LineKind::Body, U"xe q", {{1, U'\u0323'}, {1, U'\u0302'}}}}},
     {{"cafe\u0301 z", "xe\u0323\u0302 q"}}},
    {"an accent on a character of a fallback face reads with it",
     {{{LineKind::Body, U"\u10a0 z", {{0, U'\u0301'}}}}},
     {{"\u10a0\u0301 z"}}},
    {"a line cut at the grid's edge keeps the accents of what it shows",
     {{{LineKind::Body, std::u32string(100, U'e'), AccentOnEvery(100)}}},
     {{Repeated("e\u0301", 79) + "\u00bb"}},
     0,
     1},
    {"a mark no font has reads with its letter, drawn as nothing and not counted",
     {{{LineKind::Body, U"a z", {{0, U'\U0001E94A'}}}}},
     {{"a\U0001E94A z"}}},
    // Only Standard Symbols PS of Type 1 has it (fonts-urw-base35).
    {"a character only a font of Type 1 has is the missing-glyph box", {{Body(U"a\uF8E5b")}}, {{"a\uF8E5b"}}, 1},
    {"a character no font has is the missing-glyph box, counted, and reads as itself",
     {{Body(U"x\u0378y \U0010FFFD")}},
     {{"x\u0378y \U0010FFFD"}},
     2},
};

class DocumentText : public testing::TestWithParam<TextCase> {};

TEST_P(DocumentText, EveryPageReadsAsItsLines) {
  const TextCase& c = GetParam();
  ScratchDir dir;
  Drawn drawn;
  const std::string path = DrawFile(dir, c.Pages, SmallSetup(), &drawn);
  // Stops here on a wrong count, as the loop below asks the tool for each expected page by its
  // number, counted from 1.
  ASSERT_EQ(drawn.Pages, c.Pages.size());
  for (size_t p = 0; p < c.Text.size(); ++p)
    EXPECT_EQ(PageTextLines(path, static_cast<int>(p + 1)), c.Text[p]) << "page " << p + 1;
  EXPECT_EQ(drawn.Missing, c.Missing);
  EXPECT_EQ(drawn.Cut, c.Cut);
}

INSTANTIATE_TEST_SUITE_P(Table, DocumentText, testing::ValuesIn(TextCases), ByName());

// A mark (an accent that takes no cell) is read with its character.
TEST(DocumentColumns, EveryWordStandsAtItsColumnAndRow) {
  struct Word {
    const char* Text;
    int Column, Row;
  };
  const TestPage page = {
      Layout(U"     header        7"),
      Body(U"ab  cd    ef"),
      Body(U""),
      Body(U"\t      gh"),
      Body(U"x\u0378y z"),
      // A wide character takes two cells: the word after it and a blank is in the fourth.
      Body(Wide(U'\U0001F600') + U" q \u10a0\u1401 r"),
      {LineKind::Body, U"cafe", {{3, U'\u0301'}}},
  };
  const Word words[] = {{"header", 5, 0}, {"7", 19, 0}, {"ab", 0, 1},        {"cd", 4, 1},
                        {"ef", 10, 1},    {"gh", 7, 3}, {"z", 4, 4},         {"\U0001F600", 0, 5},
                        {"q", 3, 5},      {"r", 8, 5},  {"cafe\u0301", 0, 6}};
  ScratchDir dir;
  const DocumentSetup setup = SmallSetup();
  Drawn drawn;
  const std::string path = DrawFile(dir, {page}, setup, &drawn);
  const std::vector<PdfWord> found = PageWords(path, 1);
  for (const Word& w : words) {
    SCOPED_TRACE(w.Text);
    bool seen = false;
    for (const PdfWord& f : found) {
      if (f.Text != w.Text) continue;
      seen = true;
      EXPECT_EQ(std::lround((f.XMin - setup.Margins.Left) / drawn.CellWidth), w.Column);
      // A word's box starts at the top of its row.
      EXPECT_EQ(std::lround((f.YMin - setup.Margins.Top) / drawn.RowHeight), w.Row);
    }
    EXPECT_TRUE(seen);
  }
}

// A page with all the kinds of face a document embeds: the body's, the
// layout's, a fallback and the missing-glyph box.
const TestPage EveryFace = {Layout(U"     header \u2591\u2591"), Body(U"body \u00e9 \u2500"), Body(U"\u10a0 \u0378"),
                            Layout(U"\u10a0"), Body(Wide(U'\U0001F600'))};

TEST(DocumentFonts, EveryFontIsAnEmbeddedSubsetWithAUnicodeMap) {
  ScratchDir dir;
  const std::string path = DrawFile(dir, {EveryFace, EveryFace}, SmallSetup());
  const std::vector<PdfFont> fonts = PdfFonts(path);
  // At least the book face, the bold face and one fallback.
  ASSERT_GE(fonts.size(), 3u);
  bool book = false, bold = false;
  for (const PdfFont& f : fonts) {
    SCOPED_TRACE(f.Name);
    EXPECT_TRUE(f.Embedded);
    EXPECT_TRUE(f.Subset);
    EXPECT_TRUE(f.Unicode);
    // A subset's name has a tag and a plus sign before the font's own, as in
    // ABCDEF+DejaVuSansMono. Comparing the end skips the tag, and the bold name, which ends in
    // -Bold, is not taken for the book one.
    book = book || f.Name.ends_with("+DejaVuSansMono");
    bold = bold || f.Name.ends_with("+DejaVuSansMono-Bold");
  }
  EXPECT_TRUE(book && bold);
  std::string out;
  EXPECT_EQ(RunTool("qpdf --check " + Quoted(path), out), 0) << out;
}

TEST(DocumentMetadata, TitleCreatorAndTheDatesGiven) {
  ScratchDir dir;
  DocumentSetup setup = SmallSetup();
  // The é takes the title outside ASCII, so its encoding in the document is tested too.
  setup.Title = "caf\u00e9 notes.txt";
  setup.Creator = "leaftrim 9Z99";
  // Seconds since the Unix epoch; both dates of the document must show this one moment.
  setup.Date = 1700000000;
  const std::string path = DrawFile(dir, {EveryFace}, setup);
  EXPECT_EQ(PdfInfoField(path, "Title"), setup.Title);
  EXPECT_EQ(PdfInfoField(path, "Creator"), setup.Creator);
  EXPECT_EQ(PdfInfoField(path, "CreationDate"), "Tue Nov 14 22:13:20 2023 UTC");
  EXPECT_EQ(PdfInfoField(path, "ModDate"), "Tue Nov 14 22:13:20 2023 UTC");
}

// A bookmark leads to the page drawn after it, named as given (broken
// UTF-8 and control characters replaced, as in the title).
TEST(DocumentBookmarks, LeadToThePageDrawnNext) {
  ScratchDir dir;
  Document doc;
  StringSink sink;
  ASSERT_TRUE(OpenDocument(doc, SmallSetup(), sink)) << doc.Error;
  const std::vector<DocumentLine> none;
  AddBookmark(doc, "src/a.c");
  ASSERT_TRUE(DrawPage(doc, none));
  ASSERT_TRUE(DrawPage(doc, none));
  AddBookmark(doc, "caf\xC3\xA9\x1B\xFF.c");
  ASSERT_TRUE(DrawPage(doc, none));
  ASSERT_TRUE(CloseDocument(doc)) << doc.Error;
  const std::string path = dir.File("marks.pdf");
  WriteBytes(path, sink.Bytes);
  EXPECT_EQ(PdfOutline(path),
            (std::vector<std::pair<std::string, int>>{{"src/a.c", 1}, {"caf\xC3\xA9?\xEF\xBF\xBD.c", 3}}));
}

TEST(DocumentPostScript, TheSamePagesWithTheirHeader) {
  DocumentSetup setup = SmallSetup();
  setup.Kind = DocumentKind::PostScript;
  setup.Creator = "leaftrim 9Z99";
  setup.Date = 1700000000;
  const Drawn d = Draw({EveryFace, {Body(U"second")}, {}}, setup);
  ASSERT_TRUE(d.Ok) << d.Error;
  EXPECT_TRUE(
      d.Bytes.starts_with("%!PS-Adobe-3.0\n%%Creator: leaftrim 9Z99\n%%CreationDate: Tue Nov 14 22:13:20 2023\n"))
      << d.Bytes.substr(0, 200);
  EXPECT_NE(d.Bytes.find("\n%%Title: notes.txt\n"), std::string::npos);
  EXPECT_NE(d.Bytes.find("\n%%Pages: 3\n"), std::string::npos);
  size_t pages = 0;
  // The colon and blank after Page keep the %%Pages: line out of the count, and the newline before
  // it accepts the comment only at the start of a line. The empty third page counts as well.
  for (size_t at = d.Bytes.find("\n%%Page: "); at != std::string::npos; at = d.Bytes.find("\n%%Page: ", at + 1))
    ++pages;
  EXPECT_EQ(pages, 3u);
  EXPECT_TRUE(d.Bytes.ends_with("%%EOF\n"));
}

// The golden job: two small pages of every face.
DocumentSetup GoldenSetup() {
  DocumentSetup setup = SmallSetup(6, 40);
  setup.Creator = "leaftrim golden";
  setup.Date = 1700000000;
  return setup;
}

const std::vector<TestPage> GoldenPages = {EveryFace, {Body(U"page two"), Body(std::u32string(50, U'y'))}};

TEST(DocumentGolden, TheSameJobGivesTheSameBytes) {
  for (const DocumentKind kind : {DocumentKind::Pdf, DocumentKind::PostScript}) {
    SCOPED_TRACE(kind == DocumentKind::Pdf ? "PDF" : "PostScript");
    DocumentSetup setup = GoldenSetup();
    setup.Kind = kind;
    const Drawn first = Draw(GoldenPages, setup), second = Draw(GoldenPages, setup);
    ASSERT_TRUE(first.Ok) << first.Error;
    EXPECT_TRUE(first.Bytes == second.Bytes);
  }
}

// Its pages look as their reference pictures (LEAFTRIM_WRITE_GOLDEN=1
// writes them anew after a deliberate change); the bytes that draw them are
// cairo's to choose.
TEST(DocumentGolden, ItsPagesAreTheReferencePictures) {
  ScratchDir dir;
  const std::string path = DrawFile(dir, GoldenPages, GoldenSetup());
  for (int page = 1; page <= 2; ++page)
    ExpectPageAsReference(
        path, page,
        std::string(LEAFTRIM_SOURCE_DIR) + "/tests/paper/golden/small-" + std::to_string(page) + "-ref.png");
}

// --- The comparison of a page with its reference ------------------------------

// The first golden page drawn with a change, as a picture.
Picture GoldenPicture(const ScratchDir& dir, const TestPage& page, Drawn* drawn = nullptr) {
  return PagePicture(DrawFile(dir, {page}, GoldenSetup(), drawn), 1, ReferenceDpi);
}

TestPage Changed(const std::function<void(TestPage&)>& change) {
  TestPage page = EveryFace;
  change(page);
  return page;
}

// Every pixel moved right by one, the first column left white.
Picture OnePixelOver(Picture p) {
  for (int y = 0; y < p.Height; ++y) {
    uint8_t* row = &p.Rgb[static_cast<size_t>(y) * static_cast<size_t>(p.Width) * 3];
    std::copy_backward(row, row + (p.Width - 1) * 3, row + p.Width * 3);
    std::fill(row, row + 3, uint8_t{255});
  }
  return p;
}

// The layout drawn in the book face with its own colour: the page with its
// layout as body (black book strokes), those rows' ink then turned from
// black to the colour of the reference's layout.
Picture BoldLost(const ScratchDir& dir, const Picture& reference) {
  uint8_t colour[3] = {255, 255, 255};
  for (size_t at = 0; at < reference.Rgb.size(); at += 3)
    if (reference.Rgb[at + 2] - reference.Rgb[at] > colour[2] - colour[0]) std::copy_n(&reference.Rgb[at], 3, colour);
  Drawn drawn;
  Picture p = GoldenPicture(dir, Changed([](TestPage& page) {
                              for (TestLine& line : page) line.Kind = LineKind::Body;
                            }),
                            &drawn);
  const double dots = ReferenceDpi / 72.0, margin = GoldenSetup().Margins.Left;
  for (size_t row = 0; row < EveryFace.size(); ++row) {
    if (!IsLayout(EveryFace[row].Kind)) continue;
    const int top = static_cast<int>((margin + static_cast<double>(row) * drawn.RowHeight) * dots);
    const int bottom = static_cast<int>((margin + static_cast<double>(row + 1) * drawn.RowHeight) * dots);
    for (int y = top; y < bottom; ++y)
      for (int x = 0; x < p.Width; ++x) {
        uint8_t* pixel = &p.Rgb[(static_cast<size_t>(y) * static_cast<size_t>(p.Width) + static_cast<size_t>(x)) * 3];
        const int ink = 255 - pixel[0];
        for (int i = 0; i < 3; ++i) pixel[i] = static_cast<uint8_t>(255 - ink * (255 - colour[i]) / 255);
      }
  }
  return p;
}

struct ChangeCase {
  const char* Name;
  std::function<Picture(const ScratchDir&, const Picture& reference)> Drawn;
  bool Same;  // whether it passes for the reference page
};

const ChangeCase ChangeCases[] = {
    {"the same page drawn again", [](const ScratchDir& dir, const Picture&) { return GoldenPicture(dir, EveryFace); },
     true},
    {"the same page in other bytes",
     [](const ScratchDir& dir, const Picture&) {
       const std::string path = DrawFile(dir, {EveryFace}, GoldenSetup()), other = dir.File("other.pdf");
       std::string out;
       EXPECT_EQ(
           RunTool("qpdf --object-streams=generate --compress-streams=n " + Quoted(path) + " " + Quoted(other), out), 0)
           << out;
       EXPECT_FALSE(ReadBytes(other) == ReadBytes(path));
       return PagePicture(other, 1, ReferenceDpi);
     },
     true},
    {"every edge a pixel over", [](const ScratchDir&, const Picture& reference) { return OnePixelOver(reference); },
     true},
    {"the ink a quarter lighter",
     [](const ScratchDir&, const Picture& reference) {
       Picture p = reference;
       for (uint8_t& c : p.Rgb) c = static_cast<uint8_t>(c + (255 - c) / 4);
       return p;
     },
     true},
    {"a line moved down a row",
     [](const ScratchDir& dir, const Picture&) {
       return GoldenPicture(dir, Changed([](TestPage& page) { page.insert(page.begin() + 1, Body(U"")); }));
     },
     false},
    {"a word moved a column",
     [](const ScratchDir& dir, const Picture&) {
       return GoldenPicture(dir, Changed([](TestPage& page) { page[0].Cells = U" " + page[0].Cells; }));
     },
     false},
    {"a letter changed",
     [](const ScratchDir& dir, const Picture&) {
       return GoldenPicture(dir, Changed([](TestPage& page) { page[1].Cells[3] = U'v'; }));
     },
     false},
    {"an accent lost",
     [](const ScratchDir& dir, const Picture&) {
       return GoldenPicture(dir, Changed([](TestPage& page) { page[1].Cells[5] = U'e'; }));
     },
     false},
    {"the layout drawn as the body",
     [](const ScratchDir& dir, const Picture&) {
       return GoldenPicture(dir, Changed([](TestPage& page) { page[0].Kind = LineKind::Body; }));
     },
     false},
    {"the bold lost, the colour kept", BoldLost, false},
    {"the layout a lighter blue",
     [](const ScratchDir&, const Picture& reference) {
       Picture p = reference;
       // Two thirds of the blue ink where the ink is the layout's.
       for (size_t at = 0; at < p.Rgb.size(); at += 3)
         if (p.Rgb[at + 2] > p.Rgb[at] + 20) p.Rgb[at + 2] = static_cast<uint8_t>(255 - (255 - p.Rgb[at + 2]) * 2 / 3);
       return p;
     },
     false},
};

class PageAgainstReference : public testing::TestWithParam<ChangeCase> {};

TEST_P(PageAgainstReference, PassesOnlyWhatAReaderSeesAsTheSamePage) {
  ScratchDir dir;
  const Picture reference = GoldenPicture(dir, EveryFace);
  ASSERT_GT(reference.Width, 0);
  const std::string difference = PictureDifference(GetParam().Drawn(dir, reference), reference);
  EXPECT_EQ(difference.empty(), GetParam().Same) << difference;
}

INSTANTIATE_TEST_SUITE_P(Table, PageAgainstReference, testing::ValuesIn(ChangeCases), ByName());

// A reference kept as a PNG is the picture it was made of.
TEST(PageAgainstReference, AReferenceReadsBackAsItWasWritten) {
  ScratchDir dir;
  const Picture picture = GoldenPicture(dir, EveryFace);
  ASSERT_TRUE(WritePng(dir.File("page-ref.png"), picture));
  const Picture back = ReadPng(dir.File("page-ref.png"));
  EXPECT_EQ(back.Width, picture.Width);
  EXPECT_EQ(back.Height, picture.Height);
  EXPECT_TRUE(back.Rgb == picture.Rgb);
  EXPECT_EQ(ReadPng(dir.File("none.png")).Width, 0);
}

// The layout's rows hold the dark colour and no black; the body's black and
// no colour.
TEST(DocumentColours, TheLayoutIsBoldAndDarkTheBodyBlack) {
  ScratchDir dir;
  DocumentSetup setup = SmallSetup(4, 40);
  Drawn drawn;
  const TestPage page = {Layout(U"HEADER HEADER"), Body(U"body body"), Layout(U"\u2500\u2500\u2500\u2500"),
                         Body(U"more")};
  const std::string path = DrawFile(dir, {page}, setup, &drawn);
  constexpr int Dpi = 144;
  const Picture picture = PagePicture(path, 1, Dpi);
  ASSERT_GT(picture.Width, 0);
  const double dots = Dpi / 72.0;
  std::vector<int> coloured(page.size()), black(page.size()), inked(page.size());
  for (size_t row = 0; row < page.size(); ++row) {
    const int top = static_cast<int>((setup.Margins.Top + static_cast<double>(row) * drawn.RowHeight) * dots);
    const int bottom = static_cast<int>((setup.Margins.Top + static_cast<double>(row + 1) * drawn.RowHeight) * dots);
    for (int y = top; y < bottom; ++y)
      for (int x = 0; x < picture.Width; ++x) {
        const uint8_t* p = &picture.Rgb[(static_cast<size_t>(y) * picture.Width + x) * 3];
        if (p[0] > 200 && p[1] > 200 && p[2] > 200) continue;
        ++inked[row];
        // Anti-aliased black is grey; the layout's colour has more blue
        // than red.
        if (p[2] > p[0] + 40) ++coloured[row];
        if (p[0] < 60 && p[1] < 60 && p[2] < 60) ++black[row];
      }
  }
  for (size_t row = 0; row < page.size(); ++row) {
    SCOPED_TRACE(row);
    ASSERT_GT(inked[row], 0);
    if (IsLayout(page[row].Kind)) {
      EXPECT_GT(coloured[row], inked[row] / 2);
      EXPECT_EQ(black[row], 0);
    } else {
      EXPECT_EQ(coloured[row], 0);
      EXPECT_GT(black[row], 0);
    }
  }
}

// The layout's lines are bold: DejaVu's bold, and a face with no bold of
// its own drawn thicker, as cairo draws it. Bold strokes cover more of
// their row than the same letters' book ones: on white, both colours leave
// 255 - 255 * coverage of red.
struct WeightCase {
  const char* Name;
  std::u32string Text;
  std::vector<std::string> Fonts;  // besides DejaVu
};

const WeightCase WeightCases[] = {
    {"DejaVu Sans Mono Bold", U"MMMMMMMMMM", {}},
    {"WenQuanYi Zen Hei, which has no bold",
     Wide(U'\u65e5') + Wide(U'\u672c') + Wide(U'\u8a9e') + Wide(U'\u6587'),
     {"/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc"}},
};

void PrintTo(const WeightCase& c, std::ostream* os) { *os << c.Name; }

class DocumentWeights : public testing::TestWithParam<WeightCase> {};

TEST_P(DocumentWeights, TheLayoutIsDrawnBold) {
  const WeightCase& c = GetParam();
  for (const std::string& font : c.Fonts)
    if (!std::filesystem::exists(font)) GTEST_SKIP() << font << " is missing";
  ScratchDir dir;
  const DocumentSetup setup = SmallSetup(4, 40);
  Drawn drawn;
  constexpr int Dpi = 144;
  const double dots = Dpi / 72.0;
  const Picture both =
      PagePicture(DrawWithFonts(dir, {{Layout(c.Text), Body(c.Text)}}, setup, c.Fonts, &drawn), 1, Dpi);
  ASSERT_GT(both.Width, 0);
  std::vector<int> ink(2);
  for (size_t row = 0; row < 2; ++row)
    for (int y = static_cast<int>((setup.Margins.Top + static_cast<double>(row) * drawn.RowHeight) * dots);
         y < static_cast<int>((setup.Margins.Top + static_cast<double>(row + 1) * drawn.RowHeight) * dots); ++y)
      for (int x = 0; x < both.Width; ++x) {
        const uint8_t* p = &both.Rgb[(static_cast<size_t>(y) * both.Width + x) * 3];
        ink[row] += 255 - p[0];
      }
  EXPECT_GT(ink[0], ink[1] * 5 / 4);
}

INSTANTIATE_TEST_SUITE_P(Table, DocumentWeights, testing::ValuesIn(WeightCases), ByName());

// Items of the outline and page labels marked between pages reach a
// reader of the PDF (qpdf's report of them).
TEST(DocumentOutline, ItemsAndLabelsStartAtTheNextPage) {
  ScratchDir dir;
  StringSink sink;
  Document doc;
  ASSERT_TRUE(OpenDocument(doc, SmallSetup(), sink));
  const std::vector<DocumentLine> none;
  for (int page = 0; page < 4; ++page) {
    if (page == 1) {
      MarkOutline(doc, "second.txt");
      LabelPages(doc, {PdfLabelStyle::UpperRoman, "", 1});
    }
    ASSERT_TRUE(DrawPage(doc, none));
  }
  ASSERT_TRUE(CloseDocument(doc)) << doc.Error;
  WriteBytes(dir.File("marked.pdf"), sink.Bytes);
  std::string json;
  ASSERT_EQ(RunTool("qpdf --json --json-key=outlines --json-key=pagelabels " + Quoted(dir.File("marked.pdf")), json),
            0);
  EXPECT_NE(json.find("\"destpageposfrom1\": 2"), std::string::npos) << json;
  EXPECT_NE(json.find("\"title\": \"second.txt\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"index\": 1"), std::string::npos) << json;
  EXPECT_NE(json.find("\"/S\": \"/R\""), std::string::npos) << json;
}

TEST(DocumentFailure, ASinkThatRefusesStopsTheDocument) {
  for (const DocumentKind kind : {DocumentKind::Pdf, DocumentKind::PostScript}) {
    SCOPED_TRACE(kind == DocumentKind::Pdf ? "PDF" : "PostScript");
    DocumentSetup setup = SmallSetup();
    setup.Kind = kind;
    StringSink sink;
    // Far less than 200 pages need, so the refusal comes before the document is complete.
    // Whichever call meets it, Ok must be false and the error the same.
    sink.Room = 3000;
    const Drawn d = Draw(std::vector<TestPage>(200, EveryFace), setup, sink);
    EXPECT_FALSE(d.Ok);
    EXPECT_EQ(d.Error, "the document could not be written");
  }
}

TEST(DocumentFailure, APageWithNoRoomIsRefused) {
  struct Case {
    const char* Name;
    uint16_t Rows, Columns;
    double Margin;
  };
  const Case cases[] = {
      {"no rows", 0, 80, 36}, {"no columns", 60, 0, 36}, {"margins wider than the paper", 60, 80, 300}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    DocumentSetup setup = SmallSetup(c.Rows, c.Columns);
    setup.Margins = {c.Margin, c.Margin, c.Margin, c.Margin};
    StringSink sink;
    Document doc;
    EXPECT_FALSE(OpenDocument(doc, setup, sink));
    EXPECT_EQ(doc.Error, "the page has no room for the text");
    EXPECT_FALSE(DrawPage(doc, {}));
    EXPECT_TRUE(sink.Bytes.empty());
  }
}

TEST(DocumentFailure, WithoutDejaVuSansMonoNothingIsWritten) {
  // fontconfig reads its configuration once per process: the child reads it
  // anew, from a file that names no fonts.
  ScratchDir dir;
  // The only font directory named is one this test never creates, and the cache is kept in the
  // scratch directory too.
  WriteBytes(dir.File("fonts.conf"), "<?xml version=\"1.0\"?>\n<fontconfig><dir>" + dir.File("none") +
                                         "</dir><cachedir>" + dir.File("cache") + "</cachedir></fontconfig>\n");
  const ChildResult r = RunInChild([&] {
    // The variable must be set before fontconfig is initialised again, since that is when the file
    // it names is read.
    setenv("FONTCONFIG_FILE", dir.File("fonts.conf").c_str(), 1);
    FcInitReinitialize();
    StringSink sink;
    Document doc;
    const bool opened = OpenDocument(doc, SmallSetup(), sink);
    // The child's result reaches the parent as text: whether the document opened, its error, and
    // the number of bytes written, which must be 0.
    Report(std::string(opened ? "opened" : "refused") + ": " + doc.Error + ", " + std::to_string(sink.Bytes.size()));
  });
  EXPECT_EQ(r.Out, "refused: no font DejaVu Sans Mono (Debian's fonts-dejavu-core), 0");
}

// A font file cut short behind a stale fontconfig cache (which still lists
// it as whole) is named, with FreeType's reason, where cairo says "out of
// memory".
struct DamagedFontCase {
  const char* Name;
  const char* File;  // of the folder's two, the one cut short
  const char* Style;
};

const DamagedFontCase DamagedFontCases[] = {
    {"the bold face", "DejaVuSansMono-Bold.ttf", "Bold"},
    {"the book face", "DejaVuSansMono.ttf", "Book"},
};

// The system's file of DejaVu Sans Mono in style; empty when it has none.
std::string SystemFontFile(const char* style) {
  FcPattern* request =
      FcNameParse(reinterpret_cast<const FcChar8*>((std::string("DejaVu Sans Mono:style=") + style).c_str()));
  FcConfigSubstitute(nullptr, request, FcMatchPattern);
  FcDefaultSubstitute(request);
  FcResult result;
  FcPattern* font = FcFontMatch(nullptr, request, &result);
  FcPatternDestroy(request);
  FcChar8* file = nullptr;
  std::string found;
  if (font != nullptr && FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch)
    found = reinterpret_cast<const char*>(file);
  if (font != nullptr) FcPatternDestroy(font);
  return found.find("DejaVuSansMono") != std::string::npos ? found : std::string();
}

class DamagedFont : public testing::TestWithParam<DamagedFontCase> {};

TEST_P(DamagedFont, IsNamedWithItsFault) {
  const DamagedFontCase& c = GetParam();
  ScratchDir dir;
  std::filesystem::create_directory(dir.File("fonts"));
  for (const char* style : {"Book", "Bold"}) {
    const std::string file = SystemFontFile(style);
    if (file.empty()) GTEST_SKIP() << "no DejaVu Sans Mono " << style << " (Debian's fonts-dejavu-core)";
    std::filesystem::copy_file(file, dir.File("fonts/" + std::filesystem::path(file).filename().string()));
  }
  const std::string damaged = dir.File(std::string("fonts/") + c.File);
  ASSERT_TRUE(std::filesystem::exists(damaged));
  WriteBytes(dir.File("fonts.conf"), "<?xml version=\"1.0\"?>\n<fontconfig><dir>" + dir.File("fonts") +
                                         "</dir><cachedir>" + dir.File("cache") + "</cachedir></fontconfig>\n");
  // fontconfig reads its configuration once per process: each child reads
  // it anew, the first writing the cache while the files are whole.
  const auto open = [&] {
    return RunInChild([&] {
      setenv("FONTCONFIG_FILE", dir.File("fonts.conf").c_str(), 1);
      FcInitReinitialize();
      StringSink sink;
      Document doc;
      Report(OpenDocument(doc, SmallSetup(), sink) ? "opened" : doc.Error);
    });
  };
  ASSERT_EQ(open().Out, "opened");
  // Cut in place: the folder's time, which the cache is checked by, stays.
  std::filesystem::resize_file(damaged, 50000);
  EXPECT_EQ(open().Out, "the font file " + damaged + " cannot be read: unknown file format");
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedFont, testing::ValuesIn(DamagedFontCases), ByName());

}  // namespace
