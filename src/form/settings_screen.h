// The settings form: its fixed texts and the 18 fields bound to the job's
// settings.
#pragma once

#include <cstdint>
#include <string>

#include "console/console.h"
#include "dialogs/dialogs.h"
#include "fields/fields.h"
#include "files/textfile.h"
#include "form/form_places.h"
#include "format/page_format.h"
#include "settings/job_settings.h"

// The form's own state between passes: the one-character texts that the four
// justify-letter fields edit in place of their letters. The engine's fields
// stay bound to them for as long as the fields exist.
struct SettingsForm {
  std::string LetterCopies[FormFields];  // by field id - 1; only the letter fields use theirs
};

// The grey title row (with F1's hint), the yellow labels and the hints of
// F2 and F10 on row 23, over whatever the screen shows. Row 23 also names
// the pages' encoding and line end when format is not the default (code
// page 437, CR LF), in plain words that every terminal shows: "Pages:
// UTF-8, LF line ends"; where output prints (PRN:QUEUE), "Pages: to
// printer QUEUE" instead.
void DrawSettingsScreen(Console& con, const PageFormat& format, std::string_view output = {});
// Places and binds the 18 fields; the four justify letters go through their
// one-character copies, set here from the letters.
void DefineSettingsFields(FieldEngine& eng, JobSettings& s, SettingsForm& form);
// Takes the letters back from their copies; an emptied copy keeps its letter
// (and shows it again).
void CopyLettersBack(JobSettings& s, SettingsForm& form);
// The settings as the form stands: s with the letters of their copies (an
// emptied copy keeps its letter). s and the copies stay as they are.
JobSettings SettingsAsShown(const JobSettings& s, const SettingsForm& form);

// F1 in any field shows the help (form/help_screen.h); the form comes back
// with the same field, cursor and values.
// F2 in any field: the field is validated as Tab would do it (a refused
// value gets its correction message, and that is all) and stored, then the
// preview shows the pages that a job with the settings as the form stands
// and with format makes of the input. The key goes no further: the form
// comes back with the same field current. Sets the form table's Key_Hook,
// which keeps references to d, io, s and form.
void HookPreviewKey(FieldEngine& eng, Dialogs& d, IoState& io, const JobSettings& s, const SettingsForm& form,
                    const PageFormat& format);
