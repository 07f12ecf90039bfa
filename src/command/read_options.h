// The first step of reading a command line: the words into what they give,
// by a table of options, with getopt_long. Pure: it looks nothing up in the
// environment or the locale and checks no combination.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "command/option_table.h"

// Reads args (those after the program's name) by rows into given. A word
// that is no option names a settings file, as does every word after "--".
// False with the problem, one line without the program's name, at the
// first word that is no option of rows, lacks its argument or has one it
// does not take, repeats an option that does not repeat, or that the
// option's take refuses; given then holds what came before it.
bool ReadOptions(std::span<const OptionRow> rows, const std::vector<std::string>& args, GivenLine& given,
                 std::string& problem);
