// The settings form: its fixed texts and the 18 fields bound to the job's
// settings.
#pragma once

#include <cstdint>
#include <string>

#include "console/console.h"
#include "fields/fields.h"
#include "format/job_settings.h"

constexpr uint8_t FormFields = 18;

// The form's own state between passes: the one-character texts that the four
// justify-letter fields edit in place of their letters. The engine's fields
// stay bound to them for as long as the fields exist.
struct SettingsForm {
  std::string LetterCopies[FormFields];  // by field id - 1; only the letter fields use theirs
};

// The grey title row and the yellow labels, over whatever the screen shows.
void DrawSettingsScreen(Console& con);
// Places and binds the 18 fields; the four justify letters go through their
// one-character copies, set here from the letters.
void DefineSettingsFields(FieldEngine& eng, JobSettings& s, SettingsForm& form);
// Takes the letters back from their copies; an emptied copy keeps its letter
// (and shows it again).
void CopyLettersBack(JobSettings& s, SettingsForm& form);
