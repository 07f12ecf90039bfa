// Reading the words by a table of options: a table of its own here, with
// the shapes the program's table may grow (an option that repeats, one whose
// argument may be left out), then the program's table, whose read looks
// nothing up.
#include "command/read_options.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/settings_table.h"
#include "support/case_name.h"

namespace {

using Args = std::vector<std::string>;

// Notes each option taken in the input's name, "name=value;"; refuses the
// value "bad".
bool Note(const OptionRow& row, std::optional<std::string_view> value, GivenLine& g, std::string& problem) {
  if (value == "bad") {
    problem = "option " + Spelled(row) + " refuses bad";
    return false;
  }
  g.Line.Output += std::string(row.Long) + (value ? "=" + std::string(*value) : "") + ";";
  return true;
}

using A = OptionArgument;
constexpr OptionRow Rows[] = {
    {.Long = "name", .Short = 'n', .Argument = A::Required, .Value = "N", .Needs = "a name", .Take = Note},
    {.Long = "many",
     .Short = 'm',
     .Argument = A::Required,
     .Value = "M",
     .Needs = "a word",
     .Repeats = true,
     .Take = Note},
    {.Long = "maybe", .Short = 'y', .Argument = A::Optional, .Value = "STEP", .Take = Note},
    {.Long = "flag", .Short = 'f', .Take = Note},
    {.Long = "flags", .Take = Note},
};

struct ReadCase {
  const char* Name;
  Args Arguments;
  std::string Noted;
  std::vector<std::string> Settings = {};  // the names given, in order
  std::string Problem = {};
  std::vector<std::string> AfterDashes = {};  // the inputs after "--"
};

const ReadCase ReadCases[] = {
    {"a repeating option each time it is given", {"-m", "a", "--many=b", "-mc"}, "many=a;many=b;many=c;"},
    {"an option that does not repeat, twice",
     {"-n", "a", "--name", "b"},
     "name=a;",
     {},
     "option --name (-n) given twice"},
    {"a flag twice in a bundle", {"-ff"}, "flag;", {}, "option --flag (-f) given twice"},
    {"an optional argument left out", {"--maybe"}, "maybe;"},
    {"an optional argument given", {"--maybe=5"}, "maybe=5;"},
    {"an empty optional argument", {"--maybe="}, "maybe=;"},
    {"an optional argument is never the next word", {"--maybe", "5"}, "maybe;", {"5"}},
    {"a short optional argument attached", {"-y5"}, "maybe=5;"},
    {"a short optional argument left out", {"-y", "5"}, "maybe;", {"5"}},
    {"a missing argument", {"--name"}, "", {}, "option --name (-n) needs a name"},
    {"an argument to a flag", {"--flag=1"}, "", {}, "option --flag (-f) takes no argument"},
    {"an exact name that prefixes another", {"--flag"}, "flag;"},
    {"a prefix of two", {"--fl"}, "", {}, "ambiguous option '--fl' (--flag, --flags)"},
    {"a value the option refuses", {"-n", "bad"}, "", {}, "option --name (-n) refuses bad"},
    {"what came before a problem is kept", {"-f", "a.dat", "-x"}, "flag;", {"a.dat"}, "unknown option '-x'"},
    {"a name alone is a settings file, after -- an input",
     {"a.dat", "-f", "--", "-n", "b.txt"},
     "flag;",
     {"a.dat"},
     {},
     {"-n", "b.txt"}},
    {"-- ends the options at once", {"--", "-f"}, "", {}, {}, {"-f"}},
};

class ReadOptionsByTable : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadOptionsByTable, GiveWhatTheRowsTake) {
  const ReadCase& c = GetParam();
  GivenLine given;
  std::string problem;
  EXPECT_EQ(ReadOptions(Rows, c.Arguments, given, problem), c.Problem.empty());
  EXPECT_EQ(problem, c.Problem);
  EXPECT_EQ(given.Line.Output, c.Noted);
  EXPECT_EQ(given.Line.Inputs, c.AfterDashes);
  std::vector<std::string> names;
  for (const NamedSettings& s : given.Settings) {
    EXPECT_FALSE(s.Layout) << s.Name;
    names.push_back(s.Name);
  }
  EXPECT_EQ(names, c.Settings);
  EXPECT_EQ(given.Positional, c.Settings.empty() ? "" : c.Settings[0]);
}

INSTANTIATE_TEST_SUITE_P(Table, ReadOptionsByTable, testing::ValuesIn(ReadCases), ByName());

// The program's table: a layout is its name and a setting's value its text,
// as given, for the step after to look up in the environment and the
// locale.
TEST(ReadProgramOptions, LookNothingUp) {
  GivenLine given;
  std::string problem;
  const bool ok = ReadOptions(AllOptions(), {"--layout=report", "--body-length=200"}, given, problem);
  ASSERT_TRUE(ok) << problem;
  ASSERT_EQ(given.Settings.size(), 1u);
  EXPECT_EQ(given.Settings[0].Name, "report");
  EXPECT_TRUE(given.Settings[0].Layout);
  ASSERT_EQ(given.SettingTexts.size(), 1u);
  EXPECT_EQ(SettingsTable()[given.SettingTexts[0].Index].Option, std::string("body-length"));
  EXPECT_EQ(given.SettingTexts[0].Text, "200");
  EXPECT_TRUE(given.Line.SettingOptions.empty());
}

}  // namespace
