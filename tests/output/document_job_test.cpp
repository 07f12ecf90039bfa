// The pages as a PDF or PostScript document, from --run: the same pages as
// the text job's, read back by poppler-utils and qpdf; the options, the
// report on standard error, the metadata, and what a job that cannot finish
// its document says of it.
#include "output/document_job.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "paper/paper_job.h"
#include "paper/paper_sizes.h"
#include "process/version.h"
#include "support/case_name.h"
#include "support/fonts.h"
#include "support/job_layouts.h"
#include "support/pdf_tools.h"
#include "support/pictures.h"
#include "support/program_run.h"
#include "support/scratch_dir.h"
#include "support/settings_fixture.h"
#include "support/utf8.h"

namespace {

using Args = std::vector<std::string>;
namespace fs = std::filesystem;

std::string Text(int lines) {
  std::string text;
  for (int i = 1; i <= lines; ++i) text += "line " + std::to_string(i) + " of the text\r\n";
  return text;
}

// The text job's pages (UTF-8, LF): the lines of each, the form feed's left
// out.
std::vector<std::vector<std::string>> TextPages(const std::string& text) {
  std::vector<std::vector<std::string>> pages;
  size_t from = 0;
  // With LF a page ends with a bare form feed after its last line's LF.
  for (size_t end; (end = text.find("\n\f", from)) != std::string::npos; from = end + 2) {
    std::vector<std::string> lines;
    std::istringstream in(text.substr(from, end + 1 - from));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    pages.push_back(lines);
  }
  return pages;
}

// A line of the text job as the document reads: its characters (code page
// 437 where it is not UTF-8), a tab to the next multiple of 8, a control
// character blank, cut at columns with » in the last cell (the table's long
// lines are ASCII), then as pdftotext -layout gives it back: every run of
// spaces one, none at either end.
std::string AsRead(const std::string& line, size_t columns) {
  std::string text = IsUtf8(line) ? line : Utf8Of(line);
  std::string cells;
  size_t column = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\t') {
      cells.append(8 - column % 8, ' ');
      column += 8 - column % 8;
      continue;
    }
    cells += c < 32 || c == 127 ? ' ' : static_cast<char>(c);
    if ((c & 0xC0) != 0x80) ++column;
  }
  if (column > columns && cells.size() == column) cells = cells.substr(0, columns - 1) + "\u00bb";
  std::string squeezed;
  for (const char c : cells)
    if (c != ' ' || (!squeezed.empty() && squeezed.back() != ' ')) squeezed += c;
  while (!squeezed.empty() && squeezed.back() == ' ') squeezed.pop_back();
  return squeezed;
}

// The lines with text, as pdftotext -layout gives them (the empty rows
// between are its guess of the gaps).
std::vector<std::string> ReadLines(const std::vector<std::string>& lines, size_t columns) {
  std::vector<std::string> read;
  for (const std::string& line : lines)
    if (const std::string r = AsRead(line, columns); !r.empty()) read.push_back(r);
  return read;
}

