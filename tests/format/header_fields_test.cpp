// The words of the headers and the page prefix, filled in for each page
// before the text is justified: each word and its formats, the page's number
// in the prefix, justification of a word that changes width from page to
// page, brace words that are none, the 60-character cut, and the locale's
// names in code page 437.
#include "format/header_fields.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "files/textfile_reader.h"
#include "format/composer.h"
#include "settings/job_settings.h"
#include "support/case_name.h"
#include "support/compose_job.h"
#include "support/lines.h"
#include "support/scratch_dir.h"

namespace {

std::string Rep(size_t n, char c = ' ') { return std::string(n, c); }
// The text may take up to 60 bytes: the subtraction is unsigned, so a longer one would ask for an
// enormous string. Bytes are counted, not glyphs, so a UTF-8 text needs its padding written out.
std::string Left60(const std::string& t) { return t + Rep(60 - t.size()); }
std::string Right60(const std::string& t) { return Rep(60 - t.size()) + t; }

constexpr std::time_t Christmas2026Noon = 1798200000;  // 2026-12-25 12:00:00 UTC
constexpr std::time_t Feb2001 = 981173106;             // 2001-02-03 04:05:06 UTC

// The facts each table row starts from. A row's Tweak changes what it needs, and fields not set
// here keep their defaults.
FieldFacts Facts() {
  FieldFacts f;
  f.File = "docs/notes.txt";
  f.Now = Christmas2026Noon;
  f.Modified = Feb2001;
  f.LastPage = 20;
  return f;
}

// The times are read in UTC, whatever the machine's zone.
class InUtc : public testing::Environment {
 public:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    // The C library takes up a changed TZ once tzset is called, and the setting holds for the
    // whole process.
    tzset();
  }
};
// Registered while the program's globals are initialised, so SetUp runs before the first test.
// GoogleTest owns the object and deletes it, so nothing here may.
const testing::Environment* const utc = testing::AddGlobalTestEnvironment(new InUtc);

// The order matters: the value is used as an index into the array of the four texts in the Fields
// test.
enum class Where { Top, Sub, Bottom, Prefix };

struct FieldCase {
  const char* Name;
  Where In;
  std::string Text;
  uint16_t Page;         // the first page setting: the page's number, unless numbered through the job
  std::string Expected;  // its line as written (margin 0)
  // Runs on the bare settings and the base facts, before the text is put in place, so a header
  // text set here for the same position would be overwritten.
  std::function<void(JobSettings&, FieldFacts&)> Tweak = [](JobSettings&, FieldFacts&) {};
  PageFormat Format = {};
};

// Settings with pages of one body line and nothing but the layout's lines:
// no margin, no header rows, no fill.
JobSettings BarePages(uint16_t firstPage) {
  JobSettings s;
  // Must come first, or the defaults would overwrite the values below.
  SetDefaults(s);
  s.HeaderRows = 0;
  s.HeaderMargin = 0;
  s.LinesPerPage = 0;
  // One body line makes each input line a page of its own, so the number of input lines sets the
  // number of pages.
  s.BodyLength = 1;
  s.PageStart = firstPage;
  return s;
}

// The pages of lines input lines with s and facts.
std::string Composed(const JobSettings& s, const FieldFacts& facts, const PageFormat& format, int lines) {
  // Holds the job's output, which is read in the return statement, before the directory object
  // goes out of scope.
  ScratchDir dir;
  std::string input;
  for (int i = 0; i < lines; ++i) input += "line\r\n";
  struct : ProgressSink {
    uint64_t Begin(uint32_t) override { return ProgressNever; }
    uint64_t Tell(uint64_t) override { return ProgressNever; }
    void End(uint64_t) override {}
  } quiet;
  ComposeIn(dir, s, input, 0, quiet, format, facts);
  return ReadBytes(dir.File("out.txt"));
}

