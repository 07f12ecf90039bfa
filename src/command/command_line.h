// The program's command line: no arguments for the settings screen, --run
// for the saved job without the screen, --layouts, --help and --version; for
// the screen and --run alike, the settings file, the settings given as
// options and how the pages are written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "format/page_format.h"
#include "settings/settings_table.h"

enum class CommandAction : uint8_t { Form, Run, Layouts, Help, Version };

// What --run does with an output file that exists.
enum class ExistingOutput : uint8_t { Refuse, Overwrite, Append };

struct CommandLine {
  CommandAction Action = CommandAction::Form;
  // The settings file: for --run the one named, or leaftrim.dat; for the
  // form the one named, or empty for leaftrim.dat.
  std::string Settings;
  bool SettingsNamed = false;                 // a settings file, --settings or --layout given
  std::string LayoutFolder;                   // --layout: the folder its file is in, which a save makes
  std::vector<SettingOption> SettingOptions;  // in the order given
  bool HasInput = false;                      // --input given: Input instead of the saved name
  std::string Input;                          // "-": standard input
  bool HasOutput = false;                     // --output given: Output instead of the saved name
  std::string Output;                         // "-": standard output
  ExistingOutput Existing = ExistingOutput::Refuse;
  bool Quiet = false;  // no progress line
  PageFormat Format;   // --encoding and --line-ends, for the form's jobs or the run
};

// Reads the arguments (those after the program's name) with getopt_long.
// True with the command in line; false with the problem, one line without
// the program's name, in problem.
bool ParseCommandLine(const std::vector<std::string>& args, CommandLine& line, std::string& problem);

// Why --append is refused with an output that cannot be appended to (a
// usage error): a document is whole or nothing.
std::string AppendToDocument();

// The exit code of a command line that does not parse.
constexpr int UsageExitCode = 64;

// What --help prints, and what --version prints.
std::string_view UsageText();
std::string VersionText();
