/*
 * Holds the command line to tables of cases, first through ParseCommandLine in this process and
 * then, for the refused lines, through the program itself. Small helpers build the expected
 * command by wrapping one another, and one table of bad lines feeds both tests, so a problem's
 * words are written once. The later tests keep the texts in step: the usage, the manual page and
 * the README are searched as plain text and compared with the option and settings tables. They
 * rest on exact spacing, roff macros and certain phrases, so rewording one of those texts can fail
 * a test here.
 */
#include "command/command_line.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "command/option_table.h"
#include "process/run_time_errors.h"
#include "process/version.h"
#include "settings/settings_table.h"
#include "support/case_name.h"
#include "support/program_run.h"
#include "support/scratch_dir.h"

namespace {

using Args = std::vector<std::string>;

// A command line and what it reads as: the command (Problem empty) or the
// problem the program names before "Try 'leaftrim --help'." and exit 64.
struct LineCase {
  const char* Name;
  Args Arguments;
  // Left as {} in BadLines, where it is not compared: the test returns as soon as a line is
  // refused as expected.
  CommandLine Expected;
  // The words as ParseCommandLine gives them, control characters unescaped. The test of the
  // program passes them through Printable before comparing.
  std::string Problem;
};

// The innermost call of most expectations for --run. The helpers below take a command by value,
// change it and hand it on, so they nest: Quiet(With(Run(), "a.txt")) is a quiet run with one
// input. The default name is what --run without a settings file must read as.
CommandLine Run(std::string settings = "leaftrim.dat") {
  CommandLine c;
  c.Action = CommandAction::Run;
  c.Settings = std::move(settings);
  return c;
}
// A null name leaves its part as it was: With(Run("x.dat"), nullptr, "-") sets the output alone.
// The output's name and HasOutput are set together because the test compares both.
CommandLine With(CommandLine c, const char* in, const char* out = nullptr) {
  if (in) c.Inputs = {in};
  if (out) c.HasOutput = true, c.Output = out;
  return c;
}
CommandLine Existing(CommandLine c, ExistingOutput e) {
  c.Existing = e;
  return c;
}
// Replaces the whole list. Its order counts in the comparison: names given with -i as they came,
// then those after "--".
CommandLine Inputs(CommandLine c, std::vector<std::string> inputs) {
  c.Inputs = std::move(inputs);
  return c;
}
CommandLine StdinName(CommandLine c, std::string name) {
  c.StdinName = std::move(name);
  return c;
}
// Sets both choices, so a case that gives only one option must pass the other's default,
// FileAlign::Page or PageNumbering::File.
CommandLine Files(CommandLine c, FileAlign align, PageNumbering numbering) {
  c.Format.Align = align;
  c.Format.Numbering = numbering;
  return c;
}
CommandLine Quiet(CommandLine c) {
  c.Quiet = true;
  return c;
}
// Leaves all but the action at its default. So "-r x.dat -h" is expected to drop the settings file
// it named, not just to put help before the run.
CommandLine Only(CommandAction a) {
  CommandLine c;
  c.Action = a;
  return c;
}
// Assigns Format as a whole, so it belongs inside Files or Listing when they are combined:
// Listing(Pages(c, Utf8, Lf), 5) keeps both, while the other nesting would lose the step.
CommandLine Pages(CommandLine c, PageEncoding encoding, PageLineEnds ends) {
  c.Format = {encoding, ends};
  return c;
}
// A listing's choices: numbers every step-th line, wrap at width, strip.
CommandLine Listing(CommandLine c, uint16_t step, WrapMode wrap = WrapMode::Cut, uint8_t width = DefaultWrapWidth,
                    bool strip = false) {
  // A step of 0 stands for no line numbers, as the cases with --width alone expect. --line-numbers
  // without a value expects 1.
  c.Format.NumberStep = step;
  c.Format.Wrap = wrap;
  c.Format.Width = width;
  c.Format.Strip = strip;
  return c;
}
// Cp437 and CrLf are also what an option left out stands for: the case that spells both out
// expects a plain CommandLine{}.
constexpr PageEncoding Cp437 = PageEncoding::Cp437, Utf8 = PageEncoding::Utf8;
constexpr PageLineEnds CrLf = PageLineEnds::CrLf, Lf = PageLineEnds::Lf;

// The lines that must be accepted. A bare word is the settings file before "--" and an input after
// it, even one such as "-q". In a bundle, an option that takes a name uses the rest of the word or
// else the next argument: "-ria.txt" and "-rqi a.txt" both name a.txt. The shortened options hold
// only while they are unique: "--line-e" needs its last letter because --line-numbers begins
// alike, and a new option that shares one of these beginnings makes its row fail.
const LineCase GoodLines[] = {
    {"no arguments: the form", {}, CommandLine{}, ""},
    {"run with the default settings file", {"--run"}, Run(), ""},
    {"run with a settings file", {"-r", "layout.dat"}, Run("layout.dat"), ""},
    {"settings file before run", {"layout.dat", "--run"}, Run("layout.dat"), ""},
    {"names after the settings file",
     {"--run", "layout.dat", "-i", "a.txt", "-o", "b.pages"},
     With(Run("layout.dat"), "a.txt", "b.pages"),
     ""},
    {"long options with equals", {"-r", "--input=a.txt", "--output=-"}, With(Run(), "a.txt", "-"), ""},
    {"standard streams", {"-r", "-i", "-", "-o", "-"}, With(Run(), "-", "-"), ""},
    {"bundled short options", {"-rqi", "a.txt"}, Quiet(With(Run(), "a.txt")), ""},
    {"short option with its name attached", {"-ria.txt", "-ob.txt"}, With(Run(), "a.txt", "b.txt"), ""},
    {"overwrite", {"-r", "--overwrite"}, Existing(Run(), ExistingOutput::Overwrite), ""},
    {"append", {"-r", "--append"}, Existing(Run(), ExistingOutput::Append), ""},
    {"unique prefix of a long option",
     {"-r", "--ov", "--inp", "a.txt"},
     Existing(With(Run(), "a.txt"), ExistingOutput::Overwrite),
     ""},
    {"quiet", {"--run", "--quiet"}, Quiet(Run()), ""},
    {"an input after --", {"-r", "--", "-odd.txt"}, With(Run(), "-odd.txt"), ""},
    {"input given again", {"-r", "-i", "a.c", "--input=b.c", "-ic.c"}, Inputs(Run(), {"a.c", "b.c", "c.c"}), ""},
    {"inputs after --, after those of -i",
     {"-r", "x.dat", "-i", "a.c", "--", "b.c", "-q", "-"},
     Inputs(Run("x.dat"), {"a.c", "b.c", "-q", "-"}),
     ""},
    {"standard input's name",
     {"-r", "-i", "-", "--stdin-name=notes.txt"},
     StdinName(With(Run(), "-"), "notes.txt"),
     ""},
    {"files on odd pages, numbered through the job",
     {"-r", "--file-align=odd", "--number-pages=job"},
     Files(Run(), FileAlign::Odd, PageNumbering::Job),
     ""},
    {"the form's files on odd pages", {"--file-align=odd"}, Files({}, FileAlign::Odd, PageNumbering::File), ""},
    {"the defaults of many files spelled out", {"--file-align=page", "--number-pages=file"}, CommandLine{}, ""},
    {"help", {"--help"}, Only(CommandAction::Help), ""},
    {"help wins over run", {"-r", "x.dat", "-h"}, Only(CommandAction::Help), ""},
    {"version", {"-V"}, Only(CommandAction::Version), ""},
    {"help wins over version", {"--version", "--help"}, Only(CommandAction::Help), ""},
    {"the form's pages in UTF-8 with LF", {"--encoding=utf-8", "--line-ends=lf"}, Pages({}, Utf8, Lf), ""},
    {"the form's pages in UTF-8", {"--encoding", "utf-8"}, Pages({}, Utf8, CrLf), ""},
    {"the form's pages with LF", {"--line-ends", "lf"}, Pages({}, Cp437, Lf), ""},
    {"the defaults spelled out", {"--encoding=cp437", "--line-ends=crlf"}, CommandLine{}, ""},
    {"a run's pages in UTF-8 with LF",
     {"-r", "x.dat", "--line-ends=lf", "-o", "-", "--encoding=utf-8"},
     Pages(With(Run("x.dat"), nullptr, "-"), Utf8, Lf),
     ""},
    {"the words in capitals", {"--encoding=UTF-8", "--line-ends=LF"}, Pages({}, Utf8, Lf), ""},
    {"prefixes of the page options", {"--enc=utf-8", "--line-e=lf"}, Pages({}, Utf8, Lf), ""},
    {"every line numbered", {"--line-numbers"}, Listing({}, 1), ""},
    {"every fifth line numbered", {"-r", "--line-numbers=5"}, Listing(Run(), 5), ""},
    {"wrapped by words at a width", {"--wrap=word", "--width=100"}, Listing({}, 0, WrapMode::Word, 100), ""},
    {"wrapped by characters at the default width", {"--wrap", "char"}, Listing({}, 0, WrapMode::Char), ""},
    {"the narrowest width", {"--width=20"}, Listing({}, 0, WrapMode::Cut, 20), ""},
    {"the widest width", {"--width=255"}, Listing({}, 0, WrapMode::Cut, 255), ""},
    {"stripped", {"--strip"}, Listing({}, 0, WrapMode::Cut, DefaultWrapWidth, true), ""},
    {"utf8 as most tools spell it", {"-r", "--encoding=utf8"}, Pages(Run(), Utf8, CrLf), ""},
};

// The lines that must be refused, each with its problem to the letter. An option is named in full
// with its short letter, whichever spelling was given: "-i" without a name yields "--input (-i)".
// Repeating an option is refused even with an equal value or in another spelling; --input is the
// exception, as GoodLines shows. The numbers sit just outside their ranges: 19 and 256 here
// against 20 and 255 there. The ambiguous row lists the options that begin with "--o", so adding
// another one changes its text.
const LineCase BadLines[] = {
    {"unknown short option", {"-x"}, {}, "unknown option '-x'"},
    {"unknown short option in a bundle", {"-rxq"}, {}, "unknown option '-x'"},
    {"unknown short option after a long one", {"--run", "-xq"}, {}, "unknown option '-x'"},
    {"unknown long option", {"--run", "--bogus"}, {}, "unknown option '--bogus'"},
    {"ambiguous prefix",
     {"-r", "--o", "x"},
     {},
     "ambiguous option '--o' (--output, --overwrite, --odd-justify, --odd-number-justify)"},
    {"argument to an option without one", {"-r", "--quiet=yes"}, {}, "option --quiet (-q) takes no argument"},
    {"argument to overwrite", {"-r", "--overwrite=1"}, {}, "option --overwrite takes no argument"},
    {"missing input name", {"-r", "-i"}, {}, "option --input (-i) needs a file name"},
    {"missing output name", {"-r", "--output"}, {}, "option --output (-o) needs a file name"},
    {"empty input name", {"-r", "--input="}, {}, "option --input (-i) needs a file name"},
    {"empty output name", {"-r", "-o", ""}, {}, "option --output (-o) needs a file name"},
    {"standard input given twice",
     {"-r", "-i", "-", "--", "-"},
     {},
     "standard input ('-') given twice: it is read once"},
    {"an input after -- without run", {"--", "a.txt"}, {}, "an input ('a.txt') needs --run"},
    {"stdin name without run", {"--stdin-name=x"}, {}, "option --stdin-name needs --run"},
    {"empty stdin name", {"-r", "--stdin-name="}, {}, "option --stdin-name needs a name"},
    {"unknown file alignment", {"-r", "--file-align=even"}, {}, "option --file-align takes page or odd, not 'even'"},
    {"unknown page numbering", {"--number-pages=sheet"}, {}, "option --number-pages takes file or job, not 'sheet'"},
    {"overwrite with append", {"-r", "--overwrite", "--append"}, {}, "--overwrite and --append exclude each other"},
    {"input without run", {"-i", "a.txt"}, {}, "option --input (-i) needs --run"},
    {"quiet without run", {"-q"}, {}, "option --quiet (-q) needs --run"},
    {"append without run", {"--append"}, {}, "option --append needs --run"},
    {"settings file without run", {"layout.dat"}, {}, "a settings file ('layout.dat') needs --run"},
    {"two settings files", {"-r", "a.dat", "b.dat"}, {}, "more than one settings file: 'a.dat' and 'b.dat'"},
    {"control characters in an argument",
     {"-r", "a\n.dat", "b\x1B.dat"},
     {},
     "more than one settings file: 'a\n.dat' and 'b\x1B.dat'"},
    {"empty settings file name", {"-r", ""}, {}, "the settings file needs a name"},
    {"unknown encoding", {"--encoding=latin1"}, {}, "option --encoding takes cp437 or utf-8, not 'latin1'"},
    {"a misspelt encoding", {"-r", "--encoding=utf_8"}, {}, "option --encoding takes cp437 or utf-8, not 'utf_8'"},
    {"empty encoding", {"--encoding="}, {}, "option --encoding takes cp437 or utf-8, not ''"},
    {"missing encoding", {"--encoding"}, {}, "option --encoding needs cp437 or utf-8"},
    {"unknown line end", {"-r", "--line-ends=cr"}, {}, "option --line-ends takes crlf or lf, not 'cr'"},
    {"a step of 0", {"--line-numbers=0"}, {}, "option --line-numbers takes a number from 1 to 9999, not '0'"},
    {"a step that is no number",
     {"--line-numbers=x"},
     {},
     "option --line-numbers takes a number from 1 to 9999, not 'x'"},
    {"a step with a sign", {"--line-numbers=+2"}, {}, "option --line-numbers takes a number from 1 to 9999, not '+2'"},
    {"a narrow width", {"--width=19"}, {}, "option --width takes a number from 20 to 255, not '19'"},
    {"a wide width", {"--width=256"}, {}, "option --width takes a number from 20 to 255, not '256'"},
    {"an empty width", {"--width="}, {}, "option --width takes a number from 20 to 255, not ''"},
    {"an unknown wrap", {"--wrap=fold"}, {}, "option --wrap takes cut, char or word, not 'fold'"},
    {"an argument to strip", {"--strip=yes"}, {}, "option --strip takes no argument"},
    {"missing line end", {"-r", "--line-ends"}, {}, "option --line-ends needs crlf or lf"},
    {"encoding given twice", {"--encoding=utf-8", "--encoding=utf-8"}, {}, "option --encoding given twice"},
    {"line ends given twice", {"--line-ends=lf", "--line-ends=crlf"}, {}, "option --line-ends given twice"},
    {"encoding twice in two spellings", {"--encoding=utf-8", "--enc=utf8"}, {}, "option --encoding given twice"},
    {"output given twice", {"-r", "-o", "a", "--output=a"}, {}, "option --output (-o) given twice"},
    {"run given twice", {"-r", "-r"}, {}, "option --run (-r) given twice"},
    {"run twice in one bundle", {"-rr"}, {}, "option --run (-r) given twice"},
    {"quiet given twice", {"-r", "-q", "--quiet"}, {}, "option --quiet (-q) given twice"},
    {"overwrite given twice", {"-r", "--overwrite", "--overwrite"}, {}, "option --overwrite given twice"},
    {"append given twice", {"-r", "--append", "--app"}, {}, "option --append given twice"},
    {"help given twice", {"-h", "-h"}, {}, "option --help (-h) given twice"},
    {"version given twice", {"--version", "-V"}, {}, "option --version (-V) given twice"},
    {"a run's option with the form's pages", {"--encoding=utf-8", "-q"}, {}, "option --quiet (-q) needs --run"},
};

// Serves both tables: whether a row has a Problem decides which way its line must go.
class CommandLines : public testing::TestWithParam<LineCase> {};

TEST_P(CommandLines, ReadAsTheCommandOrTheProblem) {
  const LineCase& c = GetParam();
  CommandLine got;
  std::string problem;
  const bool ok = ParseCommandLine(c.Arguments, got, problem);
  // Compared before the result, and without stopping, so that a good line wrongly refused shows
  // the reason it was given.
  EXPECT_EQ(problem, c.Problem);
  // Has to stop the test on a mismatch: a line accepted or refused against the table leaves
  // nothing worth comparing in got.
  ASSERT_EQ(ok, c.Problem.empty());
  if (!ok) return;
  // Cast to int so that a failure prints a plain number for the scoped enum.
  EXPECT_EQ(static_cast<int>(got.Action), static_cast<int>(c.Expected.Action));
  EXPECT_EQ(got.Settings, c.Expected.Settings);
  EXPECT_EQ(got.Inputs, c.Expected.Inputs);
  EXPECT_EQ(got.StdinName, c.Expected.StdinName);
  EXPECT_EQ(got.HasOutput, c.Expected.HasOutput);
  EXPECT_EQ(got.Output, c.Expected.Output);
  EXPECT_EQ(static_cast<int>(got.Existing), static_cast<int>(c.Expected.Existing));
  EXPECT_EQ(got.Quiet, c.Expected.Quiet);
  // What Files, Pages and Listing set lies in Format, so this one comparison covers the choices of
  // all three.
  EXPECT_EQ(got.Format, c.Expected.Format);
}

// googletest wants the names within a suite to be unique, so no two rows of one table may come
// down to the same name. The prefixes Good and Bad keep the two tables apart.
INSTANTIATE_TEST_SUITE_P(Good, CommandLines, testing::ValuesIn(GoodLines), ByName());
INSTANTIATE_TEST_SUITE_P(Bad, CommandLines, testing::ValuesIn(BadLines), ByName());

// The program itself gives the problem and the hint on standard error (its
// control characters escaped), and exit 64, before it starts a job or the
// screen.
class BadCommandLines : public testing::TestWithParam<LineCase> {};

// Runs the program once for each row of BadLines, so a row added there is tested here as well. The
// empty standard output matters because pages can go there: a refused line must put nothing among
// them.
TEST_P(BadCommandLines, GiveTheProblemAndExit64) {
  const ProgramResult r = RunProgram(GetParam().Arguments);
  ASSERT_TRUE(r.Exited);
  EXPECT_EQ(r.Code, UsageExitCode);
  EXPECT_EQ(r.Out, "");
  EXPECT_EQ(r.Err, "leaftrim: " + Printable(GetParam().Problem) + "\nTry 'leaftrim --help'.\n");
  // Looks for the raw escape byte separately, since the comparison above would accept one if
  // Printable let it through. The row with "b\x1B.dat" is the one that puts it to the test.
  EXPECT_EQ(r.Err.find('\x1B'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Table, BadCommandLines, testing::ValuesIn(BadLines), ByName());

TEST(CommandLineText, HelpAndVersionGoToStandardOutputWithExit0) {
  // The pairs below hold references, so both texts need names that outlive the loop.
  const std::string usage(UsageText()), version = VersionText();
  const std::pair<const char*, const std::string&> answers[] = {
      {"--help", usage}, {"-h", usage}, {"--version", version}, {"-V", version}};
  for (const auto& [arg, text] : answers) {
    const ProgramResult r = RunProgram({arg});
    ASSERT_TRUE(r.Exited) << arg;
    EXPECT_EQ(r.Code, 0) << arg;
    // Measured against the same functions called in this process, so rewording the usage or the
    // version needs no change here.
    EXPECT_EQ(r.Out, text) << arg;
    EXPECT_EQ(r.Err, "") << arg;
  }
}

// Into a full device neither is written: exit 1 and the write's error.
TEST(CommandLineText, HelpAndVersionIntoAFullDeviceExit1WithTheWriteError) {
  ScratchDir dir;
  const std::string err = dir.File("err.txt");
  for (const char* arg : {"--help", "--version"}) {
    // Goes through a shell for the redirections, with the paths quoted in case they hold spaces.
    // On Linux, writing to /dev/full fails with "no space left", so exit 1 shows that the program
    // notices a failed write.
    const int status = std::system(("'" + LeaftrimProgram + "' " + arg + " > /dev/full 2> '" + err + "'").c_str());
    // std::system gives a wait status, not an exit code, so it has to be taken apart with these
    // macros.
    ASSERT_TRUE(WIFEXITED(status)) << arg;
    EXPECT_EQ(WEXITSTATUS(status), 1) << arg;
    EXPECT_EQ(ReadBytes(err), "leaftrim: standard output: No space left on device\n") << arg;
  }
}

// The version as the program shows it and as the package (and dpkg -l)
// does, which CMake reads from the same line of version.h; the manual
// page's title names the same version.
TEST(CommandLineText, VersionNamesTheProgramAndItsVersion) {
  const std::string v = VersionText();
  // rfind with position 0 tests only the beginning of the text. LEAFTRIM_PACKAGE_VERSION is joined
  // to the literals beside it, so the build must define it as a string literal.
  EXPECT_EQ(v.rfind("leaftrim " + std::string(ProgramVersion) + " (" LEAFTRIM_PACKAGE_VERSION ")\n", 0), 0u) << v;
  // Two line ends: the line checked above and one more after it.
  EXPECT_EQ(std::count(v.begin(), v.end(), '\n'), 2) << v;
  const std::string page = ReadBytes(std::string(LEAFTRIM_SOURCE_DIR) + "/doc/leaftrim.1");
  const std::string title = page.substr(0, page.find('\n'));
  EXPECT_EQ(title.rfind(".TH LEAFTRIM 1 ", 0), 0u) << title;
  // The quotes and the spaces around them make this a whole field of the title line, so a longer
  // version that merely begins alike does not pass.
  EXPECT_NE(title.find(" \"LEAFTRIM " + std::string(ProgramVersion) + "\" "), std::string::npos) << title;
}

// A version of four hex digits and the package version it must give: each pair turned into
// decimal, behind a leading "0.". "0F01" is 0F and 01, so 15 and 1, and gives "0.15.1".
struct PackageVersionCase {
  const char* Name;
  const char* Version;
  const char* Package;
};

// "1020" tells hex from decimal reading: it must give 16 and 32, not 10 and 20. The zeros and FFFF
// are the two ends of the range.
const PackageVersionCase PackageVersionCases[] = {
    {"a letter and a digit", "0F01", "0.15.1"},
    {"letters in both pairs", "0A0B", "0.10.11"},
    {"digits alone are hex too", "1020", "0.16.32"},
    {"zeros", "0000", "0.0.0"},
    {"the largest", "FFFF", "0.255.255"},
};

class PackageVersions : public testing::TestWithParam<PackageVersionCase> {};

TEST_P(PackageVersions, AreThePairsOfHexDigitsInDecimal) {
  EXPECT_EQ(PackageVersion(GetParam().Version), GetParam().Package);
}

INSTANTIATE_TEST_SUITE_P(Table, PackageVersions, testing::ValuesIn(PackageVersionCases), ByName());

// The manual page as the tests read it: roff's spellings of the characters
// the usage shows made plain.
std::string ManualPage() {
  std::string page = ReadBytes(std::string(LEAFTRIM_SOURCE_DIR) + "/doc/leaftrim.1");
  // Each search starts again from the front of the page. That comes to an end because a
  // replacement is shorter than what it replaces.
  for (const auto& [roff, plain] : {std::pair<std::string, std::string>{"\\-", "-"}, {"\\(dq", "\""}})
    for (size_t at; (at = page.find(roff)) != std::string::npos;) page.replace(at, roff.size(), plain);
  return page;
}

// The entries of a section's list, in order: each line that a .TP line
// tags.
std::vector<std::string> TaggedIn(const std::string& page, const std::string& section) {
  // The line breaks on both sides make the heading match as a whole line, so a section whose name
  // merely begins alike is passed over.
  const size_t from = page.find("\n.SH " + section + "\n");
  // Searching from + 1 skips the section's own heading. For the last section to is npos, and the
  // length that results makes substr run to the end of the page.
  const size_t to = page.find("\n.SH ", from + 1);
  std::istringstream lines(page.substr(from, to - from));
  std::vector<std::string> tagged;
  // before is set in the loop's step, after the body has run, so in the body it still holds the
  // previous line. From ".TP" followed by ".B --overwrite" the second line is taken.
  for (std::string line, before; std::getline(lines, line); before = line)
    if (before.rfind(".TP", 0) == 0) tagged.push_back(line);
  return tagged;
}

// An option's entry in the manual page's OPTIONS: ".BR -i \", \" --input
// \" \fINAME\fR\"", ".BI --encoding= ENC", ".B --overwrite".
std::string ManualEntry(const OptionRow& row) {
  const std::string name = std::string("--") + row.Long, value(row.Value);
  // The entry must equal the page's line character by character, macro and quotes included. .BR
  // alternates bold and roman, so the comma between the two names is a quoted argument of its own.
  if (row.Short) {
    std::string entry = ".BR -" + std::string(1, row.Short) + " \", \" " + name;
    if (row.Argument == OptionArgument::Required) entry += " \" \\fI" + value + "\\fR\"";
    if (row.Argument == OptionArgument::Optional) entry += " \"[=\\fI" + value + "\\fR]\"";
    return entry;
  }
  switch (row.Argument) {
    case OptionArgument::None: return ".B " + name;
    // .BI alternates bold and italic and sets its arguments without a space, so "--encoding= ENC"
    // prints as --encoding=ENC.
    case OptionArgument::Required: return ".BI " + name + "= " + value;
    case OptionArgument::Optional: return ".BI " + name + "[= " + value + " ]";
  }
  // None of the three cases above gets here; it gives the function a value on every path.
  return "";
}

// The manual page's OPTIONS are the table's options, one entry each, in
// --help's order; the README names each as --help shows it.
TEST(CommandLineText, TheManualPageAndReadmeHaveEveryOptionOfTheTable) {
  const std::string page = ManualPage();
  const std::string readme = ReadBytes(std::string(LEAFTRIM_SOURCE_DIR) + "/README.md");
  // Stops at an empty page, in which TaggedIn would find no heading and substr would throw.
  ASSERT_FALSE(page.empty());
  std::vector<std::string> entries;
  for (const OptionRow& row : FixedOptions()) {
    entries.push_back(ManualEntry(row));
    const std::string name = std::string("--") + row.Long;
    if (row.Short) {
      // Both spellings must stand in the README, each followed by a space or a comma, so that a
      // longer option beginning alike does not count for --input.
      for (const std::string& word : {"-" + std::string(1, row.Short), name})
        EXPECT_TRUE(readme.find(word + " ") != std::string::npos || readme.find(word + ",") != std::string::npos)
            << word;
    } else {
      // The value carries its "=", so an optional one is bracketed together with it: "=ENC" would
      // give "[=ENC]" after the name.
      const std::string value = row.Argument == OptionArgument::None ? "" : "=" + std::string(row.Value);
      const std::string shown = name + (row.Argument == OptionArgument::Optional ? "[" + value + "]" : value);
      EXPECT_TRUE(readme.find(" " + shown + " ") != std::string::npos ||
                  readme.find(" " + shown + "\n") != std::string::npos)
          << shown;
    }
  }
  // Compares the whole lists, so an entry that is missing, left over or out of the table's order
  // fails. The README is searched only for options it lacks.
  EXPECT_EQ(TaggedIn(page, "OPTIONS"), entries);
}

// The options named between from and to in text, in order.
std::vector<std::string> OptionsNamed(const std::string& text, const std::string& from, const std::string& to) {
  // If from is not found, start is npos and the second search fails too, so testing end covers
  // both phrases.
  const size_t start = text.find(from), end = text.find(to, start);
  // EXPECT and a return, because googletest's ASSERT macros work only in functions that return
  // void.
  EXPECT_NE(end, std::string::npos) << from << " ... " << to;
  if (end == std::string::npos) return {};
  // The part begins with from itself, so a from that ends in "--", as the usage's does, still
  // yields the first option whole.
  const std::string part = text.substr(start, end - start);
  // A name runs on over letters and hyphens, which keeps --line-ends in one piece and stops before
  // "=", a comma or a space.
  const std::regex option("--[a-z][a-z-]*");
  std::vector<std::string> names;
  // The iterator refers to part and option without copying them, so both have to be named
  // variables that live through the loop.
  for (auto it = std::sregex_iterator(part.begin(), part.end(), option); it != std::sregex_iterator(); ++it)
    names.push_back(it->str());
  return names;
}

// What --help and the manual page say serves the screen as well as --run is
// what the table says.
TEST(CommandLineText, TheUsageAndTheManualPageNameTheOptionsTheScreenTakes) {
  std::vector<std::string> both;
  for (const OptionRow& row : FixedOptions())
    if (row.Use == OptionUse::Both) both.push_back(std::string("--") + row.Long);
  const std::string usage(UsageText());
  // The phrases that bound the list are wording from the usage and the manual page; a change to
  // either must be made here too. The options must be named once each and in the table's order.
  EXPECT_EQ(OptionsNamed(usage, "\n\n--", " serve the screen too"), both);
  EXPECT_EQ(OptionsNamed(ManualPage(), "need it, except", "which serve the screen as well"), both);
}

// The manual page, the README and --help give the usage's examples word for
// word; --help gives every setting's option with its value.
TEST(CommandLineText, TheManualPageAndReadmeHaveEveryExampleOfTheUsage) {
  const std::string page = ManualPage();
  const std::string readme = ReadBytes(std::string(LEAFTRIM_SOURCE_DIR) + "/README.md");
  const std::string usage(UsageText());
  for (const SettingEntry& e : SettingsTable())
    if (e.Option) {
      // The line break and six spaces find the option at the start of its own line, and the space
      // after the value keeps a longer value from matching. Settings without an option are passed
      // over.
      EXPECT_NE(usage.find(std::string("\n      --") + e.Option + "=" + std::string(OptionValue(e)) + " "),
                std::string::npos)
          << e.Option;
    }

  const size_t examples = usage.find("Examples:\n");
  ASSERT_NE(examples, std::string::npos);
  // 10 is the length of "Examples:\n", so reading starts at the first example and goes on to the
  // end of the usage.
  std::istringstream lines(usage.substr(examples + 10));
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count) {
    // Takes off the usage's indentation. The examples must be the last thing in the usage and hold
    // no blank line: for one, find_first_not_of gives npos and substr throws.
    line = line.substr(line.find_first_not_of(' '));
    // The manual page must give the example as a whole line, while the README may have it within
    // one.
    EXPECT_NE(page.find("\n" + line + "\n"), std::string::npos) << line;
    EXPECT_NE(readme.find(line), std::string::npos) << line;
  }
  // Without the count the loop would pass with fewer examples, or none. Adding an example to the
  // usage means raising this number.
  EXPECT_EQ(count, 7);
}

}  // namespace
