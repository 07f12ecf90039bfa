// The rules over the options given together, as data: each rule trips on a
// line of its own and lets the nearest line by, and each has such a pair.
#include "command/option_checks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command/read_options.h"
#include "support/case_name.h"

namespace {

using Args = std::vector<std::string>;

struct RuleCase {
  const char* Name;
  Args Trips;   // a line the rule refuses
  Args Passes;  // the nearest line it lets by
  std::string Problem;
};

const RuleCase RuleCases[] = {
    {"overwrite and append",
     {"-r", "--overwrite", "--append"},
     {"-r", "--append"},
     "--overwrite and --append exclude each other"},
    {"append to a document by its name",
     {"-r", "--append", "-o", "x.PDF"},
     {"-r", "--append", "-o", "x.txt"},
     "--append cannot add to a PDF or PostScript document"},
    {"append to a document by its format",
     {"-r", "--append", "--format=ps"},
     {"-r", "--append", "--format=text"},
     "--append cannot add to a PDF or PostScript document"},
    {"an option only --run takes",
     {"--encoding=utf-8", "-o", "-", "-q"},
     {"--encoding=utf-8", "-r", "-o", "-", "-q"},
     "option --output (-o) needs --run"},
    {"two settings files",
     {"-r", "a.dat", "--settings=b.dat"},
     {"-r", "--settings=b.dat"},
     "more than one settings file: 'a.dat' and 'b.dat'"},
    {"a settings file named alone", {"a.dat"}, {"--settings=a.dat"}, "a settings file ('a.dat') needs --run"},
    {"an empty settings file name", {"-r", ""}, {"-r", " "}, "the settings file needs a name"},
    {"an input after -- without run", {"--", "a.txt"}, {"-r", "--", "a.txt"}, "an input ('a.txt') needs --run"},
    {"standard input twice",
     {"-r", "-i", "-", "--", "a.txt", "-"},
     {"-r", "-i", "-", "--", "a.txt", "./-"},
     "standard input ('-') given twice: it is read once"},
};

GivenLine Read(const Args& args) {
  GivenLine given;
  std::string problem;
  EXPECT_TRUE(ReadOptions(AllOptions(), args, given, problem)) << problem;
  return given;
}

class CombinationRuleCases : public testing::TestWithParam<RuleCase> {};

TEST_P(CombinationRuleCases, TripOnTheirLineAndLetTheNearestBy) {
  EXPECT_EQ(CheckCombinations(Read(GetParam().Trips)), GetParam().Problem);
  EXPECT_EQ(CheckCombinations(Read(GetParam().Passes)), "");
}

INSTANTIATE_TEST_SUITE_P(Table, CombinationRuleCases, testing::ValuesIn(RuleCases), ByName());

// A rule without a pair of its own in the table above is a rule untested.
TEST(CombinationRules, EachHasALineItTripsOnAndOneItLetsBy) {
  for (size_t i = 0; i < CombinationRules().size(); ++i) {
    const CombinationRule& rule = CombinationRules()[i];
    bool paired = false;
    for (const RuleCase& c : RuleCases) {
      const GivenLine trips = Read(c.Trips), passes = Read(c.Passes);
      paired = paired || (rule.Trips(trips) && rule.Problem(trips) == c.Problem && !rule.Trips(passes));
    }
    EXPECT_TRUE(paired) << "rule " << i + 1 << " of the table";
  }
}

}  // namespace
