// The 18 settings as one table: for each, its member of JobSettings, its
// kind, its option and help line, its default and its limits. The defaults,
// the settings file's read and write, the options, --help and the form's
// fields all come from it, so a new setting is one entry here (and its
// place on the form, form/form_places.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "settings/job_settings.h"
#include "text/chars.h"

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

// A setting: what the row of the table says of it. Its line in the
// settings file, its name in messages and its option's value word follow
// from these (SettingLine, SettingName, OptionValue).
struct SettingEntry {
  SettingMember Member;
  SettingKind Kind;
  const char* Option = nullptr;      // without its dashes; none for the file names (--input and --output give them)
  const char* Help = "";             // the option's help line
  const char* DefaultText = "";      // texts and header letters
  int32_t DefaultNumber = 0;         // numbers, characters and page-number letters
  int32_t Minimum = 0, Maximum = 0;  // numbers and characters
  uint8_t Longest = 0;               // a text's most characters, in its field and as its option
  const char* Words = nullptr;       // the name in messages of a setting with no option
};

constexpr uint8_t SettingCount = 18;

namespace settings_rows {

using S = JobSettings;
using K = SettingKind;

// In the order of the settings file's lines. Odd pages carry their headers
// on the left and their numbers on the right; even pages the reverse.
inline constexpr std::array<SettingEntry, SettingCount> Rows = {{
    {.Member = &S::InputFile, .Kind = K::Text, .Longest = 20, .Words = "input file"},
    {.Member = &S::OutputFile, .Kind = K::Text, .Longest = 20, .Words = "output file"},
    {.Member = &S::TopHeader,
     .Kind = K::Text,
     .Option = "top-header",
     .Help = "the header line at the top of each page",
     .Longest = 60},
    {.Member = &S::Divider,
     .Kind = K::Character,
     .Option = "divider",
     .Help = "the character under the headers",
     .DefaultNumber = LightShade,
     .Minimum = 33,
     .Maximum = 255},
    {.Member = &S::SubHeader,
     .Kind = K::Text,
     .Option = "sub-header",
     .Help = "the header line under the top one",
     .Longest = 60},
    {.Member = &S::HeaderRows,
     .Kind = K::Number,
     .Option = "header-rows",
     .Help = "empty lines at the top of a page",
     .DefaultNumber = 3,
     .Maximum = 60},
    {.Member = &S::HeaderMargin,
     .Kind = K::Number,
     .Option = "header-margin",
     .Help = "spaces in front of headers",
     .DefaultNumber = 5,
     .Maximum = 50},
    {.Member = &S::OddJustify,
     .Kind = K::HeaderLetter,
     .Option = "odd-justify",
     .Help = "the headers' letter on odd pages",
     .DefaultText = "L"},
    {.Member = &S::EvenJustify,
     .Kind = K::HeaderLetter,
     .Option = "even-justify",
     .Help = "the headers' letter on even pages",
     .DefaultText = "R"},
    {.Member = &S::BodyLength,
     .Kind = K::Number,
     .Option = "body-length",
     .Help = "text lines on each page",
     .DefaultNumber = 50,
     .Minimum = 1,
     .Maximum = 70},
    {.Member = &S::LeftControl,
     .Kind = K::Number,
     .Option = "left-shift",
     .Help = "spaces before text lines, < 0 cuts",
     .Minimum = -60,
     .Maximum = 60},
    {.Member = &S::PageStart,
     .Kind = K::Number,
     .Option = "first-page",
     .Help = "the number of the first page",
     .DefaultNumber = 1,
     .Maximum = 65535},
    {.Member = &S::PagePrefix,
     .Kind = K::Text,
     .Option = "page-prefix",
     .Help = "the text in front of page numbers",
     .Longest = 40},
    {.Member = &S::OddNumberJustify,
     .Kind = K::NumberLetter,
     .Option = "odd-number-justify",
     .Help = "page numbers' letter, odd pages",
     .DefaultNumber = 'R'},
    {.Member = &S::EvenNumberJustify,
     .Kind = K::NumberLetter,
     .Option = "even-number-justify",
     .Help = "page numbers' letter, even pages",
     .DefaultNumber = 'L'},
    {.Member = &S::BotHeader,
     .Kind = K::Text,
     .Option = "bottom-header",
     .Help = "the header line in the footer",
     .Longest = 60},
    {.Member = &S::FootDivider,
     .Kind = K::Character,
     .Option = "foot-divider",
     .Help = "the character over the footer",
     .DefaultNumber = BoxHorizontal,
     .Minimum = 33,
     .Maximum = 255},
    {.Member = &S::LinesPerPage,
     .Kind = K::Number,
     .Option = "page-length",
     .Help = "the lines the footer fills pages to",
     .DefaultNumber = 60,
     .Maximum = 80},
}};

}  // namespace settings_rows