// The lines of a job's one page, before its form feed.
std::vector<std::string> OnePage(const JobSettings& s, const FieldFacts& facts, const PageFormat& format) {
  const std::string bytes = Composed(s, facts, format, 1);
  // With LF the page's form feed ends it bare, a line of its own here too.
  std::vector<std::string> lines = format.LineEnds == PageLineEnds::Lf ? SplitLfPages(bytes) : SplitLines(bytes);
  // An EXPECT, since GoogleTest's ASSERT macros cannot be used in a function that returns a value.
  EXPECT_EQ(lines.back(), "\f");
  // Without the form feed the prefix is the last line, which the positions counted from the end
  // rely on.
  lines.pop_back();
  return lines;
}

// Unless a row changes the letters, a header goes left on an odd page and right on an even one,
// and the prefix the other way round. The side in Expected therefore also shows which number
// decided the parity. When a centred text leaves an odd number of spaces, the extra one goes to
// the right: "{7}" leaves 57, split 28 and 29.
const FieldCase FieldCases[] = {
    {"file as given", Where::Top, "{file}", 1, Left60("docs/notes.txt")},
    {"name without its folders", Where::Top, "[{name}]", 1, Left60("[notes.txt]")},
    {"a name without folders is itself", Where::Top, "{name}", 1, Left60("plain"),
     [](JobSettings&, FieldFacts& f) { f.File = "plain"; }},
    {"standard input is a dash", Where::Top, "{file} {name}", 1, Left60("- -"),
     [](JobSettings&, FieldFacts& f) { f.File = "-"; }},
    {"date", Where::Top, "{date}", 1, Left60("2026-12-25")},
    {"date with a format", Where::Top, "{date:%d %B %Y}", 1, Left60("25 December 2026")},
    {"modification time", Where::Sub, "changed {mtime}", 1, Left60("changed 2001-02-03")},
    {"modification time with a format", Where::Sub, "{mtime:%H:%M:%S}", 1, Left60("04:05:06")},
    {"local time", Where::Top, "{date:%H:%M %Z}", 1, Left60("13:00 CET"),
     [](JobSettings&, FieldFacts&) {
       // In a POSIX zone the sign counts hours west of Greenwich, so CET-1 is one hour ahead of
       // UTC and noon becomes 13:00. The fixture's TearDown puts UTC back.
       setenv("TZ", "CET-1", 1);
       tzset();
     }},
    {"a format that gives nothing is an empty header: no line", Where::Top, "{date:}", 1, Rep(60, '\xB0')},
    {"page and pages in a header", Where::Top, "{page}/{pages}", 3, Left60("3/20")},
    {"one file: the job's page and pages are the file's", Where::Top, "{jobpage}/{jobpages}", 3, Left60("3/20")},
    {"a later file: its own page, the job's shifted on", Where::Top, "{page}/{pages} {jobpage}/{jobpages}", 3,
     Left60("3/20 10/31"),
     [](JobSettings&, FieldFacts& f) {
       // The page keeps its number 3, and the job's page is 3 + 7 = 10. The number 3 is odd, so
       // the header stays left.
       f.PagesBefore = 7;
       f.JobLastPage = 31;
     }},
    {"numbered through the job: from the job's page, the file's shifted back", Where::Top,
     "{page}/{pages} {jobpage}/{jobpages}", 3, Right60("3/20 10/31"),
     [](JobSettings&, FieldFacts& f) {
       // Here the page is numbered 3 + 7 = 10 and the last page is given in the same count, so the
       // file's own values come from taking 7 off: 10 - 7 = 3 and 27 - 7 = 20. The header goes
       // right because 10 is even, though the file's page is 3.
       f.PagesBefore = 7;
       f.LastPage = 27;
       f.JobLastPage = 31;
       f.JobNumbers = true;
     }},
    {"numbered through the job: the prefix's page is the file's", Where::Prefix, "{page}.", 3, Left60("3."),
     [](JobSettings&, FieldFacts& f) {
       // The page counts as 10, which is even, so the prefix goes left while its word still shows
       // 3.
       f.PagesBefore = 7;
       f.JobNumbers = true;
     }},
    {"every word in the bottom header", Where::Bottom, "{name} {date} {page}", 4,
     " " + Right60("notes.txt 2026-12-25 4")},
    {"a prefix with the page's number gets none after it", Where::Prefix, "Page {page} of {pages}", 3,
     Right60("Page 3 of 20")},
    {"a prefix without it gets the number after it", Where::Prefix, "of {pages}: ", 3, Right60("of 20: 3")},
    {"a prefix with the number twice", Where::Prefix, "{page}-{page}", 12, Left60("12-12")},
    {"odd page: its letter, the word one wide", Where::Top, "{page}", 9, Right60("9"),
     [](JobSettings& s, FieldFacts&) { s.OddJustify = "R", s.EvenJustify = "C"; }},
    {"even page: its letter, the word two wide", Where::Top, "{page}", 10, Rep(29) + "10" + Rep(29),
     [](JobSettings& s, FieldFacts&) { s.OddJustify = "R", s.EvenJustify = "C"; }},
    {"centred on what is filled in", Where::Prefix, "Page {page} of {pages}", 100, Rep(23) + "Page 100 of 20" + Rep(23),
     [](JobSettings& s, FieldFacts&) { s.EvenNumberJustify = 'C'; }},
    {"upper case of what is filled in", Where::Top, "{name}", 1, "NOTES.TXT",
     [](JobSettings& s, FieldFacts&) { s.OddJustify = "U"; }},
    {"brace words that are none stay as typed", Where::Top, "{nope} {page:2} {Page} {date", 1,
     Left60("{nope} {page:2} {Page} {date")},
    {"doubled braces stand for braces", Where::Top, "a {{b}} c}} {{ {{page}}", 7, Left60("a {b} c} { {page}")},
    {"a lone closing brace stays", Where::Top, "x } {name}}", 7, Left60("x } notes.txt}")},
    {"a word in doubled braces", Where::Top, "{{{page}}}", 7, Rep(28) + "{7}" + Rep(29),
     [](JobSettings& s, FieldFacts&) { s.OddJustify = "C"; }},
    {"a word past 255 bytes is cut, not dropped", Where::Top, "{date:%Y%1000000d}", 1, "2026" + Rep(56, '0')},
    {"a filled text is cut at 60", Where::Top, "{file}", 1, "/" + Rep(59, 'n'),
     [](JobSettings& s, FieldFacts& f) {
       // The name is 71 bytes long. The cut keeps its first 60, slash included, even with the
       // right-hand letter: the end is dropped and no space is left to justify in.
       f.File = "/" + Rep(70, 'n');
       s.OddJustify = "R";
     }},
    {"a cut prefix still gets its number", Where::Prefix, "{file}", 1, "/" + Rep(59, 'n') + "1",
     [](JobSettings&, FieldFacts& f) { f.File = "/" + Rep(70, 'n'); }},
    {"a UTF-8 locale's name in code page 437", Where::Top, "{name}", 1, Left60("caf\x82 \xE1 ?.txt"),
     [](JobSettings&, FieldFacts& f) {
       // The two-byte letters become one byte each in code page 437. The last character has three
       // bytes and no place in that code page, so it gives a single question mark, not three.
       f.File = "caf\xC3\xA9 \xC3\x9F \xE5\x90\x8D.txt";
       f.Utf8Locale = true;
     }},
    {"in a UTF-8 locale a control character or broken UTF-8 is ?", Where::Top, "{name}", 1, Left60("a?b?c"),
     [](JobSettings&, FieldFacts& f) {
       // The literal is split because c is a hex digit and would otherwise be read as part of the
       // \xFF escape.
       f.File =
           "a\tb\xFF"
           "c";
       f.Utf8Locale = true;
     }},
    {"in another locale the bytes are taken as they are", Where::Top, "{name}", 1, Left60("caf\xC3\xA9"),
     [](JobSettings&, FieldFacts& f) { f.File = "caf\xC3\xA9"; }},
    {"in another locale a control character is ?", Where::Top, "{file}", 1, Left60("a?[2Jb?c?d"),
     [](JobSettings&, FieldFacts& f) {
       // Only the escape byte itself is replaced; the "[2J" after it is printable and stays as
       // text. The literal is split so that the c does not join the \x7F escape.
       f.File =
           "a\x1b[2Jb\x7F"
           "c\td";
     }},
    {"a date's line end is ? in another locale", Where::Top, "{date:%Y%n%d}", 1, Left60("2026?25")},
    {"a UTF-8 job writes the glyphs of what is filled in",
     Where::Prefix,
     "{name} ",
     2,
     "caf\xC3\xA9 2" + Rep(54),
     [](JobSettings&, FieldFacts& f) {
       // The name and the added number fill 6 columns, so 54 spaces complete the 60. The line is
       // 61 bytes long because the accented letter takes two, which is why Left60 does not serve
       // here.
       f.File = "caf\xC3\xA9";
       f.Utf8Locale = true;
     },
     {PageEncoding::Utf8, PageLineEnds::Lf}},
};

