// The program's command line: what it reads as (command/command.h), and
// what --help and --version print.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "command/command.h"

// Reads the arguments (those after the program's name) in three steps: the
// words by the table of options (command/option_table.h), what the
// environment and the locale give, then the combinations. True with the
// command in line; false with the problem, one line without the program's
// name, in problem.
bool ParseCommandLine(const std::vector<std::string>& args, CommandLine& line, std::string& problem);

// The exit code of a command line that does not parse.
constexpr int UsageExitCode = 64;

// What --help prints, and what --version prints.
std::string_view UsageText();
std::string VersionText();