// In the order of the settings file's lines.
constexpr std::span<const SettingEntry, SettingCount> SettingsTable() { return settings_rows::Rows; }

// The setting of a member of JobSettings; nullptr for none.
constexpr const SettingEntry* SettingOf(const SettingMember& m) {
  for (const SettingEntry& e : SettingsTable())
    if (e.Member == m) return &e;
  return nullptr;
}

// The line of e in the settings file, from 1: its place in the table.
constexpr uint8_t SettingLine(const SettingEntry& e) {
  for (uint8_t i = 0; i < SettingCount; ++i)
    if (SettingsTable()[i].Member == e.Member) return static_cast<uint8_t>(i + 1);
  return 0;
}

// The setting's name in messages: the words of its option ("body length"),
// else its own.
std::string SettingName(const SettingEntry& e);

// What the option's value is as --help shows it: TEXT, N (a number or a
// character) or L (a letter).
constexpr std::string_view OptionValue(const SettingEntry& e) {
  switch (e.Kind) {
    case SettingKind::Text: return "TEXT";
    case SettingKind::Number:
    case SettingKind::Character: return "N";
    case SettingKind::HeaderLetter:
    case SettingKind::NumberLetter: return "L";
  }
  return "";
}

// The characters the field of a number (or character) setting holds: its
// kind's picture, by the width of its member (a byte 3, a word 5, an
// integer 6).
uint8_t NumberFieldWidth(const SettingEntry& e);

// A number (or character code) setting's text read as its field on the form
// reads what is typed into it: at most the field's width, a number as
// text/number_text.h's ReadTypedNumber reads one, within the limits. The
// settings file and the options word what is wrong each their own way.
enum class NumberReading : uint8_t { Taken, TooLong, Unreadable, OutOfRange };
// number is the value read (with OutOfRange too).
NumberReading ReadSettingNumber(const SettingEntry& e, std::string_view text, int32_t& number);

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
  bool Utf8 = false;  // a text of UTF-8 with characters beyond ASCII, rather than code page 437
  friend bool operator==(const SettingOption&, const SettingOption&) = default;
};

// The options' values over s (over the loaded settings, or the defaults);
// an option's UTF-8 text makes all of s's texts UTF-8 (TextsToUtf8), and
// into UTF-8 texts a code page 437 one goes as its UTF-8.
void ApplySettingOptions(const std::vector<SettingOption>& options, JobSettings& s);

// The texts of s (headers, prefix) as UTF-8: code page 437 bytes become
// the UTF-8 of their glyphs, and Utf8Texts is set; texts that are UTF-8
// already stay.
void TextsToUtf8(JobSettings& s);

// The texts of s as code page 437, for a job whose pages are: each
// character its byte and Utf8Texts cleared; empty. Where a character has
// none (or a text is no UTF-8), s stays as it was and the answer names the
// setting and the character: "top header: '\xE2\x80\x94' (U+2014) is not in
// code page 437".
std::string TextsToCodePage(JobSettings& s);