class Fields : public testing::TestWithParam<FieldCase> {
 protected:
  // A row may have changed the zone for the whole process, and later tests expect UTC.
  void TearDown() override {
    setenv("TZ", "UTC", 1);
    tzset();
  }
};

TEST_P(Fields, AreFilledInBeforeTheTextIsJustified) {
  const FieldCase& c = GetParam();
  JobSettings s = BarePages(c.Page);
  FieldFacts facts = Facts();
  c.Tweak(s, facts);
  // In the order of Where, whose value picks the element.
  std::string* text[] = {&s.TopHeader, &s.SubHeader, &s.BotHeader, &s.PagePrefix};
  *text[static_cast<int>(c.In)] = c.Text;
  // Copied once the text is in place, so the comparison below would notice filled-in words written
  // back into the settings.
  const JobSettings typed = s;
  const std::vector<std::string> lines = OnePage(s, facts, c.Format);
  EXPECT_EQ(s, typed) << "the settings keep the words as typed";
  // Stops the test before the positions counted from the end could wrap below zero.
  ASSERT_GE(lines.size(), 3u);
  // A page runs: top header, shaded rule, sub header, blank line, body, bottom header, line rule,
  // prefix. An empty top header takes no line, so the shaded rule moves up to 0 and the sub header
  // to 1.
  const size_t at = c.In == Where::Top      ? 0
                    : c.In == Where::Sub    ? (s.TopHeader.empty() ? 1 : 2)
                    : c.In == Where::Bottom ? lines.size() - 3
                                            : lines.size() - 1;
  EXPECT_EQ(lines[at], c.Expected);
}

