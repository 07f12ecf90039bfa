#include "app/settings_questions.h"

#include <cstdint>

#include "console/console.h"
#include "dialogs/choice_box.h"
#include "dialogs/notice_box.h"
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
  for (;;) {
    uint8_t choice = 0;
    ChoiceBox(d, "Save this stuff?", "YUP   NOPE", 0, 0, 0, 0, false, choice);
    if (choice != 1) return;
    IoFault failure;
    {
      // What the user typed meets the file system here: a failure is told,
      // and the user may try again (after freeing room, say) or leave.
      IoChecksOff quiet(io);
      OpenReplacement(io, output, SettingsFileName);
      WriteSettingsRecord(output, s);
      CommitReplacement(output);
      failure = TakeIoFault(io);
    }
    if (failure.Code == 0) return;
    NoticeBox(d, FaultText(failure));
  }
}
