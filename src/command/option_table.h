// The command line's options as one table: for each, its long name, its
// short letter, its argument, its --help lines and what it sets. getopt's
// arrays, --help's lines and the messages that name an option all come from
// it, as the settings' options come from the settings table, so a new
// option is one row (and the field of CommandLine it sets).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "command/command.h"

enum class OptionArgument : uint8_t { None, Required, Optional };

// What an option serves: it picks what the program does (--run, --help),
// or the screen takes it as well as --run, or only --run takes it.
enum class OptionUse : uint8_t { Action, Both, Run };

// A word an option's argument may be, and what it stands for.
struct OptionWord {
  std::string_view Word;
  uint8_t Value;
};
template <class T>
constexpr OptionWord Word(std::string_view word, T value) {
  return {word, static_cast<uint8_t>(value)};
}

// A settings file as the command line names it: by its name, or (--layout)
// by a layout's name until the environment gives the layouts' folder.
struct NamedSettings {
  std::string Name;
  bool Layout = false;
};

// A setting's option as given: its place in SettingsTable(), its text in
// the locale's encoding.
struct GivenSetting {
  uint8_t Index = 0;
  std::string Text;
};

struct OptionRow;

// What a command line gives, as read: nothing looked up in the environment
// or the locale yet, no combination checked.
struct GivenLine {
  CommandLine Line;  // what the options set as they are given: the names, the pages' format, --quiet
  bool Run = false, Help = false, Version = false, Layouts = false;
  bool Overwrite = false, Append = false;
  std::vector<NamedSettings> Settings;  // in the order given: --settings, --layout, or a name alone
  std::string Positional;               // the first settings file named alone, which only --run takes
  std::vector<GivenSetting> SettingTexts;
  std::vector<const OptionRow*> Given;  // each option, in the order given
};

struct OptionRow {
  const char* Long = "";  // without its dashes
  char Short = 0;         // none: 0
  OptionArgument Argument = OptionArgument::None;
  std::string_view Value = {};  // the argument as --help names it: NAME, ENC
  std::string_view Help = {};   // its --help lines, '\n' between them
  OptionUse Use = OptionUse::Both;
  std::string_view Needs = {};             // what it lacks without its argument: "a file name"; words say their own
  std::span<const OptionWord> Words = {};  // the words its argument is one of, if it is one
  bool Repeats = false;                    // may be given more than once
  bool InSettingsFile = false;             // a settings file's name=value lines may carry it
  // Sets what the option gives into given: value is its argument (none
  // without one). False with the problem, one line naming the option. It
  // has no default, so a row without one is a warning, and so an error.
  bool (*Take)(const OptionRow& row, std::optional<std::string_view> value, GivenLine& given, std::string& problem);
};

// The options of their own, in --help's order.
std::span<const OptionRow> FixedOptions();

// The fixed options, then one for each setting that has one.
std::span<const OptionRow> AllOptions();

// An option as the messages name it: "--input (-i)", "--append".
std::string Spelled(const OptionRow& row);

// What an option without its argument lacks: "a file name", "cp437 or
// utf-8".
std::string NeedsOf(const OptionRow& row);

// The lines --help gives the fixed options: each option and its argument,
// then its help from the 24th column on.
std::string FixedOptionsUsage();