INSTANTIATE_TEST_SUITE_P(Table, Fields, testing::ValuesIn(FieldCases), ByName());

// A time by its format, cut to the 255 bytes a settings text holds however
// wide the format makes it (at 2026-12-25 12:00:00 UTC).
struct TimeCase {
  const char* Name;
  std::string Format;
  std::string Expected;
};

// The cut falls on bytes, even inside a conversion. In the row of widths that add up, 4 digits of
// the year and 250 of the padded day make 254, which leaves room for just the first digit of the
// second year.
const TimeCase TimeCases[] = {
    {"plain text", "no conversion", "no conversion"},
    {"conversions and text", "%Y-%m-%d %H:%M, %A", "2026-12-25 12:00, Friday"},
    {"flags, a width and a modifier", "[%_5EY] [%^a] [%05d]", "[ 2026] [FRI] [00025]"},
    {"a percent at the end", "100%", "100%"},
    {"a width past 255", "%300Y", Rep(255, '0')},
    {"a width past what memory holds", "%1000000000Y", Rep(255, '0')},
    {"a width past 64 bits", "%99999999999999999999Y", Rep(255, '0')},
    {"widths that add up past 255", "%Y%250d%Y", "2026" + Rep(248, '0') + "252"},
    {"a zone's offset, which takes twice its width", "%600z", Rep(255, ' ')},
    {"text past 255", Rep(300, 'x') + "%Y", Rep(255, 'x')},
};

class Times : public testing::TestWithParam<TimeCase> {};

