// A settings file's option lines by the table of options: what each gives
// the command line, what the command line's own options keep, and the
// refusals by line.
#include "command/option_lines.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "command/command_line.h"
#include "support/case_name.h"

namespace {

using Args = std::vector<std::string>;

// A line of the form name=value, which the last member marks; the row "Dear reader," builds its
// own with false. Number 0 is used for options that come from the command line.
OptionLine Line(uint32_t n, const char* name, const char* value) { return {n, name, value, true}; }

struct OptionLinesCase {
  const char* Name;
  Args CommandLineArgs;  // before the lines are taken
  std::vector<OptionLine> Lines;
  // Says just what the lines add. In "the command line's option wins" it sets the encoding alone,
  // because format and paper were already given and the file's pdf must not replace text.
  std::function<void(PageFormat&)> Gives;  // applied to the command line's format
  // One message for each refused line; the lines around it still take effect.
  std::vector<std::string> Problems = {};
  std::vector<std::string> Kept = {};  // the names the form would save, in order
};

// Kept starts with the command line's options, followed by the lines that were taken. A refused
// line is in neither Gives nor Kept, and of two lines with one name the first holds: pdf stays and
// ps is reported.
const OptionLinesCase Cases[] = {
    {"none", {}, {}, [](PageFormat&) {}},
    {"each option a file keeps",
     {},
     {Line(19, "encoding", "utf-8"), Line(20, "line-ends", "lf"), Line(21, "format", "pdf"),
      Line(22, "paper", "letter"), Line(23, "file-align", "odd"), Line(24, "number-pages", "job")},
     [](PageFormat& f) {
       f.Encoding = PageEncoding::Utf8;
       f.LineEnds = PageLineEnds::Lf;
       f.Kind = PageKind::Pdf;
       f.Paper = "letter";
       f.Align = FileAlign::Odd;
       f.Numbering = PageNumbering::Job;
     },
     {},
     {"encoding", "line-ends", "format", "paper", "file-align", "number-pages"}},
    {"words as the command line spells them",
     {},
     {Line(19, "encoding", "UTF8")},
     [](PageFormat& f) { f.Encoding = PageEncoding::Utf8; },
     {},
     {"encoding"}},
    {"the command line's option wins",
     {"--format=text", "--paper=a4"},
     {Line(19, "format", "pdf"), Line(20, "encoding", "utf-8")},
     [](PageFormat& f) { f.Encoding = PageEncoding::Utf8; },
     {},
     {"format", "paper", "encoding"}},
    {"a bad value is refused by its line, the others taken",
     {},
     {Line(19, "paper", "a99"), Line(20, "format", "ps")},
     [](PageFormat& f) { f.Kind = PageKind::PostScript; },
     {"line 19 (paper) takes a paper the system knows (a4, letter, a5, legal, ...), WxHmm or WxHin, not 'a99'"},
     {"format"}},
    {"a bad word for where files start",
     {},
     {Line(19, "file-align", "even"), Line(20, "number-pages", "file")},
     [](PageFormat& f) { f.Numbering = PageNumbering::File; },
     {"line 19 (file-align) takes page or odd, not 'even'"},
     {"number-pages"}},
    {"the command line's numbering wins",
     {"--number-pages=file"},
     {Line(19, "number-pages", "job"), Line(20, "file-align", "odd")},
     [](PageFormat& f) { f.Align = FileAlign::Odd; },
     {},
     {"number-pages", "file-align"}},
    {"a name that is no option",
     {},
     {Line(21, "colour", "red")},
     [](PageFormat&) {},
     {"line 21: 'colour' is no option of a settings file"}},
    {"an option of its own line is none of these",
     {},
     {Line(19, "top-header", "Notes")},
     [](PageFormat&) {},
     {"line 19: 'top-header' is no option of a settings file"}},
    {"an option that is no layout's",
     {},
     {Line(19, "quiet", "")},
     [](PageFormat&) {},
     {"line 19: 'quiet' is no option of a settings file"}},
    {"a line that is no name=value",
     {},
     {{19, "Dear reader,", "", false}},
     [](PageFormat&) {},
     {"line 19: 'Dear reader,' is not name=value"}},
    {"an option given twice",
     {},
     {Line(19, "format", "pdf"), Line(20, "format", "ps")},
     [](PageFormat& f) { f.Kind = PageKind::Pdf; },
     {"line 20 (format) is given twice"},
     {"format"}},
    {"a text line the file did not take",
     {},
     {Line(19, "text", "latin1")},
     [](PageFormat&) {},
     {"line 19 (text) takes utf-8, not 'latin1'"}},
    {"an empty value",
     {},
     {Line(19, "line-ends", "")},
     [](PageFormat&) {},
     {"line 19 (line-ends) takes crlf or lf, not ''"}},
};

class OptionLinesTaken : public testing::TestWithParam<OptionLinesCase> {};

// Takes the same lines in two ways, into a whole CommandLine and into the form's separate format
// and kept options, and wants the same problems, format and kept options from both.
TEST_P(OptionLinesTaken, GiveTheirOptionsUnderTheCommandLines) {
  const OptionLinesCase& c = GetParam();
  CommandLine line;
  std::string problem;
  ASSERT_TRUE(ParseCommandLine(c.CommandLineArgs, line, problem)) << problem;
  // Copied before TakeOptionLines changes the line, so that the row's changes go onto what the
  // command line alone gave.
  PageFormat expected = line.Format;
  c.Gives(expected);
  EXPECT_EQ(TakeOptionLines(c.Lines, line), c.Problems);
  EXPECT_EQ(line.Format, expected);
  std::vector<std::string> kept;
  // Just the names are gathered, as the table lists no values; the values are compared further
  // down, between the two ways.
  for (const OptionLine& o : line.KeptOptions) kept.push_back(o.Name);
  EXPECT_EQ(kept, c.Kept);

  // The form's way to the same.
  PageFormat format;
  std::vector<OptionLine> formKept;
  CommandLine start;
  // Parsed afresh because the first way has already changed its own line; starting from that one,
  // the options would count as given before.
  ASSERT_TRUE(ParseCommandLine(c.CommandLineArgs, start, problem)) << problem;
  format = start.Format;
  formKept = start.KeptOptions;
  EXPECT_EQ(TakeFormOptionLines(c.Lines, format, formKept), c.Problems);
  EXPECT_EQ(format, expected);
  // Whole option lines this time, not names alone, so the two ways must agree on the values as
  // well.
  EXPECT_EQ(formKept, line.KeptOptions);
}

INSTANTIATE_TEST_SUITE_P(Table, OptionLinesTaken, testing::ValuesIn(Cases), ByName());

// What the form saves of its command line: the options a file keeps, as
// given, and none of the others.
TEST(CommandLineOptionLines, KeepTheLayoutOptionsAsGiven) {
  CommandLine line;
  std::string problem;
  // The top header is given but is not among the kept options: in a settings file it has a line of
  // its own. The value apart from its option, as in "--format" "pdf", is kept just like one after
  // '='.
  ASSERT_TRUE(ParseCommandLine({"--encoding=UTF8", "--top-header=T", "--format", "pdf"}, line, problem)) << problem;
  // "UTF8" stays as typed and is not turned into "utf-8", and the order is that of the command
  // line.
  EXPECT_EQ(line.KeptOptions, (std::vector<OptionLine>{Line(0, "encoding", "UTF8"), Line(0, "format", "pdf")}));
}

}  // namespace
