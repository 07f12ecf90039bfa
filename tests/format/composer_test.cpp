#include "format/composer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "files/textfile_reader.h"
#include "format/job_start.h"
#include "format/text_writer.h"
#include "settings/job_settings.h"
#include "support/case_name.h"
#include "support/child_run.h"
#include "support/compose_job.h"
#include "support/job_layouts.h"
#include "support/lines.h"
#include "support/page_formats.h"
#include "support/pages.h"
#include "support/scratch_dir.h"
#include "support/settings_fixture.h"
#include "support/utf8.h"

namespace {

std::string Rep(size_t n, char c = ' ') { return std::string(n, c); }
std::string Left60(const std::string& t) { return t + Rep(60 - t.size()); }
std::string Right60(const std::string& t) { return Rep(60 - t.size()) + t; }
std::string Centre60(const std::string& t) {
  const size_t left = (60 - t.size()) / 2;
  return Rep(left) + t + Rep(60 - t.size() - left);
}

// Asks to hear after every line, as the form's bar does on a short job, so
// the layout cases run the composer's stops for its sink too.
struct EveryLine final : ProgressSink {
  uint64_t Begin(uint32_t) override { return 1; }
  uint64_t Tell(uint64_t done) override { return done + 1; }
  void End(uint64_t) override {}
};

// Composes input with s and gives the output file.
std::string ComposeBytes(const JobSettings& s, const std::string& input, uint32_t total,
                         const PageFormat& format = {}) {
  ScratchDir dir;
  EveryLine progress;
  ComposeIn(dir, s, input, total, progress, format);
  return ReadBytes(dir.File("out.txt"));
}

// The pages' lines, a page's form feed a line of its own in either format.
Lines SplitPages(const std::string& pages, const PageFormat& format) {
  return format.LineEnds == PageLineEnds::Lf ? SplitLfPages(pages) : SplitLines(pages);
}

Lines Compose(const JobSettings& s, const Lines& input, const PageFormat& format = {}) {
  return SplitPages(ComposeBytes(s, Join(input), static_cast<uint32_t>(input.size()), format), format);
}

// --- The default page, byte for byte ------------------------------------------

TEST(ComposePages, DefaultSettingsGiveTheStandardPage) {
  JobSettings s = Defaults();
  Lines input;
  for (int i = 1; i <= 50; ++i) input.push_back("body line " + std::to_string(i));

  std::string expected = "\r\n\r\n\r\n";
  expected += Rep(5) + Rep(60, '\xB0') + "\r\n";
  expected += "\r\n\r\n";
  for (const std::string& l : input) expected += l + "\r\n";
  expected += "\r\n";            // one fill line: 60 - (56 + 3)
  expected += Rep(65) + "\r\n";  // empty bottom header, padded
  expected += Rep(5) + Rep(60, '\xC4') + "\r\n";
  expected += Rep(5) + Rep(59) + "1\r\n";  // odd page: number on the right
  expected += "\f\r\n";

  EXPECT_EQ(ComposeBytes(s, Join(input), 50), expected);
}

// Pages of the output, each ending with its form-feed line.
std::vector<Lines> Pages(const Lines& lines) {
  std::vector<Lines> pages(1);
  for (const std::string& l : lines) {
    pages.back().push_back(l);
    if (l == "\f") pages.emplace_back();
  }
  if (pages.back().empty()) pages.pop_back();
  return pages;
}

TEST(ComposePages, DefaultsWith120LinesGiveThreePages) {
  JobSettings s = Defaults();
  Lines input;
  for (int i = 1; i <= 120; ++i) input.push_back("line " + std::to_string(i));
  const std::vector<Lines> pages = Pages(Compose(s, input));

  ASSERT_EQ(pages.size(), 3u);
  // header 6, body, fill, bottom header, divider, number, form feed
  EXPECT_EQ(pages[0].size(), 6u + 50 + 1 + 4);
  EXPECT_EQ(pages[1].size(), 6u + 50 + 1 + 4);
  EXPECT_EQ(pages[2].size(), 6u + 20 + 31 + 4);
  EXPECT_EQ(pages[0][6], "line 1");
  EXPECT_EQ(pages[1][6], "line 51");
  EXPECT_EQ(pages[2][6], "line 101");
  EXPECT_EQ(pages[2][25], "line 120");
  for (int i = 26; i < 26 + 31; ++i) EXPECT_EQ(pages[2][i], "") << "fill line " << i;
  EXPECT_EQ(pages[1][59], Rep(5) + "2" + Rep(59));  // even page: number on the left
  EXPECT_EQ(pages[2][59], Rep(5) + Rep(59) + "3");
}

TEST(ComposePages, DefaultsWith50LinesGiveOnePageAndNoHeaderAfterIt) {
  JobSettings s = Defaults();
  const Lines out = Compose(s, Lines(50, "x"));
  ASSERT_EQ(out.size(), 61u);
  EXPECT_EQ(out.back(), "\f");
}

// --- Layout cases on a small page ------------------------------------------------
//
// Base page: 1 header row, margin 2, dividers '=' and '-', 2 body lines,
// filled to 10 lines. A full page uses 1 + 1 + 2 + 2 = 6 counted lines and
// gets one fill line.

JobSettings SmallPage() {
  JobSettings s = Defaults();
  s.HeaderRows = 1;
  s.HeaderMargin = 2;
  s.Divider = '=';
  s.FootDivider = '-';
  s.BodyLength = 2;
  s.LinesPerPage = 10;
  return s;
}

const std::string M = Rep(2);
const std::string Head = M + Rep(60, '=');
const std::string Foot = M + Rep(60, '-');
const std::string EmptyBottom = M + Rep(60);
const std::string Nul60 = Rep(60, '\0');

struct LayoutCase {
  const char* Name;
  std::function<void(JobSettings&)> Tweak;
  Lines Input;
  Lines Expected;
};

const LayoutCase LayoutCases[] = {
    {"full pages and no header after the last",
     [](JobSettings&) {},
     {"a", "b", "c", "d"},
     {"", Head, "", "", "a", "b", "", EmptyBottom, Foot, M + Right60("1"), "\f",
      "", Head, "", "", "c", "d", "", EmptyBottom, Foot, M + Left60("2"),  "\f"}},
    {"last partial page is padded",
     [](JobSettings&) {},
     {"a", "b", "c"},
     {"", Head, "", "", "a", "b", "", EmptyBottom, Foot, M + Right60("1"), "\f",
      "", Head, "", "", "c", "",  "", EmptyBottom, Foot, M + Left60("2"),  "\f"}},
    {"form feed ends the page after its line",
     [](JobSettings&) {},
     {"a\fb", "c"},
     {"", Head, "", "", "ab", "", "", EmptyBottom, Foot, M + Right60("1"), "\f",
      "", Head, "", "", "c",  "", "", EmptyBottom, Foot, M + Left60("2"),  "\f"}},
    {"second form feed in a line stays",
     [](JobSettings&) {},
     {"a\fb\fc"},
     {"", Head, "", "", "ab\fc", "", "", EmptyBottom, Foot, M + Right60("1"), "\f"}},
    {"form feed at a line's first byte",
     [](JobSettings&) {},
     {"\fab", "c"},
     {"", Head, "", "", "ab", "", "", EmptyBottom, Foot, M + Right60("1"), "\f",
      "", Head, "", "", "c",  "", "", EmptyBottom, Foot, M + Left60("2"),  "\f"}},
    {"form feed at the last byte kept",
     [](JobSettings&) {},
     {Rep(254, 'x') + "\fyz", "c"},
     {"", Head, "", "", Rep(254, 'x'), "", "", EmptyBottom, Foot, M + Right60("1"), "\f",
      "", Head, "", "", "c",           "", "", EmptyBottom, Foot, M + Left60("2"),  "\f"}},
    {"form feed past the 255 kept is lost",
     [](JobSettings&) {},
     {Rep(255, 'x') + "\f", "c"},
     {"", Head, "", "", Rep(255, 'x'), "c", "", EmptyBottom, Foot, M + Right60("1"), "\f"}},
    {"form feed pushed past 255 by the spaces is lost",
     [](JobSettings& s) { s.LeftControl = 3; },
     {Rep(252, 'x') + "\f", "c"},
     {"", Head, "", "", Rep(3) + Rep(252, 'x'), "   c", "", EmptyBottom, Foot, M + Right60("1"), "\f"}},
    {"form feed cut off with the first characters",
     [](JobSettings& s) { s.LeftControl = -2; },
     {"a\fbc", "d"},
     {"", Head, "", "", "bc", "", "", EmptyBottom, Foot, M + Right60("1"), "\f"}},
    {"form feed in a line longer than the read buffer",
     [](JobSettings&) {},
     {Rep(10, 'x') + "\f" + Rep(TextBufferSize, 'y'), "c"},
     {"",
      Head,
      "",
      "",
      Rep(10, 'x') + Rep(244, 'y'),
      "",
      "",
      EmptyBottom,
      Foot,
      M + Right60("1"),
      "\f",
      "",
      Head,
      "",
      "",
      "c",
      "",
      "",
      EmptyBottom,
      Foot,
      M + Left60("2"),
      "\f"}},
    {"left control adds spaces",
     [](JobSettings& s) { s.LeftControl = 3; },
     {"ab", ""},
     {"", Head, "", "", "   ab", "   ", "", EmptyBottom, Foot, M + Right60("1"), "\f"}},
    {"negative left control cuts characters",
     [](JobSettings& s) { s.LeftControl = -2; },
     {"abc", "x"},
     {"", Head, "", "", "c", "", "", EmptyBottom, Foot, M + Right60("1"), "\f"}},
    {"long line keeps 255 characters",
     [](JobSettings& s) { s.BodyLength = 1; },
     {Rep(300, 'x')},
     {"", Head, "", "", Rep(255, 'x'), "", "", EmptyBottom, Foot, M + Right60("1"), "\f"}},
    {"line longer than the read buffer keeps 255 characters",
     [](JobSettings&) {},
     {Rep(TextBufferSize + 10, 'x'), "y"},
     {"", Head, "", "", Rep(255, 'x'), "y", "", EmptyBottom, Foot, M + Right60("1"), "\f"}},
    {"spaces pushed past 255 are lost",
     [](JobSettings& s) { s.BodyLength = 1, s.LeftControl = 3; },
     {Rep(254, 'x') + "yz"},
     {"", Head, "", "", Rep(3) + Rep(252, 'x'), "", "", EmptyBottom, Foot, M + Right60("1"), "\f"}},
    {"page longer than lines per page gets no fill",
     [](JobSettings& s) { s.LinesPerPage = 5; },
     {"a", "b"},
     {"", Head, "", "", "a", "b", EmptyBottom, Foot, M + Right60("1"), "\f"}},
    {"page exactly at lines per page gets no fill",
     [](JobSettings& s) { s.LinesPerPage = 9; },
     {"a", "b"},
     {"", Head, "", "", "a", "b", EmptyBottom, Foot, M + Right60("1"), "\f"}},
    {"margin 0 still indents the bottom header",
     [](JobSettings& s) { s.HeaderMargin = 0; },
     {"a", "b"},
     {"", Rep(60, '='), "", "", "a", "b", "", " " + Rep(60), Rep(60, '-'), Right60("1"), "\f"}},
    {"headers justified by page parity",
     [](JobSettings& s) {
       s.TopHeader = "Top";
       s.SubHeader = " Sub";
       s.BotHeader = "Bot";
       s.OddJustify = "C";
       s.EvenJustify = "R";
       s.HeaderRows = 0;
       s.LinesPerPage = 12;
     },
     {"a", "b", "c"},
     {M + Centre60("Top"),
      Head,
      M + Centre60("Sub"),
      "",
      "",
      "a",
      "b",
      "",
      "",
      M + Centre60("Bot"),
      Foot,
      M + Right60("1"),
      "\f",
      M + Right60("Top"),
      Head,
      M + Right60(" Sub"),
      "",
      "",
      "c",
      "",
      "",
      "",
      M + Right60("Bot"),
      Foot,
      M + Left60("2"),
      "\f"}},
    {"null letter fills even pages with NUL",
     [](JobSettings& s) {
       s.TopHeader = "Top";
       s.EvenJustify = "N";
     },
     {"a", "b", "c"},
     {"", M + Left60("Top"), Head, "", "", "a", "b", EmptyBottom, Foot, M + Right60("1"), "\f",
      "", M + Nul60,         Head, "", "", "c", "",  M + Nul60,   Foot, M + Left60("2"),  "\f"}},
    {"page number with prefix and other letters",
     [](JobSettings& s) {
       s.PagePrefix = "Page ";
       s.OddNumberJustify = 'c';
       s.EvenNumberJustify = 'U';
     },
     {"a", "b", "c"},
     {"", Head, "", "", "a", "b", "", EmptyBottom, Foot, M + Centre60("Page 1"), "\f",
      "", Head, "", "", "c", "",  "", EmptyBottom, Foot, M + "PAGE 2",           "\f"}},
    {"page start 0 is even",
     [](JobSettings& s) { s.PageStart = 0, s.TopHeader = "T"; },
     {"a", "b", "c"},
     {"", M + Right60("T"), Head, "", "", "a", "b", EmptyBottom, Foot, M + Left60("0"),  "\f",
      "", M + Left60("T"),  Head, "", "", "c", "",  EmptyBottom, Foot, M + Right60("1"), "\f"}},
    {"page start 300",
     [](JobSettings& s) { s.PageStart = 300; },
     {"a", "b", "c"},
     {"", Head, "", "", "a", "b", "", EmptyBottom, Foot, M + Left60("300"),  "\f",
      "", Head, "", "", "c", "",  "", EmptyBottom, Foot, M + Right60("301"), "\f"}},
    {"page numbers go on past 65535",
     [](JobSettings& s) { s.PageStart = 65535; },
     {"a", "b", "c"},
     {"", Head, "", "", "a", "b", "", EmptyBottom, Foot, M + Right60("65535"), "\f",
      "", Head, "", "", "c", "",  "", EmptyBottom, Foot, M + Left60("65536"),  "\f"}},
    // Bytes 1 and 127 only come from a settings file made by hand.
    {"code page characters in the settings",
     [](JobSettings& s) {
       s.TopHeader = "Caf\x82 \x01\x7F";
       s.Divider = 205;
       s.BotHeader = "\xB0\xB1\xB2";
       s.FootDivider = 255;
       s.PagePrefix = "\x15p.";
     },
     {"a", "b", "c"},
     {"",
      M + Left60("Caf\x82 \x01\x7F"),
      M + Rep(60, '\xCD'),
      "",
      "",
      "a",
      "b",
      M + Left60("\xB0\xB1\xB2"),
      M + Rep(60, '\xFF'),
      M + Right60("\x15p.1"),
      "\f",
      "",
      M + Right60("Caf\x82 \x01\x7F"),
      M + Rep(60, '\xCD'),
      "",
      "",
      "c",
      "",
      M + Right60("\xB0\xB1\xB2"),
      M + Rep(60, '\xFF'),
      M + Left60("\x15p.2"),
      "\f"}},
    {"UTF-8 body lines are copied as they come",
     [](JobSettings&) {},
     {"na\xC3\xAFve caf\xC3\xA9", "\xE2\x82\xAC 5 \xF0\x9F\x98\x80 \xFF"},
     {"", Head, "", "", "na\xC3\xAFve caf\xC3\xA9", "\xE2\x82\xAC 5 \xF0\x9F\x98\x80 \xFF", "", EmptyBottom, Foot,
      M + Right60("1"), "\f"}},
};

class ComposeLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(ComposeLayout, WritesThePages) {
  JobSettings s = SmallPage();
  GetParam().Tweak(s);
  EXPECT_EQ(Compose(s, GetParam().Input), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Table, ComposeLayout, testing::ValuesIn(LayoutCases), ByName());

// --- A page at a time ------------------------------------------------------------

// What a watch hears of a page.
struct PageReport {
  uint32_t Page;
  uint16_t HeaderLines, BodyLines;
  uint64_t NextAt;  // where the input stands then
  bool operator==(const PageReport&) const = default;
};
void PrintTo(const PageReport& r, std::ostream* os) {
  *os << "{page " << r.Page << ", " << r.HeaderLines << " header, " << r.BodyLines << " body, next at " << r.NextAt
      << "}";
}

// The text job's writer for ends.
std::unique_ptr<PageWatch> TextWriter(TextFile& out, PageLineEnds ends) {
  if (ends == PageLineEnds::Lf) return std::make_unique<TextPageWriter<PageLineEnds::Lf>>(out);
  return std::make_unique<TextPageWriter<PageLineEnds::CrLf>>(out);
}

// Hands each line to the text job's writer, one at a time, and stops after
// a page.
struct OnePageWatch final : PageWatch {
  TextFile& In;
  std::unique_ptr<PageWatch> Writer;
  std::vector<PageReport> Reports;
  OnePageWatch(TextFile& in, TextFile& out, PageLineEnds ends) : In(in), Writer(TextWriter(out, ends)) {}
  void Line(LineKind kind, std::string_view text) override { Writer->Line(kind, text); }
  bool PageEnded(uint32_t page, uint16_t headerLines, uint16_t bodyLines) override {
    Reports.push_back({page, headerLines, bodyLines, ReadOffset(In)});
    return false;
  }
};

// The pages of input composed one call at a time, each started where the
// last one left the input with the next number, into memory; with what the
// watch heard of each.
std::string PagesOneAtATime(const JobSettings& s, const std::string& input, std::vector<PageReport>& reports,
                            const PageFormat& format = {}) {
  ScratchDir dir;
  WriteBytes(dir.File("in.txt"), input);
  IoState io;
  TextFile in, out;
  BindFile(io, in, dir.File("in.txt"));
  OpenRead(in);
  std::string pages;
  OpenInMemory(io, out, &pages);
  OnePageWatch watch(in, out, format.LineEnds);
  for (uint32_t page = s.PageStart; !AtEnd(in); page = watch.Reports.back().Page + 1)
    ComposePagesFrom(s, format, in, page, watch);
  CloseFile(out);
  CloseFile(in);
  EXPECT_EQ(io.Pending, 0);
  reports = watch.Reports;
  return pages;
}

TEST_P(ComposeLayout, GivesTheSamePagesOneAtATime) {
  JobSettings s = SmallPage();
  GetParam().Tweak(s);
  std::vector<PageReport> reports;
  EXPECT_EQ(SplitLines(PagesOneAtATime(s, Join(GetParam().Input), reports)), GetParam().Expected);
  size_t bodyLines = 0;
  for (const PageReport& r : reports) bodyLines += r.BodyLines;
  EXPECT_EQ(bodyLines, GetParam().Input.size());
}

// --- Pages for Linux tools: UTF-8 and LF ----------------------------------------

// The pages of input in format are the same pages as expected, which are
// the default format's: a page at a time as the job writes them, and, cut
// at the format's line end with the lines made from the settings converted
// back from UTF-8 to code page 437 (and the body lines as they are), the
// expected ones; valid UTF-8 text gives valid UTF-8 pages.
void ExpectTheSamePagesIn(const PageFormat& format, const JobSettings& s, const std::string& input,
                          const Lines& expected) {
  const uint32_t total = static_cast<uint32_t>(TextLines(input).size());
  const Lines written = SplitPages(ComposeBytes(s, input, total, format), format);
  std::vector<PageReport> reports;
  EXPECT_EQ(SplitPages(PagesOneAtATime(s, input, reports, format), format), written) << "a page at a time as the job";

  const bool utf8 = format.Encoding == PageEncoding::Utf8;
  const auto back = [&](std::string& line) {
    if (utf8) line = Cp437Of(line);
  };
  Lines lines = written;
  size_t at = 0;
  for (const PageReport& r : reports) {
    for (size_t i = 0; i < r.HeaderLines && at < lines.size(); ++i) back(lines[at++]);
    at += r.BodyLines;
    for (bool end = false; !end && at < lines.size(); ++at) {
      end = lines[at] == "\f";
      back(lines[at]);
    }
  }
  EXPECT_EQ(at, lines.size());
  EXPECT_EQ(lines, expected);
  if (utf8 && IsUtf8(input)) {
    EXPECT_TRUE(IsUtf8(Join(written))) << "valid UTF-8 text in, valid UTF-8 pages out";
  }
}

class ComposeLayoutInFormat : public testing::TestWithParam<std::tuple<LayoutCase, FormatCase>> {};

TEST_P(ComposeLayoutInFormat, AreTheSamePagesInItsCharactersAndLineEnds) {
  const auto& [c, f] = GetParam();
  JobSettings s = SmallPage();
  c.Tweak(s);
  ExpectTheSamePagesIn(f.Format, s, Join(c.Input), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(Table, ComposeLayoutInFormat,
                         testing::Combine(testing::ValuesIn(LayoutCases),
                                          testing::ValuesIn(std::begin(AllFormats) + 1, std::end(AllFormats))),
                         ByName());

// The layouts every job suite runs through, on the default page: in each
// format the job's pages, a page at a time too, and the default format's
// pages in its characters and line ends.
class ComposeJobLayout : public testing::TestWithParam<std::tuple<JobLayout, FormatCase>> {};

TEST_P(ComposeJobLayout, GivesTheSamePagesInEachFormatAndOneAtATime) {
  const auto& [c, f] = GetParam();
  JobSettings s = Defaults();
  c.Apply(s);
  const Lines pages = SplitLines(ComposeBytes(s, c.Input, static_cast<uint32_t>(TextLines(c.Input).size())));
  ExpectTheSamePagesIn(f.Format, s, c.Input, pages);
}

INSTANTIATE_TEST_SUITE_P(Table, ComposeJobLayout,
                         testing::Combine(testing::ValuesIn(JobLayouts()), testing::ValuesIn(AllFormats)), ByName());

// What the pages of a UTF-8 job hold of the settings, byte for byte: each
// character from 128 on as the UTF-8 of its glyph (176 ░, 196 ─, 130 é,
// 167 º), the bytes below 128 as they are (21, whose glyph is §, 1 and 127,
// the N letter's NULs); every line ends with LF, and a page with a bare
// form feed.
TEST(ComposePages, WritesTheSettingsCharactersAsTheUtf8OfTheirGlyphs) {
  JobSettings s = Defaults();
  s.HeaderRows = 0;
  s.HeaderMargin = 1;
  s.BodyLength = 1;
  s.LinesPerPage = 0;
  s.TopHeader = "Caf\x82 \x01\x7F";
  s.EvenJustify = "N";
  s.PagePrefix = "\x15\xA7";
  s.OddNumberJustify = 'D';
  const std::string shade = "\u2591", line = "\u2500";
  std::string shades, lines;
  for (int i = 0; i < 60; ++i) shades += shade, lines += line;
  const std::string nuls(60, '\0');
  const std::string expected = " Caf\u00e9 \x01\x7F" + Rep(53) + "\n" + " " + shades + "\n\n\nx\n" + " " + Rep(60) +
                               "\n" + " " + lines + "\n" + " \x15\u00ba1\n\f" + " " + nuls + "\n" + " " + shades +
                               "\n\n\ny\n" + " " + nuls + "\n" + " " + lines + "\n" + " \x15\u00ba2" + Rep(57) + "\n\f";
  EXPECT_EQ(ComposeBytes(s, "x\r\ny\r\n", 2, {PageEncoding::Utf8, PageLineEnds::Lf}), expected);
}

// A UTF-8 job's body lines lose whole characters, at the cut at 255 bytes
// (which moves back to the start of the character it falls in) and at the
// start with a negative left control, as long as the line is UTF-8 as far
// as it is kept; the code page 437 job cuts bytes.
struct CutCase {
  const char* Name;
  int16_t LeftControl;
  std::string Line;
  std::string Utf8Body;
  std::string ByteBody;
};

const std::string E2 = "\xC3\xA9";          // é, 2 bytes
const std::string E3 = "\xE2\x82\xAC";      // €, 3 bytes
const std::string E4 = "\xF0\x9F\x98\x80";  // 😀, 4 bytes
std::string X(size_t n) { return std::string(n, 'x'); }

const CutCase CutCases[] = {
    {"2 bytes ending at byte 255", 0, X(253) + E2 + "yz", X(253) + E2, X(253) + E2},
    {"2 bytes at 255 and 256", 0, X(254) + E2 + "yz", X(254), X(254) + "\xC3"},
    {"2 bytes from byte 256 on", 0, X(255) + E2, X(255), X(255)},
    {"3 bytes ending at byte 255", 0, X(252) + E3 + "z", X(252) + E3, X(252) + E3},
    {"3 bytes at 254 to 256", 0, X(253) + E3 + "z", X(253), X(253) + "\xE2\x82"},
    {"3 bytes at 255 to 257", 0, X(254) + E3, X(254), X(254) + "\xE2"},
    {"4 bytes ending at byte 255", 0, X(251) + E4 + "zz", X(251) + E4, X(251) + E4},
    {"4 bytes at 253 to 256", 0, X(252) + E4, X(252), X(252) + "\xF0\x9F\x98"},
    {"4 bytes at 255 to 258", 0, X(254) + E4 + "z", X(254), X(254) + "\xF0"},
    {"spaces move the cut", 3, X(251) + E2 + "z", "   " + X(251), "   " + X(251) + "\xC3"},
    {"one character of two bytes cut", -1, E2 + "a", "a",
     "\xA9"
     "a"},
    {"two characters over one of three bytes", -2, E3 + "ab", "b",
     "\xAC"
     "ab"},
    {"three characters over one of four bytes", -3, E4 + "abc", "c",
     "\x80"
     "abc"},
    {"one character before one of three bytes", -1, "a" + E3, E3, E3},
    {"more characters cut than the line has", -3, E2 + E3, "", "\x82\xAC"},
    {"cut at the start and at 255", -1, E2 + X(252) + E2 + "z", X(252), "\xA9" + X(252) + "\xC3"},
    {"invalid: a code page byte before UTF-8", -1, "\x82t" + E2, "t" + E2, "t" + E2},
    {"invalid: an overlong form", -1,
     "\xC0\xAF"
     "ab",
     "\xAF"
     "ab",
     "\xAF"
     "ab"},
    {"invalid: a stray continuation byte at the cut", 0, X(254) + "\x80" + E2, X(254) + "\x80", X(254) + "\x80"},
    {"invalid: a character cut short by the line's end", 0, X(254) + "\xF0\x9F\x98", X(254) + "\xF0", X(254) + "\xF0"},
    // Validity is that of what the job keeps of a line; the rest goes unread.
    {"a byte that is no UTF-8 past the cut", 0, X(254) + E2 + "\xFF", X(254), X(254) + "\xC3"},
};

class Utf8Cuts : public testing::TestWithParam<CutCase> {};

TEST_P(Utf8Cuts, KeepWholeCharactersOfAUtf8Line) {
  const CutCase& c = GetParam();
  JobSettings s = SmallPage();
  s.BodyLength = 1;
  s.LeftControl = c.LeftControl;
  const Lines utf8 = Compose(s, {c.Line}, {PageEncoding::Utf8, PageLineEnds::Lf});
  const Lines bytes = Compose(s, {c.Line});
  ASSERT_EQ(utf8.size(), 11u);
  ASSERT_EQ(bytes.size(), 11u);
  EXPECT_EQ(utf8[4], c.Utf8Body);
  EXPECT_EQ(bytes[4], c.ByteBody);
  if (IsUtf8(c.Line)) {
    EXPECT_TRUE(IsUtf8(utf8[4])) << "a valid line stays valid";
  }
}

INSTANTIATE_TEST_SUITE_P(Table, Utf8Cuts, testing::ValuesIn(CutCases), ByName());

// Each page's blocks and where its next page begins: after the header rows,
// headers, divider and two empty lines come the body lines.
TEST(ComposePagesFrom, TellsEachPagesBlocksAndTheNextPagesPlace) {
  JobSettings small = SmallPage();
  JobSettings headed = small;
  headed.TopHeader = "Top";
  headed.SubHeader = "Sub";
  headed.HeaderRows = 3;
  headed.PageStart = 7;
  struct {
    const char* Name;
    const JobSettings& Settings;
    Lines Input;
    std::vector<PageReport> Expected;
  } const cases[] = {
      {"full and partial", small, {"a", "b", "c"}, {{1, 4, 2, 6}, {2, 4, 1, 9}}},
      {"a form feed ends a page", small, {"a\fb", "c", "d"}, {{1, 4, 1, 5}, {2, 4, 2, 11}}},
      {"headers and rows", headed, {"ab", "cd", "ef"}, {{7, 8, 2, 8}, {8, 8, 1, 12}}},
  };
  for (const auto& c : cases) {
    std::vector<PageReport> reports;
    PagesOneAtATime(c.Settings, Join(c.Input), reports);
    EXPECT_EQ(reports, c.Expected) << c.Name;
  }
}

// --- Each line's kind ------------------------------------------------------------

// The kinds of a page's lines as letters: R header row, T top header, D
// divider, S sub header, G the gap before the body, B body, F fill, b
// bottom header, d foot divider, N number, f form feed.
char KindLetter(LineKind kind) {
  switch (kind) {
    case LineKind::HeaderRow: return 'R';
    case LineKind::TopHeader: return 'T';
    case LineKind::Divider: return 'D';
    case LineKind::SubHeader: return 'S';
    case LineKind::HeaderGap: return 'G';
    case LineKind::Body: return 'B';
    case LineKind::BodyGoesOn: return 'W';
    case LineKind::Fill: return 'F';
    case LineKind::BottomHeader: return 'b';
    case LineKind::FootDivider: return 'd';
    case LineKind::Number: return 'N';
    case LineKind::Feed: return 'f';
  }
  return '?';
}

// Each page's kinds, and the lines as the text job writes them.
struct KindWatch final : PageWatch {
  Lines Kinds{""};
  std::string Bytes;
  void Line(LineKind kind, std::string_view text) override {
    Kinds.back() += KindLetter(kind);
    Bytes += std::string(text) + "\r\n";  // the form feed's too, in CR LF pages
  }
  bool PageEnded(uint32_t, uint16_t, uint16_t) override {
    Kinds.emplace_back();
    return true;
  }
};

struct KindCase {
  const char* Name;
  std::function<void(JobSettings&)> Tweak;
  Lines Input;
  Lines Kinds;  // a page's kinds, as letters
};

const KindCase KindCases[] = {
    {"the small page", [](JobSettings&) {}, {"a", "b", "c"}, {"RDGGBBFbdNf", "RDGGBFFbdNf"}},
    {"headers and rows",
     [](JobSettings& s) {
       s.TopHeader = "Top";
       s.SubHeader = "Sub";
       s.HeaderRows = 2;
     },
     {"a", "b"},
     {"RRTDSGGBBbdNf"}},
    {"a form feed ends a page", [](JobSettings&) {}, {"a\fb", "c"}, {"RDGGBFFbdNf", "RDGGBFFbdNf"}},
    {"an empty bottom header that does not pad",
     [](JobSettings& s) { s.OddJustify = "S"; },
     {"a", "b"},
     {"RDGGBBFdNf"}},
    // A hand-made settings file may give any byte: line ends in the dividers
    // are still one line each.
    {"dividers of line ends",
     [](JobSettings& s) {
       s.Divider = '\n';
       s.FootDivider = '\r';
     },
     {"a", "b", "c"},
     {"RDGGBBFbdNf", "RDGGBFFbdNf"}},
};

class LineKinds : public testing::TestWithParam<KindCase> {};

// The watch hears each line with its kind, and the lines it hears are the
// text job's, line for line.
TEST_P(LineKinds, AreHandedWithEachLine) {
  JobSettings s = SmallPage();
  GetParam().Tweak(s);
  ScratchDir dir;
  WriteBytes(dir.File("in.txt"), Join(GetParam().Input));
  IoState io;
  TextFile in;
  BindFile(io, in, dir.File("in.txt"));
  OpenRead(in);
  KindWatch watch;
  ComposePagesFrom(s, PageFormat{}, in, s.PageStart, watch);
  CloseFile(in);
  watch.Kinds.pop_back();  // after the last page's end
  EXPECT_EQ(watch.Kinds, GetParam().Kinds);
  EXPECT_EQ(watch.Bytes, ComposeBytes(s, Join(GetParam().Input), 0));
}

INSTANTIATE_TEST_SUITE_P(Table, LineKinds, testing::ValuesIn(KindCases), ByName());

// An empty bottom header with a letter that does not pad gives no line, so
// the page is one line shorter.
struct LetterCase {
  const char* Name;
  char Letter;
};

const LetterCase NoPadLetters[] = {{"S", 'S'}, {"T", 'T'}, {"U", 'U'}, {"D", 'D'}, {"x", 'x'}, {"space", ' '}};

class EmptyBottomHeader : public testing::TestWithParam<LetterCase> {};

TEST_P(EmptyBottomHeader, LeavesOutTheLine) {
  JobSettings s = SmallPage();
  s.OddJustify = std::string(1, GetParam().Letter);
  EXPECT_EQ(Compose(s, {"a", "b"}), (Lines{"", Head, "", "", "a", "b", "", Foot, M + Right60("1"), "\f"}));
}

INSTANTIATE_TEST_SUITE_P(Letters, EmptyBottomHeader, testing::ValuesIn(NoPadLetters), ByName());

// --- Big inputs, and inputs that changed ------------------------------------

TEST(ComposePages, InputsPast65535LinesKeepThePageNumbers) {
  JobSettings s = Defaults();
  s.BodyLength = 10;
  s.LinesPerPage = 0;
  s.PageStart = 65000;
  std::string input;
  for (int i = 0; i < 70000; ++i) input += "l\r\n";
  const std::vector<Lines> pages = Pages(SplitLines(ComposeBytes(s, input, 70000)));

  ASSERT_EQ(pages.size(), 7000u);
  EXPECT_EQ(pages.back()[pages.back().size() - 2], Rep(5) + Right60("71999"));
}

// The count comes before the job reads the input: one that grew or shrank
// meanwhile is laid out as it is now.
TEST(ComposePages, AnInputThatChangedSinceItsCountIsLaidOutAsItIsNow) {
  JobSettings s = Defaults();
  for (const int now : {20, 130}) {
    ScratchDir dir;
    Lines counted(60, "counted line"), lines;
    WriteBytes(dir.File("in.txt"), Join(counted));
    IoState io;
    const uint32_t total = CountLines(io, dir.File("in.txt"));
    ASSERT_EQ(total, 60u);
    for (int i = 1; i <= now; ++i) lines.push_back("line " + std::to_string(i));
    EveryLine progress;
    ComposeIn(dir, s, Join(lines), total, progress);
    EXPECT_EQ(ReadBytes(dir.File("out.txt")), DefaultPages(lines)) << now;
  }
}

// --- Telling the progress -----------------------------------------------------

// A sink that asks to hear again Step lines on (0: never), and keeps what it
// was told and what the output file held when it ended.
struct StepSink final : ProgressSink {
  StepSink(uint64_t step, std::string output) : Step(step), Output(std::move(output)) {}
  uint64_t Step;
  std::string Output;
  uint32_t Total = 99;
  std::vector<uint64_t> Told;
  std::vector<uint64_t> Ended;
  std::string OutputAtEnd;
  uint64_t Next(uint64_t done) const { return Step == 0 ? ProgressNever : done + Step; }
  uint64_t Begin(uint32_t total) override {
    Total = total;
    return Next(0);
  }
  uint64_t Tell(uint64_t done) override {
    Told.push_back(done);
    return Next(done);
  }
  void End(uint64_t done) override {
    Ended.push_back(done);
    OutputAtEnd = ReadBytes(Output);
  }
};

// The composer tells the sink exactly at the counts it asks for, and once
// at the end, when the output is closed and whole; the total passes through
// as given (0: not counted).
TEST(ComposePages, TellsTheSinkAtTheCountsItAsksForAndOnceAtTheEnd) {
  JobSettings s = Defaults();
  const struct {
    uint64_t Step;
    uint32_t Total;
    std::vector<uint64_t> Told;
  } cases[] = {
      {5, 23, {5, 10, 15, 20}},
      {1, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23}},
      {23, 23, {23}},
      {0, 0, {}},
  };
  std::string text;
  for (int i = 0; i < 23; ++i) text += "line\r\n";
  for (const auto& c : cases) {
    ScratchDir dir;
    StepSink sink(c.Step, dir.File("out.txt"));
    ComposeIn(dir, s, text, c.Total, sink);
    EXPECT_EQ(sink.Total, c.Total) << c.Step;
    EXPECT_EQ(sink.Told, c.Told) << c.Step;
    EXPECT_EQ(sink.Ended, std::vector<uint64_t>{23}) << c.Step;
    EXPECT_EQ(sink.OutputAtEnd, DefaultPages(std::vector<std::string>(23, "line"))) << c.Step;
  }
}

}  // namespace

namespace {

// --- What the pages do not hold ---------------------------------------------------

struct LossCase {
  const char* Name;
  std::string Input;
  PageEncoding Encoding;
  JobLosses Losses;
};

const LossCase LossCases[] = {
    {"nothing lost", "one\r\ntwo\r\n" + Rep(255, 'x') + "\r\n", PageEncoding::Cp437, {}},
    {"lines past 255 characters",
     "one\r\n" + Rep(256, 'a') + "\r\nthree\r\n" + Rep(9000, 'b') + "\nfive\r\n" + Rep(300, 'c'),
     PageEncoding::Cp437,
     {3, 2, 0, 0}},
    // Past the read buffer, where the line is kept aside.
    {"a line longer than the buffer", "one\r\n" + Rep(300000, 'a') + "\r\n", PageEncoding::Cp437, {1, 2, 0, 0}},
    {"UTF-8 lines past 255 bytes",
     Rep(255, 'x') + "\r\n" + Rep(256, 'y') + "\r\n" + Rep(254, 'z') + "\xC3\xA9\r\n",
     PageEncoding::Utf8,
     {2, 2, 0, 0}},
    {"a Ctrl-Z in a line",
     "one\r\ntwo\x1a"
     "after\r\nmore\r\n",
     PageEncoding::Cp437,
     {0, 0, 2, 13}},
    {"a Ctrl-Z at a line's start",
     "one\r\ntwo\r\n\x1a"
     "after",
     PageEncoding::Cp437,
     {0, 0, 3, 5}},
    {"a Ctrl-Z that ends the file drops nothing", "one\r\ntwo\r\n\x1a", PageEncoding::Cp437, {}},
    {"both",
     Rep(400, 'l') + "\r\n\x1a"
                     "x",
     PageEncoding::Cp437,
     {1, 1, 2, 1}},
};

class Losses : public testing::TestWithParam<LossCase> {};

TEST_P(Losses, AreToldByTheJob) {
  const LossCase& c = GetParam();
  ScratchDir dir;
  WriteBytes(dir.File("in.txt"), c.Input);
  IoState io;
  TextFile in, out;
  BindFile(io, in, dir.File("in.txt"));
  OpenRead(in);
  BindFile(io, out, dir.File("out.txt"));
  OpenCreate(out);
  EveryLine progress;
  const JobLosses got = ComposePages(Defaults(), PageFormat{c.Encoding, PageLineEnds::CrLf}, in, out, 0, progress);
  EXPECT_EQ(got.CutLines, c.Losses.CutLines);
  EXPECT_EQ(got.FirstCutLine, c.Losses.FirstCutLine);
  EXPECT_EQ(got.EndOfTextLine, c.Losses.EndOfTextLine);
  EXPECT_EQ(got.AfterEndOfText, c.Losses.AfterEndOfText);
}

INSTANTIATE_TEST_SUITE_P(Table, Losses, testing::ValuesIn(LossCases), ByName());

// Standard input cannot tell its size: what follows the Ctrl-Z is read and
// counted, past a buffer's worth.
TEST(Losses, AfterACtrlZOnStandardInputAreCounted) {
  const std::string text = "one\r\n\x1a" + Rep(300000, 'r');
  // Fed through a pipe by a process of its own, as the text is larger than
  // a pipe holds.
  ScratchDir dir;
  WriteBytes(dir.File("in.txt"), text);
  const ChildResult fed = RunInChild([&] {
    int fd = ::open(dir.File("in.txt").c_str(), O_RDONLY);
    int p[2];
    if (fd < 0 || ::pipe(p) != 0) _exit(ChildCannotSetUp);
    if (::fork() == 0) {
      ::close(p[0]);
      char buf[65536];
      ssize_t n;
      while ((n = ::read(fd, buf, sizeof buf)) > 0)
        if (::write(p[1], buf, static_cast<size_t>(n)) != n) break;
      _exit(0);
    }
    ::close(p[1]);
    ::dup2(p[0], STDIN_FILENO);
    IoState io;
    TextFile in, out;
    BindFile(io, in, "");
    OpenRead(in);
    OpenInMemory(io, out, nullptr);
    EveryLine progress;
    const JobLosses got = ComposePages(Defaults(), PageFormat{}, in, out, 0, progress);
    Report(std::to_string(got.EndOfTextLine) + " " + std::to_string(got.AfterEndOfText));
    _exit(0);
  });
  EXPECT_EQ(fed.Out, "2 300000");
}

// --- A full page's lines -----------------------------------------------------------

struct PageLinesCase {
  const char* Name;
  std::function<void(JobSettings&)> Tweak;
  uint32_t Lines;
};

const PageLinesCase PageLinesCases[] = {
    // 6 header lines, 50 body lines, a fill line, the bottom header, the
    // divider and the number.
    {"defaults", [](JobSettings&) {}, 60},
    // 8 header lines and 50 body lines leave the footer no room.
    {"a top and a sub header", [](JobSettings& s) { s.TopHeader = "top", s.SubHeader = "sub"; }, 61},
    {"a longer body", [](JobSettings& s) { s.TopHeader = "top", s.SubHeader = "sub", s.BodyLength = 54; }, 65},
    {"a longer page length", [](JobSettings& s) { s.LinesPerPage = 66; }, 66},
    // An empty bottom header that no letter pads leaves out its line, and
    // the fill does not make up for it.
    {"no bottom header line", [](JobSettings& s) { s.OddJustify = s.EvenJustify = ""; }, 59},
    {"the odd pages' longer", [](JobSettings& s) { s.TopHeader = "top", s.SubHeader = "sub", s.EvenJustify = ""; }, 61},
};

class FullPage : public testing::TestWithParam<PageLinesCase> {};

// As the job's own first two pages count them, each up to its form feed.
TEST_P(FullPage, HasTheLinesTheJobWrites) {
  JobSettings s = Defaults();
  GetParam().Tweak(s);
  EXPECT_EQ(FullPageLines(s, PageFormat{}), GetParam().Lines);
  std::string input;
  for (int i = 0; i < 2 * s.BodyLength; ++i) input += "line\r\n";
  const std::string pages = ComposeBytes(s, input, 0);
  const size_t firstFeed = pages.find('\f'), secondFeed = pages.find('\f', firstFeed + 1);
  ASSERT_NE(secondFeed, std::string::npos);
  const auto linesBetween = [&](size_t from, size_t to) {
    return static_cast<uint32_t>(std::count(pages.begin() + static_cast<std::ptrdiff_t>(from),
                                            pages.begin() + static_cast<std::ptrdiff_t>(to), '\n'));
  };
  // The second page starts after its form feed's line end.
  const size_t second = pages.find('\n', firstFeed) + 1;
  EXPECT_EQ(std::max(linesBetween(0, firstFeed), linesBetween(second, secondFeed)), GetParam().Lines);
}

INSTANTIATE_TEST_SUITE_P(Table, FullPage, testing::ValuesIn(PageLinesCases), ByName());

// --- A listing's body: numbers, wrapping, stripping --------------------------

// Each page's body lines, and the lines as the text job writes them.
struct BodyWatch final : PageWatch {
  std::vector<Lines> Pages{{}};
  std::string Bytes;
  void Line(LineKind kind, std::string_view text) override {
    if (IsBody(kind)) Pages.back().emplace_back(text);
    Bytes += std::string(text) + "\r\n";
  }
  bool PageEnded(uint32_t, uint16_t, uint16_t) override {
    Pages.emplace_back();
    return true;
  }
};

PageFormat Listed(uint16_t step, WrapMode wrap = WrapMode::Cut, uint8_t width = DefaultWrapWidth,
                  PageEncoding encoding = PageEncoding::Cp437) {
  PageFormat f;
  f.Encoding = encoding;
  f.NumberStep = step;
  f.Wrap = wrap;
  f.Width = width;
  return f;
}

PageFormat Stripped(PageFormat f) {
  f.Strip = true;
  return f;
}

struct ListedCase {
  const char* Name;
  uint8_t BodyLength;
  int16_t LeftShift;
  PageFormat Format;
  Lines Input;
  std::vector<Lines> Pages;  // each page's body lines
  uint64_t CutLines = 0;
};

const std::string Long600(600, 'x');
const std::string Sun = "\xe6\x97\xa5", Book = "\xe6\x9c\xac";  // two cells each
std::string Times(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

const ListedCase ListedCases[] = {
    {"numbers go on over pages", 2, 0, Listed(1), {"a", "b", "c"}, {{"1 a", "2 b"}, {"3 c"}}},
    {"numbers in the width of the last one",
     20,
     0,
     Listed(1),
     Lines(10, "x"),
     {{" 1 x", " 2 x", " 3 x", " 4 x", " 5 x", " 6 x", " 7 x", " 8 x", " 9 x", "10 x"}}},
    {"every third number", 20, 0, Listed(3), {"a", "b", "c", "d"}, {{"  a", "  b", "3 c", "  d"}}},
    {"a left shift applies after the number", 20, -2, Listed(1), {"abcdef", "x"}, {{"1 cdef", "2 "}}},
    {"spaces of a left shift after the number", 20, 2, Listed(1), {"ab"}, {{"1   ab"}}},
    {"a wrapped line goes on over a page's end",
     3,
     0,
     Listed(1, WrapMode::Word, 20),
     {"first", "the quick brown fox jumps over the lazy dog", "last"},
     {{"1 first", "2 the quick brown fox", "  jumps over the lazy"}, {"  dog", "3 last"}}},
    {"a wrapped line fills whole pages",
     1,
     0,
     Listed(0, WrapMode::Char, 20),
     {std::string(50, 'z')},
     {{std::string(20, 'z')}, {std::string(20, 'z')}, {std::string(10, 'z')}}},
    {"a form feed ends the page after the last piece",
     5,
     0,
     Listed(0, WrapMode::Char, 20),
     {std::string(25, 'a') + "\f", "next"},
     {{std::string(20, 'a'), std::string(5, 'a')}, {"next"}}},
    {"a wrapped line is read whole, not cut at 255",
     70,
     0,
     Listed(0, WrapMode::Char, 200),
     {Long600},
     {{std::string(200, 'x'), std::string(200, 'x'), std::string(200, 'x')}}},
    {"cut keeps its 255 characters", 70, 0, Listed(1), {Long600}, {{"1 " + std::string(255, 'x')}}, 1},
    {"wide characters never split",
     70,
     0,
     Listed(0, WrapMode::Char, 21, PageEncoding::Utf8),
     {Times(Sun, 10) + Times(Book, 5)},
     {{Times(Sun, 10), Times(Book, 5)}}},
    {"colour does not count toward the 255 characters",
     70,
     0,
     Stripped(Listed(0)),
     {"\x1b[1m" + std::string(250, 'c') + "\x1b[0m\x1b[38;5;208m\x1b[0m" + std::string(5, ' ')},
     {{std::string(250, 'c') + std::string(5, ' ')}}},
    {"a stripped line is cut at 255 of what stays, counted once",
     70,
     0,
     Stripped(Listed(0)),
     {"\x1b[1m" + std::string(300, 'c') + "\x1b[0m"},
     {{std::string(255, 'c')}},
     1},
    {"continuations keep the indentation and get no number",
     70,
     0,
     Listed(1, WrapMode::Word, 20),
     {"    if (a) return the_value + other;"},
     {{"1     if (a) return", "      the_value +", "      other;"}}},
};

class ListedJob : public testing::TestWithParam<ListedCase> {};

// The watched job's body lines are these, and its lines the text job's.
TEST_P(ListedJob, LaysTheBodyOut) {
  const ListedCase& c = GetParam();
  JobSettings s = Defaults();
  s.BodyLength = c.BodyLength;
  s.LeftControl = c.LeftShift;
  const std::string input = Join(c.Input);
  const auto total = static_cast<uint32_t>(c.Input.size());
  ScratchDir dir;
  WriteBytes(dir.File("in.txt"), input);
  IoState io;
  TextFile in;
  BindFile(io, in, dir.File("in.txt"));
  OpenRead(in);
  BodyWatch watch;
  EveryLine progress;
  const JobLosses losses = ComposeWatchedPages(s, c.Format, in, total, progress, watch);
  watch.Pages.pop_back();  // after the last page's end
  EXPECT_EQ(watch.Pages, c.Pages);
  EXPECT_EQ(losses.CutLines, c.CutLines);
  EXPECT_EQ(watch.Bytes, ComposeBytes(s, input, total, c.Format));
}

INSTANTIATE_TEST_SUITE_P(Table, ListedJob, testing::ValuesIn(ListedCases), ByName());

// A wrapped line's body lines but the last go on in the next, over a page's
// end too; an unwrapped line's does not.
TEST(ListedJob, TellsWhichBodyLinesGoOn) {
  JobSettings s = SmallPage();
  ScratchDir dir;
  WriteBytes(dir.File("in.txt"), Join({"short", "the quick brown fox jumps over the lazy dog", "end"}));
  IoState io;
  TextFile in;
  BindFile(io, in, dir.File("in.txt"));
  OpenRead(in);
  KindWatch watch;
  ComposePagesFrom(s, Listed(0, WrapMode::Word, 20), in, s.PageStart, watch);
  CloseFile(in);
  watch.Kinds.pop_back();
  EXPECT_EQ(watch.Kinds, (Lines{"RDGGBWFbdNf", "RDGGWBFbdNf", "RDGGBFFbdNf"}));
}

// Without --strip a text job keeps a terminal's bytes; with it they go.
TEST(ListedJob, StripsColourAndOverstrikeOnlyWhenAsked) {
  const std::string line = "\x1b[1;32mok\x1b[0m B\bBo\bol\bld _\bu";
  PageFormat strip;
  strip.Strip = true;
  EXPECT_NE(ComposeBytes(Defaults(), line + "\r\n", 1).find(line + "\r\n"), std::string::npos);
  const std::string stripped = ComposeBytes(Defaults(), line + "\r\n", 1, strip);
  EXPECT_NE(stripped.find("\r\nok Bold u\r\n"), std::string::npos);
  EXPECT_EQ(stripped.find('\x1b'), std::string::npos);
  EXPECT_EQ(stripped.find('\b'), std::string::npos);
}

}  // namespace