TEST_P(Times, AreCutAtASettingsText) { EXPECT_EQ(TimeText(Christmas2026Noon, GetParam().Format), GetParam().Expected); }

INSTANTIATE_TEST_SUITE_P(Table, Times, testing::ValuesIn(TimeCases), ByName());

// Every page has its own: the blocks of a page are laid out for its number,
// not once for its parity, and a width that grows from 9 to 10 moves the
// justified text.
TEST(FieldsOnEveryPage, FollowThePagesNumber) {
  JobSettings s = BarePages(8);
  s.TopHeader = "Page {page} of {pages}";
  // The reverse of the default letters, which puts the header on the same side as the prefix, so
  // one parity test below serves both.
  s.OddJustify = "R";
  s.EvenJustify = "L";
  s.PagePrefix = "{page}.";
  FieldFacts facts = Facts();
  // Set by hand to agree with the pages made: five input lines from page 8 end at page 12.
  facts.LastPage = 12;
  const std::string pages = Composed(s, facts, {}, 5);
  std::string expected;
  for (int page = 8; page <= 12; ++page) {
    // On page 9 the header is 12 bytes, with 48 spaces before it; on page 11 it is 13, with 47. A
    // layout kept from the previous odd page would start it in the wrong column.
    const std::string top = "Page " + std::to_string(page) + " of 12", number = std::to_string(page) + ".";
    const bool odd = page % 2 == 1;
    // The bottom header has no text here but still takes its line, as blanks. The form feed stands
    // on a line of its own after each page, the last one included.
    expected += (odd ? Right60(top) : Left60(top)) + "\r\n" + Rep(60, '\xB0') + "\r\n\r\n\r\nline\r\n" + " " + Rep(60) +
                "\r\n" + Rep(60, '\xC4') + "\r\n" + (odd ? Right60(number) : Left60(number)) + "\r\n\f\r\n";
  }
  EXPECT_EQ(pages, expected);
}

// Where no text holds a word, the facts change nothing: the pages are those
// of a job that knows none.
TEST(NoFields, TheFactsChangeNothing) {
  JobSettings s = BarePages(1);
  s.TopHeader = "{nope} {page:1} plain";
  s.PagePrefix = "Page ";
  // Guards the comparison below: an unknown word, and a word given a format it does not take, must
  // both count as plain text.
  EXPECT_FALSE(LayoutHasFields(s));
  EXPECT_EQ(OnePage(s, Facts(), {}), OnePage(s, FieldFacts{}, {}));
}

struct WordsCase {
  const char* Name;
  std::string Text;
  bool Fields, PageCount;
};

// Doubled braces count as a field because they still have to be turned into single ones, but they
// ask for no page count. Only the two words for a total do.
const WordsCase WordsCases[] = {
    {"none", "Page ", false, false},
    {"a brace word that is none", "{pagez} {page", false, false},
    {"a word", "x{name}", true, false},
    {"pages", "{page} of {pages}", true, true},
    {"a format on a word that takes none", "{pages:3}", false, false},
    {"doubled braces round a word, filled in as braces", "{{pages}}", true, false},
    {"the job's page", "{jobpage}", true, false},
    {"the job's pages", "{jobpages}", true, true},
};

class Words : public testing::TestWithParam<WordsCase> {};

TEST_P(Words, AreFoundInEveryText) {
  const WordsCase& c = GetParam();
  for (std::string JobSettings::*text :
       {&JobSettings::TopHeader, &JobSettings::SubHeader, &JobSettings::BotHeader, &JobSettings::PagePrefix}) {
    // Fresh settings each time, so the word stands in one text alone and a check that skipped that
    // text would fail. The rows that expect false also need defaults that hold no words.
    JobSettings s;
    SetDefaults(s);
    s.*text = c.Text;
    EXPECT_EQ(LayoutHasFields(s), c.Fields);
    EXPECT_EQ(LayoutHasPageCount(s), c.PageCount);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, Words, testing::ValuesIn(WordsCases), ByName());

}  // namespace
