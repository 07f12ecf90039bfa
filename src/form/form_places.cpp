/*
 * Ties the settings to fields 1 to 18 of the form by a table of labels and cells whose row order
 * gives the field ids. Id i stands in row i - 1, and a row names its setting by member pointer, so
 * finding the field of a setting is a search for that pointer. A compile-time check keeps this
 * table and the settings table matched one to one.
 */
#include "form/form_places.h"

namespace {

using S = JobSettings;

// In the order of the fields. "EVEN " starts on the last column of
// "Justify ...", as the form has it, and comes before "ODD".
constexpr std::array<FormPlace, FormFields> Places = {{
    {.Member = &S::InputFile, .Label = {1, 3, "Input file "}, .Column = 15, .Row = 3},
    {.Member = &S::OutputFile, .Label = {1, 4, "Output  \"  "}, .Column = 15, .Row = 4},
    {.Member = &S::TopHeader, .Label = {1, 6, "Top.Header "}, .Column = 15, .Row = 6},
    {.Member = &S::Divider, .Label = {1, 7, "Divider    "}, .Column = 15, .Row = 7},
    {.Member = &S::SubHeader, .Label = {1, 8, "Sub Header "}, .Column = 15, .Row = 8},
    {.Member = &S::HeaderRows, .Label = {1, 9, "Header row "}, .Column = 15, .Row = 9},
    {.Member = &S::HeaderMargin, .Label = {1, 10, "Header marg"}, .Column = 15, .Row = 10},
    {.Member = &S::EvenJustify,
     .Label = {40, 10, "EVEN "},
     .Column = 45,
     .Row = 10,
     .Heading = {30, 10, "Justify ..."}},
    {.Member = &S::OddJustify, .Label = {50, 10, "ODD  "}, .Column = 55, .Row = 10},
    {.Member = &S::BodyLength, .Label = {1, 12, "Body length"}, .Column = 15, .Row = 12},
    {.Member = &S::LeftControl, .Label = {1, 13, "Lft.control"}, .Column = 15, .Row = 13},
    {.Member = &S::PageStart, .Label = {1, 14, "Pg.Start   "}, .Column = 15, .Row = 14},
    {.Member = &S::PagePrefix, .Label = {1, 15, "Pg.Prefix  "}, .Column = 15, .Row = 15},
    {.Member = &S::EvenNumberJustify, .Label = {1, 17, "Even   \"   "}, .Column = 15, .Row = 17},
    {.Member = &S::OddNumberJustify, .Label = {1, 18, "Odd justify"}, .Column = 15, .Row = 18},
    {.Member = &S::BotHeader, .Label = {1, 20, "Bot.Header "}, .Column = 15, .Row = 20},
    {.Member = &S::FootDivider, .Label = {1, 21, "ASCII char "}, .Column = 15, .Row = 21},
    {.Member = &S::LinesPerPage, .Label = {1, 22, "Lines/page "}, .Column = 15, .Row = 22},
}};

// Counts the rows that point at the setting's member: 0 means a setting has no field, 2 that a
// member was repeated. The array's size alone does not show this, since a row left out would be
// filled with an empty one.
constexpr bool EachSettingOnce() {
  for (const SettingEntry& e : SettingsTable()) {
    int n = 0;
    for (const FormPlace& p : Places) n += p.Member == e.Member;
    if (n != 1) return false;
  }
  return true;
}
static_assert(EachSettingOnce(), "every setting has one field on the form");

}  // namespace

// Id 10 gives row 9, Body length. An id of 0 or above 18 gives the first row, Input file, so the
// index stays inside the table.
const FormPlace& PlaceOfField(uint8_t id) { return Places[id >= 1 && id <= FormFields ? id - 1 : 0]; }

const SettingEntry& SettingOfField(uint8_t id) { return *SettingOf(PlaceOfField(id).Member); }

uint8_t FieldOfSetting(const SettingEntry& e) {
  for (uint8_t i = 0; i < FormFields; ++i)
    if (Places[i].Member == e.Member) return static_cast<uint8_t>(i + 1);
  // Not reached for an entry of the settings table, as EachSettingOnce proves; 0 is no field's id.
  return 0;
}

std::string FieldPicture(const SettingEntry& e) {
  switch (e.Kind) {
    // One asterisk for each character the text may have: a Longest of 8 gives eight.
    case SettingKind::Text: return std::string(e.Longest, '*');
    case SettingKind::HeaderLetter:
    case SettingKind::NumberLetter: return "!";
    case SettingKind::Number:
    case SettingKind::Character: break;
  }
  return std::string();
}
