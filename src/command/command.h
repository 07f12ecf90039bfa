// What a command line tells the program to do: the settings screen, the
// saved job without it (--run), --layouts, --help or --version; for the
// screen and --run alike, the settings file, the settings given as options
// and how the pages are written. Each option sets its field
// (command/option_table.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "format/page_format.h"
#include "settings/settings_record.h"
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
  // --input and the words after "--", in the order given, instead of the
  // saved name; "-": standard input.
  std::vector<std::string> Inputs;
  std::string StdinName;   // --stdin-name: standard input's name in the header words; empty: "-"
  bool HasOutput = false;  // --output given: Output instead of the saved name
  std::string Output;      // "-": standard output
  ExistingOutput Existing = ExistingOutput::Refuse;
  bool Quiet = false;  // no progress line
  PageFormat Format;   // --encoding, --line-ends, --format and --paper, for the form's jobs or the run
  // The options given that a settings file keeps, as given: a settings
  // file's lines do not override them, and the form saves them with the
  // layout (command/option_lines.h).
  std::vector<OptionLine> KeptOptions;
};

// Why --append is refused with an output that cannot be appended to (a
// usage error): a document is whole or nothing.
std::string AppendToDocument();
