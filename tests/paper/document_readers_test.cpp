// A document reads right whoever reads it: poppler, ghostscript and MuPDF
// each find its pages, copy out the page's characters (a fallback face's,
// a wide CJK character's, one drawn as the missing-glyph box, a letter with
// its accent) and draw what poppler draws; qpdf finds it whole. And a page
// drawn as PDF looks as cairo draws the same page.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "paper/document.h"
#include "support/case_name.h"
#include "support/drawn_document.h"
#include "support/pdf_tools.h"
#include "support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// The page every reader reads: each line, then as it reads back. Every
// character below U+10000: ghostscript's txtwrite garbles those above,
// whoever wrote the file.
const TestPage ReadersPage = {
    Layout(U"     header \u2591\u2591 7 " + Wide(U'\u6587')),  // WenQuanYi has no bold: emboldened
    Body(U"body caf\u00e9 \u2500\u2502\u253c"),
    Body(U"\u10a0\u10a1 from a fallback face"),
    Body(U"x\u0378y the box"),
    {LineKind::Body, U"cafe z", {{3, U'\u0301'}}},
    Body(Wide(U'\u65e5') + Wide(U'\u672c') + Wide(U'\u8a9e') + U" wide"),
    Body(std::u32string(100, U'w')),
};
const std::vector<std::string> ReadersText = {
    "header \u2591\u2591 7 \u6587",
    "body caf\u00e9 \u2500\u2502\u253c",
    "\u10a0\u10a1 from a fallback face",
    "x\u0378y the box",
    "cafe\u0301 z",
    "\u65e5\u672c\u8a9e wide",
    std::string(79, 'w') + "\u00bb",
};
constexpr const char* CjkFont = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";

// The page as kind, with DejaVu and WenQuanYi Zen Hei the only fonts; its
// path.
std::string DrawWithOwnFonts(const ScratchDir& dir, DocumentKind kind) {
  DocumentSetup setup = SmallSetup(10, 80);
  setup.Kind = kind;
  Drawn drawn;
  const std::string path = DrawWithFonts(dir, {ReadersPage}, setup, {CjkFont}, &drawn);
  EXPECT_EQ(drawn.Missing, 1u);
  return path;
}

// Two pictures of one page, each dot's grey; a page's size is rounded
// each reader's own way, so a dot more or less at the right and at the
// bottom is left out. Empty when they differ by more.
struct Pair {
  const Picture &A, &B;
  int Width = 0, Height = 0;
  Pair(const Picture& a, const Picture& b) : A(a), B(b) {
    if (std::abs(a.Width - b.Width) <= 1 && std::abs(a.Height - b.Height) <= 1)
      Width = std::min(a.Width, b.Width), Height = std::min(a.Height, b.Height);
  }
  static int Grey(const Picture& p, int x, int y) {
    const uint8_t* dot = &p.Rgb[(static_cast<size_t>(y) * p.Width + x) * 3];
    return (dot[0] + dot[1] + dot[2]) / 3;
  }
  static bool Like(int g, int h) { return std::abs(g - h) <= 64; }  // within a quarter of white
};

// The share of the dots with ink that have no dot of like grey at their
// place or next to it in the other picture: one renderer's pictures of
// pages drawn alike, rounded a dot apart here and there.
double DotsApart(const Picture& a, const Picture& b) {
  const Pair p(a, b);
  const auto unmatched = [&p](const Picture& one, const Picture& other, int x, int y) {
    const int g = Pair::Grey(one, x, y);
    for (int ny = std::max(0, y - 1); ny <= std::min(p.Height - 1, y + 1); ++ny)
      for (int nx = std::max(0, x - 1); nx <= std::min(p.Width - 1, x + 1); ++nx)
        if (Pair::Like(Pair::Grey(other, nx, ny), g)) return false;
    return true;
  };
  int inked = 0, differ = 0;
  for (int y = 0; y < p.Height; ++y)
    for (int x = 0; x < p.Width; ++x) {
      if (Pair::Grey(a, x, y) > 250 && Pair::Grey(b, x, y) > 250) continue;  // paper in both
      ++inked;
      differ += unmatched(a, b, x, y) || unmatched(b, a, x, y);
    }
  return inked == 0 ? 1 : static_cast<double>(differ) / inked;
}

// The share of the 4 x 4 dot squares with ink whose mean grey is not alike:
// two renderers' pictures of a page, each smoothing and hinting glyphs its
// own way.
double SquaresApart(const Picture& a, const Picture& b) {
  const Pair p(a, b);
  const auto mean = [](const Picture& one, int x, int y) {
    int sum = 0;
    for (int dy = 0; dy < 4; ++dy)
      for (int dx = 0; dx < 4; ++dx) sum += Pair::Grey(one, x + dx, y + dy);
    return sum / 16;
  };
  int inked = 0, differ = 0;
  for (int y = 0; y + 4 <= p.Height; y += 4)
    for (int x = 0; x + 4 <= p.Width; x += 4) {
      const int ga = mean(a, x, y), gb = mean(b, x, y);
      if (ga > 250 && gb > 250) continue;
      ++inked;
      differ += !Pair::Like(ga, gb);
    }
  return inked == 0 ? 1 : static_cast<double>(differ) / inked;
}

