// The 18 settings as one table: for each, its member of JobSettings, its
// kind, its default, its limits, its line in the settings file, its field on
// the form, its option and its help line. The defaults, the settings file's
// read and write, the form's rows, the options and --help all come from it,
// so a new setting is one entry here.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "settings/job_settings.h"

// How a setting is held, read, written and given as an option.
enum class SettingKind : uint8_t {
  Text,          // a short string; the settings file keeps the line as it is
  Number,        // a whole number within its limits
  Character,     // a character code within its limits, or the character itself
  HeaderLetter,  // up to two characters, the first of them a header letter
  NumberLetter,  // one character, the page number's letter
};

using SettingMember =
    std::variant<std::string JobSettings::*, uint8_t JobSettings::*, uint16_t JobSettings::*, int16_t JobSettings::*>;

// A text on the form: its first cell and its text.
struct FormText {
  uint8_t Column = 0, Row = 0;
  const char* Text = nullptr;  // nullptr: none
};

// A setting's field on the form: its id (the order of the fields), its
// label, its first cell and its picture (Width times Mark; no Mark: the
// kind's own picture).
struct FormPlace {
  uint8_t Field = 0;
  FormText Label;
  uint8_t Column = 0, Row = 0;
  char Mark = 0;
  uint8_t Width = 0;
  FormText Heading = {};  // drawn before the label
};

struct SettingEntry {
  SettingMember Member;
  SettingKind Kind;
  const char* DefaultText;  // texts and header letters
  int32_t DefaultNumber;    // numbers, characters and page-number letters
  int32_t Minimum, Maximum;
  uint8_t Line;        // the line of the settings file, from 1
  const char* Name;    // in words, as messages give it
  const char* Option;  // without its dashes; none for the file names (--input and --output give them)
  const char* Value;   // the option's value as --help shows it: TEXT, N, L
  const char* Help;    // the option's help line
  FormPlace Form;
};

constexpr uint8_t SettingCount = 18;

// In the order of the settings file's lines.
std::span<const SettingEntry, SettingCount> SettingsTable();
// The entry of the form's field id (1 to 18).
const SettingEntry& SettingOfField(uint8_t field);

// The characters the field of a number (or character) setting holds: its
// kind's picture, by the width of its member (a byte 3, a word 5, an
// integer 6).
uint8_t NumberFieldWidth(const SettingEntry& e);

// The letters a header or page-number letter means something by.
constexpr std::string_view JustifyLetters = "CLRPUDSTN";

// A setting's value in the form its member holds it.
struct SettingValue {
  std::string Text;    // texts and letters
  int32_t Number = 0;  // numbers and characters
  friend bool operator==(const SettingValue&, const SettingValue&) = default;
};

// Stores v into the setting e of s (numbers keep the low bits that fit).
void StoreSetting(const SettingEntry& e, const SettingValue& v, JobSettings& s);

// A setting given on the command line: its place in SettingsTable(), its
// value as the setting holds it.
struct SettingOption {
  uint8_t Index = 0;
  SettingValue Value;
  friend bool operator==(const SettingOption&, const SettingOption&) = default;
};

// The options' values over s (over the loaded settings, or the defaults).
void ApplySettingOptions(const std::vector<SettingOption>& options, JobSettings& s);
