#include "form/settings_questions.h"

#include <cstdint>

#include "console/console.h"
#include "dialogs/choice_box.h"
#include "dialogs/notice_box.h"
#include "files/folders.h"
#include "settings/settings_file.h"
#include "settings/settings_record.h"

void LoadSettings(Dialogs& d, IoState& io, TextFile& input, JobSettings& s, std::string_view name,
                  std::vector<OptionLine>* options) {
  uint8_t choice = 0;
  ChoiceBox(d, "Load old data?", "YES   NO", 0, 0, 0, 0, false, choice);
  SetWindow(*d.Con, 1, 1, ScreenCols, ScreenRows);
  ClearWindow(*d.Con);
  if (choice != 1) return;
  ReadSettingsFile(io, input, name, s, options);
}

void SaveSettings(Dialogs& d, IoState& io, TextFile& output, const JobSettings& s, std::string_view name,
                  std::string_view folder, std::span<const OptionLine> options) {
  for (;;) {
    uint8_t choice = 0;
    ChoiceBox(d, "Save this stuff?", "YUP   NOPE", 0, 0, 0, 0, false, choice);
    if (choice != 1) return;
    // A folder that cannot be made fails the open, which says why.
    if (!folder.empty()) MakeFolders(folder);
    IoFault failure;
    {
      // What the user typed meets the file system here: a failure is told,
      // and the user may try again (after freeing room, say) or leave.
      IoChecksOff quiet(io);
      OpenReplacement(io, output, name);
      WriteSettingsRecord(output, s, options);
      CommitReplacement(output);
      failure = TakeIoFault(io);
    }
    if (failure.Code == 0) return;
    NoticeBox(d, FaultNotice(failure));
  }
}
