/*
 * Judges a command line once its options have been read, when each is valid alone but some may
 * clash. CheckCombinations walks the Rules table, where a row pairs a test with a function that
 * words the problem, and the first test that trips gives the answer. Tests and wordings only read
 * the GivenLine. Call a row's Problem only on a line its own test tripped on, since it may
 * dereference or index what that test found.
 */
#include "command/option_checks.h"

#include <algorithm>

#include "output/output_kinds.h"

namespace {

// The first option given that only --run takes; nullptr for none.
const OptionRow* RunOption(const GivenLine& g) {
  for (const OptionRow* row : g.Given)
    if (row->Use == OptionUse::Run) return row;
  return nullptr;
}

// Order decides which problem is told when several hold: --overwrite --append without --run is
// told that the two exclude each other, not that --overwrite needs --run. The last rule may look
// at Settings[0] alone, as a longer list has tripped an earlier rule.
constexpr CombinationRule Rules[] = {
    {[](const GivenLine& g) { return g.Overwrite && g.Append; },
     [](const GivenLine&) { return std::string("--overwrite and --append exclude each other"); }},
    // A document is whole or nothing: it cannot be added to.
    {[](const GivenLine& g) { return g.Append && !KindOfOutput(g.Line.Format, g.Line.Output).Appendable; },
     [](const GivenLine&) { return AppendToDocument(); }},
    {[](const GivenLine& g) { return !g.Run && RunOption(g); },
     [](const GivenLine& g) { return "option " + Spelled(*RunOption(g)) + " needs --run"; }},
    {[](const GivenLine& g) { return g.Settings.size() > 1; },
     [](const GivenLine& g) {
       return "more than one settings file: '" + g.Settings[0].Name + "' and '" + g.Settings[1].Name + "'";
     }},
    {[](const GivenLine& g) { return !g.Run && !g.Positional.empty(); },
     [](const GivenLine& g) { return "a settings file ('" + g.Positional + "') needs --run"; }},
    {[](const GivenLine& g) { return !g.Run && !g.Line.Inputs.empty(); },
     [](const GivenLine& g) { return "an input ('" + g.Line.Inputs[0] + "') needs --run"; }},
    {[](const GivenLine& g) { return std::count(g.Line.Inputs.begin(), g.Line.Inputs.end(), "-") > 1; },
     [](const GivenLine&) { return std::string("standard input ('-') given twice: it is read once"); }},
    // The empty name would read standard input.
    {[](const GivenLine& g) { return !g.Settings.empty() && g.Settings[0].Name.empty(); },
     [](const GivenLine&) { return std::string("the settings file needs a name"); }},
};

}  // namespace

std::string AppendToDocument() { return "--append cannot add to a " + WholeKindNames() + " document"; }

std::span<const CombinationRule> CombinationRules() { return Rules; }

std::string CheckCombinations(const GivenLine& given) {
  for (const CombinationRule& rule : Rules)
    if (rule.Trips(given)) return rule.Problem(given);
  return std::string();
}
