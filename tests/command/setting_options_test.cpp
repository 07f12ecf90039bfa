// The settings given as options: each value the form's field would take
// gives the pages the same settings give from a file, byte for byte; each
// value it would refuse is a wrong command line with the field's correction.
#include "command/setting_options.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "command/command_line.h"
#include "support/case_name.h"
#include "support/pages.h"
#include "support/program_run.h"
#include "support/scratch_dir.h"
#include "support/settings_fixture.h"

namespace {

using Args = std::vector<std::string>;

// One row drives both parameterised tests below. An empty Takes marks a refusal, and Problem then
// holds the whole message except the program's own prefix and hint; a row that is taken leaves
// Problem empty, and the parse test checks that no message came back.
struct OptionCase {
  const char* Name;
  Args Arguments;
  bool Utf8;                                // in a UTF-8 locale; else in C
  std::function<void(JobSettings&)> Takes;  // applied to the defaults; none: refused
  std::string Problem = {};
};

std::string Rep(size_t n, char c) { return std::string(n, c); }
// Repeats a whole string rather than a byte, for characters of several bytes: Reps(60,
// "\xE2\x80\x94") is 60 characters but 180 bytes.
std::string Reps(size_t n, const std::string& s) {
  std::string all;
  for (size_t i = 0; i < n; ++i) all += s;
  return all;
}

// The most characters a text option takes, from the table.
size_t Longest(std::string_view option) {
  // Entries without an option are passed over before the comparison, so only a setting with an
  // option name can match.
  for (const SettingEntry& e : SettingsTable())
    if (e.Option && e.Option == option) return e.Longest;
  // A name that is not in the table gives 0; the prefix rows would then be built with 0 and 1
  // characters.
  return 0;
}
// Must stay above OptionCases: the rows build their arguments and messages from it, and variables
// with dynamic initialisation in one source file are set up in the order they are defined.
const size_t PrefixWidth = Longest("page-prefix");

// A row that is taken needs a value whose pages differ from those of the defaults, since the
// program test checks for that. Takes writes the stored form, not the typed one: without a UTF-8
// job, C3 A9 is kept as the code page 437 byte 82, and E2 95 90 as divider 205. A divider's digits
// are read as a code, so 61 is taken as that code while 5 falls below 33 and is refused, whereas *
// stands for itself.
const OptionCase OptionCases[] = {
    // Taken.
    {"top header", {"--top-header=Quarterly report"}, false, [](JobSettings& s) { s.TopHeader = "Quarterly report"; }},
    {"top header as wide as its field",
     {"--top-header=" + Rep(60, 't')},
     false,
     [](JobSettings& s) { s.TopHeader = Rep(60, 't'); }},
    {"top header in UTF-8",
     {"--top-header=Caf\xC3\xA9 \xE2\x96\x91"},
     true,
     [](JobSettings& s) { s.TopHeader = "Caf\x82 \xB0"; }},
    {"top header's bytes as they are in C",
     {"--top-header=Caf\x82"},
     false,
     [](JobSettings& s) { s.TopHeader = "Caf\x82"; }},
    {"sub header as a separate word",
     {"--sub-header", "  draft  "},
     false,
     [](JobSettings& s) { s.SubHeader = "  draft  "; }},
    {"bottom header", {"--bottom-header=the end"}, false, [](JobSettings& s) { s.BotHeader = "the end"; }},
    {"divider by its code", {"--divider=61"}, false, [](JobSettings& s) { s.Divider = 61; }},
    {"divider by its character", {"--divider=*"}, false, [](JobSettings& s) { s.Divider = '*'; }},
    {"divider by a UTF-8 character", {"--divider=\xE2\x95\x90"}, true, [](JobSettings& s) { s.Divider = 205; }},
    {"foot divider 255", {"--foot-divider=255"}, false, [](JobSettings& s) { s.FootDivider = 255; }},
    {"header rows 0", {"--header-rows=0"}, false, [](JobSettings& s) { s.HeaderRows = 0; }},
    {"header rows 60", {"--header-rows=60"}, false, [](JobSettings& s) { s.HeaderRows = 60; }},
    {"header margin 50", {"--header-margin=50"}, false, [](JobSettings& s) { s.HeaderMargin = 50; }},
    {"body length 1", {"--body-length=1"}, false, [](JobSettings& s) { s.BodyLength = 1; }},
    {"body length 70", {"--body-length=70"}, false, [](JobSettings& s) { s.BodyLength = 70; }},
    {"left shift -60", {"--left-shift=-60"}, false, [](JobSettings& s) { s.LeftControl = -60; }},
    {"left shift 60", {"--left-shift=60"}, false, [](JobSettings& s) { s.LeftControl = 60; }},
    {"first page 0", {"--first-page=0"}, false, [](JobSettings& s) { s.PageStart = 0; }},
    {"first page 65535", {"--first-page=65535"}, false, [](JobSettings& s) { s.PageStart = 65535; }},
    {"page prefix as wide as its field",
     {"--page-prefix=" + Rep(PrefixWidth, 'p')},
     false,
     [](JobSettings& s) { s.PagePrefix = Rep(PrefixWidth, 'p'); }},
    {"odd justify in lower case",
     {"--odd-justify=c", "--sub-header=sub"},
     false,
     [](JobSettings& s) { s.OddJustify = "C", s.SubHeader = "sub"; }},
    {"even justify", {"--even-justify=T"}, false, [](JobSettings& s) { s.EvenJustify = "T"; }},
    {"odd number justify in lower case",
     {"--odd-number-justify=p"},
     false,
     [](JobSettings& s) { s.OddNumberJustify = 'P'; }},
    {"even number justify", {"--even-number-justify=N"}, false, [](JobSettings& s) { s.EvenNumberJustify = 'N'; }},
    {"page length 80", {"--page-length=80"}, false, [](JobSettings& s) { s.LinesPerPage = 80; }},
    {"page length 0", {"--page-length=0"}, false, [](JobSettings& s) { s.LinesPerPage = 0; }},
    {"several at once",
     {"--page-prefix=Page ", "--body-length=20", "--even-number-justify=r", "--top-header=T"},
     false,
     [](JobSettings& s) {
       // The space at the end belongs to the value; a parser that trimmed it would fail the
       // comparison.
       s.PagePrefix = "Page ";
       s.BodyLength = 20;
       // Typed as r and expected as R: justify letters are taken in either case and kept as
       // capitals.
       s.EvenNumberJustify = 'R';
       s.TopHeader = "T";
     }},

    // Refused, with the field's correction or what the field would not take.
    {"body length above its range",
     {"--body-length=200"},
     false,
     nullptr,
     "option --body-length=200: Error value must be in the range 1 to 70"},
    {"body length below its range",
     {"--body-length=0"},
     false,
     nullptr,
     "option --body-length=0: Error value must be in the range 1 to 70"},
    {"no number", {"--header-rows=x"}, false, nullptr, "option --header-rows=x: Invalid number"},
    {"a plus sign the field does not take",
     {"--header-rows=+5"},
     false,
     nullptr,
     "option --header-rows=+5: Invalid number"},
    {"hex the field does not take", {"--first-page=$10"}, false, nullptr, "option --first-page=$10: Invalid number"},
    {"more digits than the field holds",
     {"--body-length=0050"},
     false,
     nullptr,
     "option --body-length=0050: the field holds at most 3 characters"},
    {"first page past its range",
     {"--first-page=65536"},
     false,
     nullptr,
     "option --first-page=65536: Error value must be in the range 0 to 65535"},
    {"left shift below its range",
     {"--left-shift=-61"},
     false,
     nullptr,
     "option --left-shift=-61: Error value must be in the range -60 to 60"},
    {"a divider's digit is a code",
     {"--divider=5"},
     false,
     nullptr,
     "option --divider=5: Error value must be in the range 33 to 255"},
    {"a space as the divider",
     {"--foot-divider= "},
     false,
     nullptr,
     "option --foot-divider= : Error value must be in the range 33 to 255"},
    {"a divider of two characters", {"--divider=ab"}, false, nullptr, "option --divider=ab: Invalid number"},
    {"a letter that is none",
     {"--odd-justify=x"},
     false,
     nullptr,
     "option --odd-justify takes one of C L R P U D S T N, not 'x'"},
    {"two letters",
     {"--even-number-justify=LR"},
     false,
     nullptr,
     "option --even-number-justify takes one of C L R P U D S T N, not 'LR'"},
    {"no letter",
     {"--odd-number-justify="},
     false,
     nullptr,
     "option --odd-number-justify takes one of C L R P U D S T N, not ''"},
    {"a header longer than its field",
     {"--top-header=" + Rep(61, 't')},
     false,
     nullptr,
     "option --top-header takes at most 60 characters, not 61"},
    {"a prefix longer than its field",
     {"--page-prefix=" + Rep(PrefixWidth + 1, 'p')},
     false,
     nullptr,
     "option --page-prefix takes at most " + std::to_string(PrefixWidth) + " characters, not " +
         std::to_string(PrefixWidth + 1)},
    {"a character outside code page 437",
     {"--top-header=5 \xE2\x82\xAC"},
     true,
     nullptr,
     "option --top-header: '\xE2\x82\xAC' (U+20AC) is not in code page 437"},
    // A UTF-8 job writes any character of a text, kept as UTF-8.
    {"a character outside code page 437 in a UTF-8 job",
     {"--top-header=5 \xE2\x82\xAC", "--encoding=utf-8"},
     true,
     [](JobSettings& s) {
       // The three bytes E2 82 AC stay as typed; the same character without --encoding=utf-8 is
       // refused in the row above.
       s.TopHeader = "5 \xE2\x82\xAC";
       s.Utf8Texts = true;
     }},
    {"the other texts become UTF-8 with it",
     {"--sub-header=\xC3\xA9", "--page-prefix=\xE2\x80\x94 ", "--encoding=utf-8"},
     true,
     [](JobSettings& s) {
       // Even a character that code page 437 has stays as C3 A9 here, not 82. The encoding comes
       // last in the arguments, so it has to govern texts given before it.
       s.SubHeader = "\xC3\xA9";
       s.PagePrefix = "\xE2\x80\x94 ";
       s.Utf8Texts = true;
     }},
    {"a UTF-8 header is as long as its characters",
     {"--top-header=" + Reps(60, "\xE2\x80\x94"), "--encoding=utf-8"},
     true,
     [](JobSettings& s) {
       // 180 bytes fit a field of 60, because the limit counts characters; the next row is refused
       // for 61 characters, not 183 bytes.
       s.TopHeader = Reps(60, "\xE2\x80\x94");
       s.Utf8Texts = true;
     }},
    {"a UTF-8 header longer than its field",
     {"--top-header=" + Reps(61, "\xE2\x80\x94"), "--encoding=utf-8"},
     true,
     nullptr,
     "option --top-header takes at most 60 characters, not 61"},
    {"a letter outside code page 437 in a UTF-8 job",
     {"--odd-justify=\xE2\x82\xAC", "--encoding=utf-8"},
     true,
     nullptr,
     "option --odd-justify: '\xE2\x82\xAC' (U+20AC) is not in code page 437"},
    {"a letter outside code page 437",
     {"--odd-justify=\xE2\x82\xAC"},
     true,
     nullptr,
     "option --odd-justify: '\xE2\x82\xAC' (U+20AC) is not in code page 437"},
    {"the glyph of a control character",
     {"--page-prefix=\xE2\x98\xBA"},
     true,
     nullptr,
     "option --page-prefix: '\xE2\x98\xBA' (U+263A) is a control character"},
    {"bytes that are no UTF-8", {"--sub-header=caf\xE9"}, true, nullptr, "option --sub-header: byte 233 is not UTF-8"},
    {"a control character in C",
     {"--top-header=a\tb"},
     false,
     nullptr,
     "option --top-header: character 9 is a control character"},
    {"given twice", {"--body-length=5", "--body-length=6"}, false, nullptr, "option --body-length given twice"},
    {"no value", {"--body-length"}, false, nullptr, "option --body-length needs a value"},
};

// The locale of a case, in this process and in the program it starts.
struct InLocale {
  // Needs to be set up before anything is parsed or started. LC_ALL in the environment is for the
  // program, which inherits it, and setlocale is for the parsing done in this process.
  explicit InLocale(bool utf8) {
    const char* name = utf8 ? "C.UTF-8" : "C";
    setenv("LC_ALL", name, 1);
    // setlocale returns null and changes nothing when the system lacks the locale; the tests then
    // skip the row instead of failing it.
    ok = std::setlocale(LC_CTYPE, name) != nullptr;
  }
  // Runs on every way out of a test, a skip or a failed ASSERT included, so a UTF-8 row does not
  // leave its locale to the next one.
  ~InLocale() {
    unsetenv("LC_ALL");
    std::setlocale(LC_ALL, "C");
  }
  bool ok = false;
};

// Holds no state of its own; it ties both tests to the same rows.
class SettingOptions : public testing::TestWithParam<OptionCase> {};

TEST_P(SettingOptions, AreTakenOrRefusedAsTheFieldWould) {
  const OptionCase& c = GetParam();
  InLocale locale(c.Utf8);
  if (!locale.ok) GTEST_SKIP() << "no C.UTF-8 locale here";
  CommandLine line;
  std::string problem;
  const bool ok = ParseCommandLine(c.Arguments, line, problem);
  // Compared before the ASSERT below, so that a wrong message is still reported when the outcome
  // is wrong too.
  EXPECT_EQ(problem, c.Problem);
  // Has to stop the test on a mismatch: calling an empty Takes further down would throw.
  ASSERT_EQ(ok, c.Takes != nullptr);
  if (!ok) return;
  EXPECT_EQ(static_cast<int>(line.Action), static_cast<int>(CommandAction::Form)) << "the form takes them too";
  // Both start from the defaults, so an option that also changed some other setting would show up
  // as a difference.
  JobSettings expected = Defaults(), got = Defaults();
  c.Takes(expected);
  ApplySettingOptions(line.SettingOptions, got);
  EXPECT_EQ(got, expected);
}

// The program: a refused value is exit 64 with the problem, before anything
// is read; a taken one gives the pages that a settings file holding the same
// settings gives.
TEST_P(SettingOptions, GiveTheSettingsFilesPagesOrExit64) {
  const OptionCase& c = GetParam();
  InLocale locale(c.Utf8);
  if (!locale.ok) GTEST_SKIP() << "no C.UTF-8 locale here";
  WorkIn here;
  std::string text;
  // 130 lines cannot fit in one body, which is at most 70 lines, so there is a second page for the
  // even-page settings to act on.
  for (int i = 1; i <= 130; ++i) text += "line " + std::to_string(i) + " of the text, long enough to be cut\r\n";
  WriteBytes("IN.TXT", text);
  Args args = {"--run", "-i", "IN.TXT", "-o", "-"};
  args.insert(args.end(), c.Arguments.begin(), c.Arguments.end());
  const ProgramResult r = RunProgram(args);
  // The exit code means something only if the program ended by itself.
  ASSERT_TRUE(r.Exited);
  if (!c.Takes) {
    EXPECT_EQ(r.Code, UsageExitCode);
    // No page may have been written before the refusal.
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(r.Err, "leaftrim: " + c.Problem + "\nTry 'leaftrim --help'.\n");
    return;
  }
  JobSettings saved = Defaults();
  // The second run has no -i, so the settings file must name the same input.
  saved.InputFile = "IN.TXT";
  c.Takes(saved);
  WriteSettingsFile(saved, "saved.dat");
  // With the pages' options: a file's UTF-8 texts need a UTF-8 job too.
  Args fileArgs = {"--run", "saved.dat", "-o", "-"};
  // Only the encoding is copied; passing on the other options as well would no longer test what
  // the file holds.
  for (const std::string& a : c.Arguments)
    if (a.starts_with("--encoding")) fileArgs.push_back(a);
  const ProgramResult fromFile = RunProgram(fileArgs);
  EXPECT_EQ(r.Code, 0);
  // The same notes as well: none, or that the pages are longer than the
  // page length (60 header rows, a body of 70 lines).
  EXPECT_EQ(r.Err, fromFile.Err);
  EXPECT_EQ(fromFile.Code, 0);
  // Compared inside EXPECT_TRUE so that a failure prints two sizes instead of all the pages.
  EXPECT_TRUE(r.Out == fromFile.Out) << "options " << r.Out.size() << " bytes, file " << fromFile.Out.size();
  // Without this, a setting ignored by both runs would pass, as their pages would still be equal.
  EXPECT_TRUE(r.Out != PagesOf(text)) << "the option changes the pages";
}

// Each row runs twice, once for each TEST_P.
INSTANTIATE_TEST_SUITE_P(Table, SettingOptions, testing::ValuesIn(OptionCases), ByName());

// Every setting's option is among the values taken above.
TEST(SettingOptionsTable, EveryOptionHasACaseTaken) {
  for (const SettingEntry& e : SettingsTable()) {
    // A setting that has no option needs no row.
    if (!e.Option) continue;
    bool taken = false;
    for (const OptionCase& c : OptionCases)
      for (const std::string& a : c.Arguments) taken |= c.Takes && a.rfind(std::string("--") + e.Option, 0) == 0;
    // Rows that are refused do not count, so a new option fails here until a row shows a value of
    // it being taken.
    EXPECT_TRUE(taken) << e.Option;
  }
}

}  // namespace
