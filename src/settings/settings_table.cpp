#include "settings/settings_table.h"

#include <array>
#include <type_traits>

#include "text/chars.h"

namespace {

using S = JobSettings;
using K = SettingKind;

// File names keep their case: twenty "*" rather than capitals, since names
// on this system are case-sensitive. "EVEN " starts on the last column of
// "Justify ...", as the form has it. The letters are typed as capitals.
// clang-format off
constexpr std::array<SettingEntry, SettingCount> Table = {{
    // member, kind, text default, number default, limits, line, name, option, value, help; the field on the form
    {&S::InputFile, K::Text, "", 0, 0, 0, 1, "input file", nullptr, "",
     "",
     {1, {1, 3, "Input file "}, 15, 3, '*', 20}},
    {&S::OutputFile, K::Text, "", 0, 0, 0, 2, "output file", nullptr, "",
     "",
     {2, {1, 4, "Output  \"  "}, 15, 4, '*', 20}},
    {&S::TopHeader, K::Text, "", 0, 0, 0, 3, "top header", "top-header", "TEXT",
     "the header line at the top of each page",
     {3, {1, 6, "Top.Header "}, 15, 6, '*', 60}},
    {&S::Divider, K::Character, "", LightShade, 33, 255, 4, "divider", "divider", "N",
     "the character under the headers",
     {4, {1, 7, "Divider    "}, 15, 7}},
    {&S::SubHeader, K::Text, "", 0, 0, 0, 5, "sub header", "sub-header", "TEXT",
     "the header line under the top one",
     {5, {1, 8, "Sub Header "}, 15, 8, '*', 60}},
    {&S::HeaderRows, K::Number, "", 3, 0, 60, 6, "header rows", "header-rows", "N",
     "empty lines at the top of a page",
     {6, {1, 9, "Header row "}, 15, 9}},
    {&S::HeaderMargin, K::Number, "", 5, 0, 50, 7, "header margin", "header-margin", "N",
     "spaces in front of headers",
     {7, {1, 10, "Header marg"}, 15, 10}},
    // Odd pages carry their headers on the left and their numbers on the
    // right; even pages the reverse.
    {&S::OddJustify, K::HeaderLetter, "L", 0, 0, 0, 8, "odd justify", "odd-justify", "L",
     "the headers' letter on odd pages",
     {9, {50, 10, "ODD  "}, 55, 10, '!', 1}},
    {&S::EvenJustify, K::HeaderLetter, "R", 0, 0, 0, 9, "even justify", "even-justify", "L",
     "the headers' letter on even pages",
     {8, {40, 10, "EVEN "}, 45, 10, '!', 1, {30, 10, "Justify ..."}}},
    {&S::BodyLength, K::Number, "", 50, 1, 70, 10, "body length", "body-length", "N",
     "text lines on each page",
     {10, {1, 12, "Body length"}, 15, 12}},
    {&S::LeftControl, K::Number, "", 0, -60, 60, 11, "left shift", "left-shift", "N",
     "spaces before text lines, < 0 cuts",
     {11, {1, 13, "Lft.control"}, 15, 13}},
    {&S::PageStart, K::Number, "", 1, 0, 65535, 12, "first page", "first-page", "N",
     "the number of the first page",
     {12, {1, 14, "Pg.Start   "}, 15, 14}},
    {&S::PagePrefix, K::Text, "", 0, 0, 0, 13, "page prefix", "page-prefix", "TEXT",
     "the text in front of page numbers",
     {13, {1, 15, "Pg.Prefix  "}, 15, 15, '*', 40}},
    {&S::OddNumberJustify, K::NumberLetter, "", 'R', 0, 0, 14, "odd number justify", "odd-number-justify", "L",
     "page numbers' letter, odd pages",
     {15, {1, 18, "Odd justify"}, 15, 18, '!', 1}},
    {&S::EvenNumberJustify, K::NumberLetter, "", 'L', 0, 0, 15, "even number justify", "even-number-justify", "L",
     "page numbers' letter, even pages",
     {14, {1, 17, "Even   \"   "}, 15, 17, '!', 1}},
    {&S::BotHeader, K::Text, "", 0, 0, 0, 16, "bottom header", "bottom-header", "TEXT",
     "the header line in the footer",
     {16, {1, 20, "Bot.Header "}, 15, 20, '*', 60}},
    {&S::FootDivider, K::Character, "", BoxHorizontal, 33, 255, 17, "foot divider", "foot-divider", "N",
     "the character over the footer",
     {17, {1, 21, "ASCII char "}, 15, 21}},
    {&S::LinesPerPage, K::Number, "", 60, 0, 80, 18, "page length", "page-length", "N",
     "the lines the footer fills pages to",
     {18, {1, 22, "Lines/page "}, 15, 22}},
}};
// clang-format on

constexpr bool InLineOrder() {
  for (uint8_t i = 0; i < SettingCount; ++i)
    if (Table[i].Line != i + 1) return false;
  return true;
}
static_assert(InLineOrder(), "the table is in the order of the settings file's lines");

constexpr bool EachFieldOnce() {
  for (uint8_t field = 1; field <= SettingCount; ++field) {
    int n = 0;
    for (const SettingEntry& e : Table) n += e.Form.Field == field;
    if (n != 1) return false;
  }
  return true;
}
static_assert(EachFieldOnce(), "every field of the form shows one setting");

}  // namespace

std::span<const SettingEntry, SettingCount> SettingsTable() { return Table; }

const SettingEntry& SettingOfField(uint8_t field) {
  for (const SettingEntry& e : Table)
    if (e.Form.Field == field) return e;
  return Table[0];
}

void StoreSetting(const SettingEntry& e, const SettingValue& v, JobSettings& s) {
  if (const auto* text = std::get_if<std::string JobSettings::*>(&e.Member)) {
    s.** text = v.Text;
  } else {
    std::visit(
        [&](auto m) {
          if constexpr (!std::is_same_v<decltype(m), std::string JobSettings::*>)
            s.*m = static_cast<std::remove_reference_t<decltype(s.*m)>>(v.Number);
        },
        e.Member);
  }
}

void ApplySettingOptions(const std::vector<SettingOption>& options, JobSettings& s) {
  for (const SettingOption& o : options) StoreSetting(Table[o.Index], o.Value, s);
}

uint8_t NumberFieldWidth(const SettingEntry& e) {
  if (std::holds_alternative<uint8_t JobSettings::*>(e.Member)) return 3;
  if (std::holds_alternative<uint16_t JobSettings::*>(e.Member)) return 5;
  return 6;
}

void SetDefaults(JobSettings& s) {
  for (const SettingEntry& e : Table) StoreSetting(e, {e.DefaultText, e.DefaultNumber}, s);
}
