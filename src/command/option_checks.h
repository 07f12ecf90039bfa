// The last step of reading a command line: the rules over the options
// given together, as a table of condition and problem, looked at in order.
#pragma once

#include <span>
#include <string>

#include "command/option_table.h"

struct CombinationRule {
  bool (*Trips)(const GivenLine& given);
  // The problem, one line without the program's name, of a line it trips on.
  std::string (*Problem)(const GivenLine& given);
};

std::span<const CombinationRule> CombinationRules();

// The problem of the first rule that given trips; empty for none. given's
// settings files are named as they are opened (a layout's by its file).
std::string CheckCombinations(const GivenLine& given);