struct ReaderCase {
  const char* Name;
  const char* Tool;
  const char* Package;
  std::function<std::vector<std::string>(const std::string&)> Text;
  std::function<Picture(const std::string&, int)> Render;
  std::function<std::string(const std::string&)> Pages;  // the count it finds
};

std::string ToolOutput(const std::string& command) {
  std::string out;
  RunTool(command, out);
  return out;
}

const ReaderCase ReaderCases[] = {
    {"poppler", "pdftotext", "poppler-utils",
     [](const std::string& path) {
       std::vector<std::string> lines = PageTextLines(path, 1);
       for (std::string& line : lines)
         if (line.starts_with(' ')) line.erase(0, 1);
       return lines;
     },
     [](const std::string& path, int dpi) { return PagePicture(path, 1, dpi); },
     [](const std::string& path) { return PdfInfoField(path, "Pages"); }},
    {"ghostscript", "gs", "ghostscript", [](const std::string& path) { return GhostscriptTextLines(path, 1); },
     [](const std::string& path, int dpi) { return GhostscriptPicture(path, 1, dpi); },
     [](const std::string& path) {
       std::string count =
           ToolOutput("gs -q -dNODISPLAY -dNOSAFER -c '(" + path + ") (r) file runpdfbegin pdfpagecount = quit'");
       return count.substr(0, count.find('\n'));
     }},
    {"MuPDF", "mutool", "mupdf-tools", [](const std::string& path) { return MuPdfTextLines(path, 1); },
     [](const std::string& path, int dpi) { return MuPdfPicture(path, 1, dpi); },
     [](const std::string& path) {
       const std::string info = ToolOutput("mutool info " + Quoted(path) + " 2>/dev/null");
       const size_t at = info.find("Pages: ");
       return at == std::string::npos ? info : info.substr(at + 7, info.find('\n', at) - at - 7);
     }},
};

void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.Name; }

class DocumentReaders : public testing::TestWithParam<ReaderCase> {};

TEST_P(DocumentReaders, ReadTheTextAndDrawThePage) {
  const ReaderCase& c = GetParam();
  if (!HasTool(c.Tool)) GTEST_SKIP() << c.Tool << " is missing: apt-get install " << c.Package;
  if (!HasTool("pdftoppm")) GTEST_SKIP() << "pdftoppm, poppler's picture to compare with, is missing";
  if (!fs::exists(CjkFont)) GTEST_SKIP() << CjkFont << " is missing: apt-get install fonts-wqy-zenhei";
  ScratchDir dir;
  const std::string path = DrawWithOwnFonts(dir, DocumentKind::Pdf);
  EXPECT_EQ(c.Pages(path), "1");
  EXPECT_EQ(c.Text(path), ReadersText);
  constexpr int Dpi = 100;
  const Picture drawn = c.Render(path, Dpi), poppler = PagePicture(path, 1, Dpi);
  ASSERT_GT(drawn.Width, 0);
  EXPECT_LT(SquaresApart(drawn, poppler), 0.02)
      << drawn.Width << "x" << drawn.Height << " against " << poppler.Width << "x" << poppler.Height;
}

INSTANTIATE_TEST_SUITE_P(Table, DocumentReaders, testing::ValuesIn(ReaderCases), ByName());

TEST(DocumentReaders, QpdfFindsTheDocumentWhole) {
  if (!HasTool("qpdf")) GTEST_SKIP() << "qpdf is missing: apt-get install qpdf";
  if (!fs::exists(CjkFont)) GTEST_SKIP() << CjkFont << " is missing: apt-get install fonts-wqy-zenhei";
  ScratchDir dir;
  const std::string path = DrawWithOwnFonts(dir, DocumentKind::Pdf);
  std::string out;
  EXPECT_EQ(RunTool("qpdf --check " + Quoted(path), out), 0) << out;
  EXPECT_NE(out.find("No syntax or stream encoding errors found"), std::string::npos) << out;
  EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
}

// cairo draws the same page as PostScript; ghostscript renders both. A
// glyph placed a dot from where cairo places it shows.
TEST(DocumentReaders, APageLooksAsCairoDrawsIt) {
  if (!HasTool("gs")) GTEST_SKIP() << "gs is missing: apt-get install ghostscript";
  if (!fs::exists(CjkFont)) GTEST_SKIP() << CjkFont << " is missing: apt-get install fonts-wqy-zenhei";
  ScratchDir pdf, ps;
  constexpr int Dpi = 100;
  const Picture ours = GhostscriptPicture(DrawWithOwnFonts(pdf, DocumentKind::Pdf), 1, Dpi),
                cairos = GhostscriptPicture(DrawWithOwnFonts(ps, DocumentKind::PostScript), 1, Dpi);
  ASSERT_GT(ours.Width, 0);
  ASSERT_GT(cairos.Width, 0);
  EXPECT_LT(DotsApart(ours, cairos), 0.001)
      << ours.Width << "x" << ours.Height << " against " << cairos.Width << "x" << cairos.Height;
}

}  // namespace