std::vector<std::string> PdfLines(const std::string& path, int page) {
  std::vector<std::string> lines;
  for (std::string line : PageTextLines(path, page)) {
    if (!line.empty() && line[0] == ' ') line.erase(0, 1);
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// What only a document shows, beside the layouts: the characters a font
// draws, the grid's width, a UTF-8 line's cut.
const JobLayout OwnCases[] = {
    {"code page 437 bytes", [](JobSettings&) {}, "plain\r\ncaf\x82 \xB0\xB1\xB2 \xC4\xC4 \xE9\r\n" + Text(3)},
    {"UTF-8 text and wide characters", [](JobSettings&) {},
     "plain\r\ncaf\xC3\xA9 \xE2\x94\x80 \xE6\x97\xA5\xE6\x9C\xAC end\r\n\xC3\xA9t\xC3\xA9\r\n" + Text(3)},
    {"tabs and control bytes", [](JobSettings&) {}, "plain\r\na\tb\tc\r\n\tx\x01y\x7Fz\r\n" + Text(3)},
    {"lines up to 132 columns widen the grid", [](JobSettings&) {},
     "short\r\n" + std::string(79, 'a') + "\r\n" + std::string(100, 'b') + "\r\n", 100},
    {"a line past 132 columns is cut", [](JobSettings&) {},
     "short\r\n" + std::string(132, 'c') + "\r\n" + std::string(133, 'd') + "\r\n" + std::string(300, 'e') + "\r\n",
     132},
    {"a tab's columns count", [](JobSettings&) {}, "short\r\n" + std::string(80, 'f') + "\tx\r\n", 89},
    {"left control cuts whole UTF-8 characters", [](JobSettings& s) { s.LeftControl = -4; },
     "plain\r\n\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9x\r\nabcdefgh\r\n" + Text(3)},
};

const std::vector<JobLayout> PagesCases = WithJobLayouts(OwnCases);

// The job of layout.dat run as UTF-8 text and as a PDF (with env in the
// PDF's environment): every page of the PDF reads as the text job's page,
// in a grid of columns, and there are as many. What the PDF's run wrote on
// standard error.
std::string ExpectPdfReadsAsTheTextJob(size_t columns, const std::vector<std::string>& env = {}) {
  const ProgramResult text =
      RunProgram(Args{"-r", "layout.dat", "-o", "PAGES.TXT", "--encoding=utf-8", "--line-ends=lf"});
  ProgramRun run;
  run.Args = {"-r", "layout.dat", "-o", "PAGES.PDF"};
  run.Env = env;
  const ProgramResult pdf = RunProgram(run);
  EXPECT_EQ(text.Code, 0) << text.Err;
  EXPECT_EQ(pdf.Code, 0) << pdf.Err;
  const auto pages = TextPages(ReadBytes("PAGES.TXT"));
  EXPECT_EQ(PdfInfoField("PAGES.PDF", "Pages"), std::to_string(pages.size()));
  for (size_t p = 0; p < pages.size(); ++p)
    EXPECT_EQ(PdfLines("PAGES.PDF", static_cast<int>(p + 1)), ReadLines(pages[p], columns)) << "page " << p + 1;
  std::string out;
  EXPECT_EQ(RunTool("qpdf --check PAGES.PDF", out), 0) << out;
  return pdf.Err;
}

class DocumentPagesRun : public testing::TestWithParam<JobLayout> {};

TEST_P(DocumentPagesRun, EveryPageIsTheTextJobsPage) {
  const JobLayout& c = GetParam();
  WorkIn here;
  JobSettings s = Defaults();
  s.InputFile = "IN.TXT";
  c.Apply(s);
  WriteSettingsFile(s, "layout.dat");
  WriteBytes("IN.TXT", c.Input);
  ExpectPdfReadsAsTheTextJob(c.Columns);
}

INSTANTIATE_TEST_SUITE_P(Table, DocumentPagesRun, testing::ValuesIn(PagesCases), ByName());

// --- Listings: numbers, wrapped lines, a terminal's colour ----------------------

std::string Wordy(int lines) {
  std::string text;
  for (int i = 1; i <= lines; ++i)
    text += "    " + std::to_string(i) + " the quick brown fox jumps over the lazy dog " + std::string(i % 5, '.') +
            " and far beyond\r\n";
  return text;
}

struct ListingDocCase {
  const char* Name;
  Args Options;
  std::string Input;
};

const ListingDocCase ListingDocCases[] = {
    {"every line numbered", {"--line-numbers"}, Text(12)},
    {"every fifth number, wrapped by words", {"--line-numbers=5", "--wrap=word", "--width=30"}, Wordy(14)},
    {"wrapped by characters over pages' ends", {"--wrap=char", "--width=20", "--body-length=3"}, Wordy(4)},
    {"a line past 255 characters wrapped whole",
     {"--wrap=word", "--width=100"},
     "short\r\n" + std::string(300, 'z') + " end\r\n"},
    {"wide characters wrapped whole",
     {"--wrap=char", "--width=21", "--line-numbers"},
     "x\r\n" + std::string(10 * 3, ' ') + "\xE6\x97\xA5\xE6\x97\xA5\xE6\x97\xA5\xE6\x97\xA5\xE6\x97\xA5\xE6\x97\xA5" +
         "\xE6\x9C\xAC\xE6\x9C\xAC\xE6\x9C\xAC\xE6\x9C\xAC\xE6\x9C\xAC\r\n"},
    {"colour and overstrike as their plain characters",
     {},
     "\x1b[1;31mred\x1b[0m \x1b[38;5;208mon\x1b[38;2;1;2;3mge\x1b[m B\bBo\bol\bld _\bu_\bn\r\n"
     "\x1b]8;;http://x/\x1b\\link\x1b]8;;\x07 and \x1b(B\x1b[Kplain\r\n"},
};

class DocumentListingRun : public testing::TestWithParam<ListingDocCase> {};

// A listing's document reads as the stripped text job of the same options,
// page for page: the numbers, the pieces of wrapped lines (the mark after
// them is ink, not text) and no escape or backspace as a glyph.
TEST_P(DocumentListingRun, EveryPageIsTheStrippedTextJobsPage) {
  const ListingDocCase& c = GetParam();
  WorkIn here;
  JobSettings s = Defaults();
  s.InputFile = "IN.TXT";
  WriteSettingsFile(s, "layout.dat");
  WriteBytes("IN.TXT", c.Input);
  Args text = {"-r", "layout.dat", "-o", "PAGES.TXT", "--encoding=utf-8", "--line-ends=lf", "--strip"};
  Args pdf = {"-r", "layout.dat", "-o", "PAGES.PDF"};
  text.insert(text.end(), c.Options.begin(), c.Options.end());
  pdf.insert(pdf.end(), c.Options.begin(), c.Options.end());
  const ProgramResult t = RunProgram(text), d = RunProgram(pdf);
  ASSERT_EQ(t.Code, 0) << t.Err;
  ASSERT_EQ(d.Code, 0) << d.Err;
  // Where no CJK font is installed the document also counts the characters
  // it had no glyph for; their text still copies out right.
  EXPECT_EQ(std::regex_replace(d.Err, std::regex("^[0-9]+ characters had no glyph in any font\n"), ""), t.Err);
  const auto pages = TextPages(ReadBytes("PAGES.TXT"));
  EXPECT_EQ(PdfInfoField("PAGES.PDF", "Pages"), std::to_string(pages.size()));
  for (size_t p = 0; p < pages.size(); ++p)
    EXPECT_EQ(PdfLines("PAGES.PDF", static_cast<int>(p + 1)), ReadLines(pages[p], 132)) << "page " << p + 1;
}

INSTANTIATE_TEST_SUITE_P(Table, DocumentListingRun, testing::ValuesIn(ListingDocCases), ByName());

// --- The text a reader copies, whatever font draws it ------------------------

// Japanese, Chinese and Korean: 13 characters, none of which DejaVu has; 日,
// 文, 行 and 一 are those whose glyphs a CJK font may map back to Kangxi
// radicals.
const std::string CjkText =
    "plain\r\n\xE6\x97\xA5\xE6\x9C\xAC\xE3\x81\xAE\xE6\x96\x87 \xE4\xB8\x80\xE8\xA1\x8C end\r\n"
    "\xE4\xB8\xAD\xE6\x96\x87 \xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4 \xE3\x81\x8B\xE3\x81\xAA\r\n";

// The fonts a machine may have for CJK text, each with DejaVu alone (the
// files, and the Debian package they come in), and none; with the number of
// the text's characters the font lacks.
struct FontCase {
  const char* Name;
  std::vector<std::string> Fonts;
  const char* Package;
  int Missing;
};

const FontCase FontCases[] = {
    {"Noto Sans CJK",
     {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc"},
     "fonts-noto-cjk",
     0},
    {"Droid Sans Fallback, which has no Hangul",
     {"/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf"},
     "fonts-droid-fallback",
     3},
    {"WenQuanYi Zen Hei", {"/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc"}, "fonts-wqy-zenhei", 0},
    {"WenQuanYi Micro Hei", {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"}, "fonts-wqy-microhei", 0},
    {"no CJK font", {}, "", 13},
};

class DocumentFontsRun : public testing::TestWithParam<FontCase> {};

// Whatever font draws them, the characters copied out of the document are
// the input's; those no font has are counted on standard error.
TEST_P(DocumentFontsRun, TheTextCopiesOutAsTheInputsCharacters) {
  const FontCase& c = GetParam();
  for (const std::string& font : c.Fonts)
    if (!fs::exists(font)) GTEST_SKIP() << font << " is missing: apt-get install " << c.Package;
  if (DejaVuFolder().empty()) GTEST_SKIP() << "fontconfig finds no DejaVu Sans Mono";
  WorkIn here;
  ScratchDir fonts;
  JobSettings s = Defaults();
  s.InputFile = "IN.TXT";
  WriteSettingsFile(s, "layout.dat");
  WriteBytes("IN.TXT", CjkText + Text(3));
  const std::string err = ExpectPdfReadsAsTheTextJob(80, {"FONTCONFIG_FILE=" + FontConfigWith(fonts, c.Fonts)});
  EXPECT_EQ(err, c.Missing == 0 ? "" : std::to_string(c.Missing) + " characters had no glyph in any font\n");
}

INSTANTIATE_TEST_SUITE_P(Table, DocumentFontsRun, testing::ValuesIn(FontCases), ByName());

// --- What picks a document, its paper and what it says ------------------------

struct DocumentCommandTest : testing::Test {
  WorkIn here;
  void SetUp() override {
    JobSettings s = Defaults();
    s.InputFile = "notes.txt";
    WriteSettingsFile(s, "layout.dat");
    WriteBytes("notes.txt", Text(120));
  }
};

struct KindCase {
  const char* Name;
  Args Options;
  std::string Output;
  std::string Head;  // the file's first bytes
};

const KindCase KindCases[] = {
    {"pdf by name", {}, "out.pdf", "%PDF-"},
    {"pdf by name in capitals", {}, "OUT.PDF", "%PDF-"},
    {"postscript by name", {}, "out.Ps", "%!PS-Adobe-3.0"},
    {"pdf by option", {"--format=pdf"}, "out.txt", "%PDF-"},
    {"postscript by option", {"--format=PS"}, "out.pdf", "%!PS-Adobe-3.0"},
    {"text by option, whatever the name", {"--format=text"}, "out.pdf", "\r\n\r\n\r\n"},
    {"text without either", {}, "out.pdfx", "\r\n\r\n\r\n"},
};

class DocumentKinds : public DocumentCommandTest, public testing::WithParamInterface<KindCase> {};

TEST_P(DocumentKinds, TheOptionOrTheNamePicksTheFormat) {
  const KindCase& c = GetParam();
  Args args = {"-r", "layout.dat", "-o", c.Output};
  args.insert(args.end(), c.Options.begin(), c.Options.end());
  const ProgramResult r = RunProgram(args);
  ASSERT_EQ(r.Code, 0) << r.Err;
  EXPECT_EQ(r.Err, "");
  EXPECT_EQ(ReadBytes(c.Output).substr(0, c.Head.size()), c.Head);
}

INSTANTIATE_TEST_SUITE_P(Table, DocumentKinds, testing::ValuesIn(KindCases), ByName());

TEST_F(DocumentCommandTest, APdfOnStandardOutputIsTheSameDocument) {
  ASSERT_EQ(RunProgram(Args{"-r", "layout.dat", "-o", "file.pdf"}).Code, 0);
  const ProgramResult r = RunProgram(Args{"-r", "layout.dat", "-o", "-", "--format=pdf"});
  ASSERT_EQ(r.Code, 0) << r.Err;
  WriteBytes("piped.pdf", r.Out);
  EXPECT_EQ(PdfInfoField("piped.pdf", "Pages"), "3");
  EXPECT_EQ(PdfInfoField("piped.pdf", "Title"), "notes.txt");
  EXPECT_EQ(r.Out.size(), ReadBytes("file.pdf").size());
}

// The input's name is the title, whatever its bytes: valid UTF-8 in a PDF
// and a PostScript document alike, and no control character raw.
struct TitleCase {
  const char* Name;
  std::string Input;
  std::string Title;
};

const TitleCase TitleCases[] = {
    {"UTF-8 as it is", "caf\xC3\xA9.txt", "caf\xC3\xA9.txt"},
    {"a byte of Latin-1", "caf\xE9.txt", "caf\xEF\xBF\xBD.txt"},
    {"a character cut short, byte by byte", "ab\xE6\x97.txt", "ab\xEF\xBF\xBD\xEF\xBF\xBD.txt"},
    {"an escape sequence", "a\x1b[2Jb.txt", "a?[2Jb.txt"},
    {"a C1 control and DEL",
     "a\xC2\x9B"
     "b\x7F.txt",
     "a?b?.txt"},
};

class DocumentTitle : public DocumentCommandTest, public testing::WithParamInterface<TitleCase> {};

TEST_P(DocumentTitle, IsTheInputsNameMadeReadable) {
  const TitleCase& c = GetParam();
  WriteBytes(c.Input, Text(3));
  const ProgramResult pdf = RunProgram(Args{"-r", "layout.dat", "-i", c.Input, "-o", "out.pdf"});
  const ProgramResult ps = RunProgram(Args{"-r", "layout.dat", "-i", c.Input, "-o", "out.ps"});
  ASSERT_EQ(pdf.Code, 0) << pdf.Err;
  ASSERT_EQ(ps.Code, 0) << ps.Err;
  EXPECT_EQ(PdfInfoField("out.pdf", "Title"), c.Title);
  const std::string head = ReadBytes("out.ps").substr(0, 4096);
  const size_t at = head.find("\n%%Title: ");
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(head.substr(at + 10, head.find('\n', at + 1) - at - 10), c.Title);
}

INSTANTIATE_TEST_SUITE_P(Table, DocumentTitle, testing::ValuesIn(TitleCases), ByName());

// Standard input is read twice, the survey's pass first, from a copy.
TEST_F(DocumentCommandTest, APdfOfStandardInputHasTheGridOfItsWidestLine) {
  const ProgramResult r =
      RunProgram(Args{"-r", "layout.dat", "-i", "-", "-o", "in.pdf"}, Text(70) + std::string(120, 'w') + "\r\n");
  ASSERT_EQ(r.Code, 0) << r.Err;
  EXPECT_EQ(r.Err, "");
  EXPECT_EQ(PdfInfoField("in.pdf", "Pages"), "2");
  const std::vector<std::string> page = PdfLines("in.pdf", 2);
  EXPECT_NE(std::find(page.begin(), page.end(), std::string(120, 'w')), page.end());
}

TEST_F(DocumentCommandTest, ThePaperIsTheOnesGiven) {
  ASSERT_EQ(RunProgram(Args{"-r", "layout.dat", "-o", "a4.pdf", "--paper=a4"}).Code, 0);
  ASSERT_EQ(RunProgram(Args{"-r", "layout.dat", "-o", "letter.pdf", "--paper=LETTER"}).Code, 0);
  EXPECT_EQ(PdfInfoField("a4.pdf", "Page size"), "595.276 x 841.89 pts (A4)");
  EXPECT_EQ(PdfInfoField("letter.pdf", "Page size"), "612 x 792 pts (letter)");
}

// The system's paper as the paper library finds it: $PAPERSIZE first,
// then its file ($PAPERCONF names one other than /etc/papersize); a name it
// does not know gives its default.
struct SystemPaperCase {
  const char* Name;
  const char* PaperSizeVariable;  // nullptr: not set
  const char* File;               // the paper file's text
  const char* Expected;           // the paper's name; nullptr: the library's default, whichever it is
};
const SystemPaperCase SystemPaperCases[] = {
    {"papersize_first", "letter", "a4\n", "letter"},
    {"papersize_in_capitals", "A5", "letter\n", "a5"},
    {"the_file_without_papersize", nullptr, "letter\n", "letter"},
    {"the_file_names_legal", nullptr, "legal\n", "legal"},
    {"an_unknown_name", "no-such-paper", "a4\n", nullptr},
};

class SystemPaperTest : public testing::TestWithParam<SystemPaperCase> {};

TEST_P(SystemPaperTest, IsThePaperLibrarys) {
  const SystemPaperCase& c = GetParam();
  ScratchDir dir;
  WriteBytes(dir.File("papersize"), c.File);
  const char* kept = getenv("PAPERSIZE");
  const std::string keptSize = kept ? kept : "";
  if (c.PaperSizeVariable)
    setenv("PAPERSIZE", c.PaperSizeVariable, 1);
  else
    unsetenv("PAPERSIZE");
  setenv("PAPERCONF", dir.File("papersize").c_str(), 1);
  const std::string name = SystemPaperName();
  const PaperSize paper = SystemPaper();
  unsetenv("PAPERCONF");
  if (kept)
    setenv("PAPERSIZE", keptSize.c_str(), 1);
  else
    unsetenv("PAPERSIZE");
  if (c.Expected) {
    EXPECT_EQ(name, c.Expected);
  } else {
    EXPECT_NE(name, c.PaperSizeVariable);
    EXPECT_TRUE(PaperNamed(name).has_value()) << name;
  }
  const std::optional<PaperSize> named = PaperNamed(name);
  ASSERT_TRUE(named.has_value());
  EXPECT_EQ(paper.Width, named->Width);
  EXPECT_EQ(paper.Height, named->Height);
}

INSTANTIATE_TEST_SUITE_P(Table, SystemPaperTest, testing::ValuesIn(SystemPaperCases), ByName());

// SOURCE_DATE_EPOCH dates a document as a PDF date is written, "D:" and
// all, from its first second to the last a four-digit year has; the bytes
// keep their places, as qpdf's check of the cross-references shows.
struct DateCase {
  const char* Name;
  const char* Seconds;
  std::string PdfDate, PostScriptDate;
};

const DateCase DateCases[] = {
    {"the first second", "0", "(D:19700101000000Z)", "Thu Jan  1 00:00:00 1970"},
    {"Christmas 2025", "1766620800", "(D:20251225000000Z)", "Thu Dec 25 00:00:00 2025"},
    {"the last second of 9999", "253402300799", "(D:99991231235959Z)", "Fri Dec 31 23:59:59 9999"},
};

class DocumentDates : public DocumentCommandTest, public testing::WithParamInterface<DateCase> {};

TEST_P(DocumentDates, AreWrittenAsTheFormatAsks) {
  const DateCase& c = GetParam();
  setenv("SOURCE_DATE_EPOCH", c.Seconds, 1);
  const ProgramResult pdf = RunProgram(Args{"-r", "layout.dat", "-o", "out.pdf"});
  const ProgramResult ps = RunProgram(Args{"-r", "layout.dat", "-o", "out.ps"});
  unsetenv("SOURCE_DATE_EPOCH");
  ASSERT_EQ(pdf.Code, 0) << pdf.Err;
  ASSERT_EQ(ps.Code, 0) << ps.Err;
  const std::string bytes = ReadBytes("out.pdf");
  EXPECT_NE(bytes.find("/CreationDate " + c.PdfDate), std::string::npos);
  EXPECT_NE(bytes.find("/ModDate " + c.PdfDate), std::string::npos);
  std::string out;
  EXPECT_EQ(RunTool("qpdf --check out.pdf", out), 0) << out;
  EXPECT_NE(ReadBytes("out.ps").find("\n%%CreationDate: " + c.PostScriptDate + "\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Table, DocumentDates, testing::ValuesIn(DateCases), ByName());

TEST_F(DocumentCommandTest, TheSameJobWithSourceDateEpochGivesTheSameBytes) {
  setenv("SOURCE_DATE_EPOCH", "1766620800", 1);
  const ProgramResult a = RunProgram(Args{"-r", "layout.dat", "-o", "a.pdf"});
  sleep(1);
  const ProgramResult b = RunProgram(Args{"-r", "layout.dat", "-o", "b.pdf"});
  unsetenv("SOURCE_DATE_EPOCH");
  ASSERT_EQ(a.Code, 0);
  ASSERT_EQ(b.Code, 0);
  EXPECT_TRUE(ReadBytes("a.pdf") == ReadBytes("b.pdf"));
  EXPECT_EQ(PdfInfoField("a.pdf", "CreationDate").substr(0, 3), "Thu");  // 2025-12-25 (UTC)
  EXPECT_EQ(PdfInfoField("a.pdf", "Creator"), "leaftrim " + std::string(ProgramVersion));
}

// A small job's page looks as its reference picture (LEAFTRIM_WRITE_GOLDEN=1
// writes it anew after a deliberate change).
TEST_F(DocumentCommandTest, ASmallJobsPageIsTheReferencePicture) {
  WriteBytes("notes.txt", Text(12));
  const ProgramResult r = RunProgram(Args{"-r", "layout.dat", "-o", "notes.pdf"});
  ASSERT_EQ(r.Code, 0) << r.Err;
  EXPECT_EQ(PdfInfoField("notes.pdf", "Pages"), "1");
  ExpectPageAsReference("notes.pdf", 1, std::string(LEAFTRIM_SOURCE_DIR) + "/tests/output/golden/notes-1-ref.png");
}

TEST_F(DocumentCommandTest, MissingGlyphsAndCutLinesAreCountedOnStandardError) {
  WriteBytes("notes.txt", "first\r\n" + std::string(140, 'x') + "\r\n\xF3\xB0\x80\x80 \xF3\xB0\x80\x81\r\n" +
                              std::string(133, 'y') + "\r\n");
  const ProgramResult r = RunProgram(Args{"-r", "layout.dat", "-o", "out.pdf"});
  ASSERT_EQ(r.Code, 0);
  EXPECT_EQ(r.Err,
            "2 characters had no glyph in any font\n2 lines were cut at the page's edge; --wrap=word keeps them "
            "whole\n");
  const ProgramResult wrapped =
      RunProgram(Args{"-r", "layout.dat", "-o", "out.pdf", "--overwrite", "--wrap=char", "--width=200"});
  ASSERT_EQ(wrapped.Code, 0);
  EXPECT_EQ(wrapped.Err,
            "2 characters had no glyph in any font\n2 lines were cut at the page's edge; a smaller --width keeps "
            "them whole\n");
}

// A wrapped line's mark: the page of a line of 60 characters wrapped at 40
// differs from the page of the same two rows written as two lines only by
// light grey ink, after the first row's 40th column.
TEST_F(DocumentCommandTest, AWrappedLineHasAGreyMarkAfterTheWidth) {
  WriteBytes("notes.txt", std::string(60, 'x') + "\r\n");
  ASSERT_EQ(RunProgram(Args{"-r", "layout.dat", "-o", "wrapped.pdf", "--wrap=char", "--width=40"}).Code, 0);
  WriteBytes("notes.txt", std::string(40, 'x') + "\r\n" + std::string(20, 'x') + "\r\n");
  ASSERT_EQ(RunProgram(Args{"-r", "layout.dat", "-o", "two.pdf", "--wrap=char", "--width=40"}).Code, 0);
  const Picture wrapped = PagePicture("wrapped.pdf", 1, 144), two = PagePicture("two.pdf", 1, 144);
  ASSERT_EQ(wrapped.Rgb.size(), two.Rgb.size());
  ASSERT_FALSE(wrapped.Rgb.empty());
  size_t differ = 0;
  int left = wrapped.Width;
  for (size_t at = 0; at < wrapped.Rgb.size(); at += 3) {
    if (std::equal(&wrapped.Rgb[at], &wrapped.Rgb[at] + 3, &two.Rgb[at])) continue;
    ++differ;
    const uint8_t r = wrapped.Rgb[at], g = wrapped.Rgb[at + 1], b = wrapped.Rgb[at + 2];
    EXPECT_TRUE(r == g && g == b && r >= 140) << "ink " << int{r} << "," << int{g} << "," << int{b};
    left = std::min(left, static_cast<int>(at / 3 % static_cast<size_t>(wrapped.Width)));
  }
  EXPECT_GT(differ, 0u);
  // The 40 characters of the row end left of the mark: at 144 dpi, 36 pt of
  // margin and at least 40 cells of 5 pt (the grid's 80 columns on A4).
  EXPECT_GT(left, (36 + 40 * 5) * 2);
}

// What the pages do not hold of the input: the document job says it as the
// text job of the same pages does, then what only paper loses.
struct NotesCase {
  const char* Name;
  std::function<void(JobSettings&)> Tweak;
  std::string Input;
  std::string Notes;       // the text job's on standard error
  std::string PaperLines;  // the document's after them
};

const NotesCase NotesCases[] = {
    {"a Ctrl-Z that cut the text", [](JobSettings&) {}, Text(3) + "\x1a" + "rest\r\n",
     "leaftrim: a Ctrl-Z ended the text in line 4; the 6 bytes after it were left out\n", ""},
    {"lines cut at 255 bytes", [](JobSettings&) {},
     "first\r\n" + std::string(300, 'x') + "\r\nthird\r\n" + std::string(4000, 'y') + "\r\n",
     "leaftrim: 2 lines were cut at 255 bytes, the first at line 2; --wrap=word keeps them whole\n",
     "2 lines were cut at the page's edge; --wrap=word keeps them whole\n"},
    {"pages longer than the page length", [](JobSettings& s) { s.LinesPerPage = 20; }, Text(30),
     "leaftrim: pages are 59 lines, longer than the page length 20\n", ""},
};

class DocumentNotes : public DocumentCommandTest, public testing::WithParamInterface<NotesCase> {};

TEST_P(DocumentNotes, AreTheTextJobsNotes) {
  const NotesCase& c = GetParam();
  JobSettings s = Defaults();
  s.InputFile = "notes.txt";
  c.Tweak(s);
  WriteSettingsFile(s, "layout.dat");
  WriteBytes("notes.txt", c.Input);
  const ProgramResult text = RunProgram(Args{"-r", "layout.dat", "-o", "out.txt", "--encoding=utf-8"});
  const ProgramResult pdf = RunProgram(Args{"-r", "layout.dat", "-o", "out.pdf"});
  const ProgramResult ps = RunProgram(Args{"-r", "layout.dat", "-o", "out.ps"});
  EXPECT_EQ(text.Code, 0);
  EXPECT_EQ(text.Err, c.Notes);
  EXPECT_EQ(pdf.Code, 0);
  EXPECT_EQ(pdf.Err, c.Notes + c.PaperLines);
  EXPECT_EQ(ps.Code, 0);
  EXPECT_EQ(ps.Err, c.Notes + c.PaperLines);
}

INSTANTIATE_TEST_SUITE_P(Table, DocumentNotes, testing::ValuesIn(NotesCases), ByName());

// --- Appending, and a document that cannot be finished -----------------------

TEST_F(DocumentCommandTest, AppendWithADocumentIsAUsageError) {
  WriteBytes("old.pdf", "old");
  const Args cases[] = {
      {"-r", "layout.dat", "-o", "old.pdf", "--append"},
      {"-r", "layout.dat", "-o", "old.txt", "--append", "--format=ps"},
  };
  for (const Args& args : cases) {
    const ProgramResult r = RunProgram(args);
    EXPECT_EQ(r.Code, 64) << args[3];
    EXPECT_NE(r.Err.find("--append cannot add to a PDF or PostScript document"), std::string::npos) << r.Err;
  }
  EXPECT_EQ(ReadBytes("old.pdf"), "old");
  EXPECT_FALSE(fs::exists("old.txt"));
}

// An output the settings file names is known only when the run reads it.
TEST_F(DocumentCommandTest, AppendToTheSavedDocumentIsAUsageErrorToo) {
  JobSettings s = Defaults();
  s.InputFile = "notes.txt";
  s.OutputFile = "saved.pdf";
  WriteSettingsFile(s, "saved.dat");
  WriteBytes("saved.pdf", "old");
  const ProgramResult r = RunProgram(Args{"-r", "saved.dat", "--append"});
  EXPECT_EQ(r.Code, 64);
  EXPECT_EQ(ReadBytes("saved.pdf"), "old");
}

struct UnwritableCase {
  const char* Name;
  std::function<void()> Setup;
  Args More;
  int Code;
  std::string Message;
};

const UnwritableCase UnwritableCases[] = {
    {"in a missing folder",
     [] {},
     {"-o", "nowhere/out.pdf"},
     3,
     "nowhere/out.pdf: No such file or directory (error 3)"},
};

class UnwritableDocument : public DocumentCommandTest, public testing::WithParamInterface<UnwritableCase> {};

TEST_P(UnwritableDocument, IsARunTimeErrorWithNothingWritten) {
  const UnwritableCase& c = GetParam();
  c.Setup();
  Args args = {"-r", "layout.dat"};
  args.insert(args.end(), c.More.begin(), c.More.end());
  const ProgramResult r = RunProgram(args);
  EXPECT_EQ(r.Code, c.Code);
  EXPECT_EQ(r.Err, "leaftrim: " + c.Message + "\n");
  EXPECT_FALSE(fs::is_regular_file(c.More[1]));
}

INSTANTIATE_TEST_SUITE_P(Table, UnwritableDocument, testing::ValuesIn(UnwritableCases), ByName());

// A small file system of its own, filled part way through the document.
TEST_F(DocumentCommandTest, AFullDiskLeavesNoDocumentAndSaysSo) {
  fs::create_directory("small");
  if (geteuid() != 0 || mount("tmpfs", "small", "tmpfs", 0, "size=64k") != 0) GTEST_SKIP() << "no tmpfs to mount";
  WriteBytes("notes.txt", Text(20000));  // a document of about three times the room
  const ProgramResult r = RunProgram(Args{"-r", "layout.dat", "-o", "small/out.pdf"});
  const bool left = !fs::is_empty("small");
  umount("small");
  EXPECT_EQ(r.Code, 101) << r.Err;
  EXPECT_EQ(r.Err,
            "leaftrim: small/out.pdf: not written, the document is not whole\n"
            "leaftrim: small/out.pdf: No space left on device (error 101)\n");
  EXPECT_FALSE(left);
}

// A stop signal part way through: the old document stays, and the program
// says so (a text output keeps its pages, as the signal tests of the text
// job show).
// Starts the program writing a PDF of a long input to out, with standard
// error into err.txt; its process id.
pid_t StartDocumentJob(const char* out) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int err = ::open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(err, STDERR_FILENO);
    execl(LeaftrimProgram.c_str(), "leaftrim", "-r", "layout.dat", "-o", out, "--format=pdf", "--overwrite",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

// SIGTERM to pid, and the exit status it ends with.
int Stopped(pid_t pid) {
  int status = 0;
  if (::kill(pid, SIGTERM) != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST_F(DocumentCommandTest, ASignalLeavesTheOldDocumentAndSaysSo) {
  WriteBytes("notes.txt", Text(400000));
  WriteBytes("out.pdf", "the old document");
  const pid_t pid = StartDocumentJob("out.pdf");
  for (int i = 0; i < 4000 && BytesWritten(pid) < 200000; ++i) usleep(2000);
  ASSERT_GE(BytesWritten(pid), 200000u) << "no document begun";
  EXPECT_EQ(Stopped(pid), 128 + SIGTERM);
  EXPECT_EQ(ReadBytes("out.pdf"), "the old document");
  EXPECT_EQ(FolderNames(), (std::set<std::string>{"err.txt", "layout.dat", "notes.txt", "out.pdf"}));
  EXPECT_EQ(ReadBytes("err.txt"), "leaftrim: out.pdf: left as it was, the document is not whole\n");
}

// A pipe the document was sent through is no document of the program's:
// it stays.
TEST_F(DocumentCommandTest, ASignalLeavesAPipeTheDocumentWentTo) {
  WriteBytes("notes.txt", Text(400000));
  ASSERT_EQ(::mkfifo("pipe.pdf", 0644), 0);
  const pid_t pid = StartDocumentJob("pipe.pdf");
  const int fifo = ::open("pipe.pdf", O_RDONLY);
  ASSERT_GE(fifo, 0);
  char buf[65536];
  size_t got = 0;
  for (ssize_t n; got < 200000 && (n = ::read(fifo, buf, sizeof buf)) > 0;) got += static_cast<size_t>(n);
  ASSERT_GE(got, 200000u);
  ::kill(pid, SIGTERM);
  while (::read(fifo, buf, sizeof buf) > 0) {
  }
  ::close(fifo);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM);
  EXPECT_TRUE(fs::is_fifo("pipe.pdf"));
  EXPECT_EQ(ReadBytes("err.txt"), "");
}

}  // namespace
