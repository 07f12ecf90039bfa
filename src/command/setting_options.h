// The settings as options (--body-length=N and the rest): one for each
// setting of the table that has one. A value is checked as the form's field
// checks what is typed into it, its picture and its range, so a value the
// form would refuse is a wrong command line.
#pragma once

#include <string>
#include <string_view>

#include "settings/settings_table.h"

// Takes given as the value of e's option into v; false with the problem,
// one line that names the option, otherwise. Texts and characters are in the
// locale's encoding: with utf8 they are UTF-8 and become their code page 437
// characters, else their bytes are taken as they are; either way only what
// a field takes from the keyboard (no control characters). Numbers are what
// the field's picture and range take; a character setting takes its code or
// the character itself; letters are one of JustifyLetters, in either case.
// With anyCharacter (a UTF-8 or document job) and utf8, a text takes any
// character but a control character, kept as UTF-8 where it holds one
// beyond ASCII (*utf8Text then true), its length counted in characters.
bool TakeSettingOption(const SettingEntry& e, std::string_view given, bool utf8, SettingValue& v, std::string& problem,
                       bool anyCharacter = false, bool* utf8Text = nullptr);

// The lines --help gives the settings' options, one an option, with the
// value each takes.
std::string SettingOptionsUsage();
