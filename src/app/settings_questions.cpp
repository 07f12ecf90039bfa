/*
 * Puts a two-choice question before the settings file is read or replaced; the file is touched
 * only when the box leaves choice at 1, so the 0 it starts from counts as no.
 */
#include "app/settings_questions.h"

#include <cstdint>

#include "console/console.h"
#include "dialogs/choice_box.h"
#include "format/settings_file.h"
#include "format/settings_record.h"

void LoadSettings(Dialogs& d, IoState& io, TextFile& input, JobSettings& s) {
  uint8_t choice = 0;
  ChoiceBox(d, "Load old data?", "YES   NO", 0, 0, 0, 0, false, choice);
  SetWindow(*d.Con, 1, 1, ScreenCols, ScreenRows);
  ClearWindow(*d.Con);
  if (choice != 1) return;
  ReadSettingsFile(io, input, SettingsFileName, s);
}

void SaveSettings(Dialogs& d, IoState& io, TextFile& output, const JobSettings& s) {
  uint8_t choice = 0;
  ChoiceBox(d, "Save this stuff?", "YUP   NOPE", 0, 0, 0, 0, false, choice);
  if (choice != 1) return;
  // The record goes into the replacement opened here, and the commit comes last, when all of it is
  // written.
  OpenReplacement(io, output, SettingsFileName);
  WriteSettingsRecord(output, s);
  CommitReplacement(output);
}
