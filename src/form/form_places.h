// Where each setting stands on the form: its field's label, first cell and
// heading, one place a setting, keyed by its member; and the field's
// picture, which follows from the setting.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "settings/settings_table.h"

constexpr uint8_t FormFields = SettingCount;

// A text on the form: its first cell and its text.
struct FormText {
  uint8_t Column = 0, Row = 0;
  const char* Text = nullptr;  // nullptr: none
};

// A setting's field: the label before it, its first cell, and a heading
// drawn before the label.
struct FormPlace {
  SettingMember Member;
  FormText Label;
  uint8_t Column = 0, Row = 0;
  FormText Heading = {};
};

// The place of field id (1 to 18, the order Tab goes in).
const FormPlace& PlaceOfField(uint8_t id);
// The setting the field id shows.
const SettingEntry& SettingOfField(uint8_t id);
// The field id that shows e.
uint8_t FieldOfSetting(const SettingEntry& e);

// The picture of e's field: a text any character up to its longest (file
// names keep their case, since names on this system are case-sensitive), a
// letter one capital; empty for a number, which takes its kind's picture.
std::string FieldPicture(const SettingEntry& e);
