// The program as a whole: every subsystem's state in one record, the start-up
// steps, the main loop and the way out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/console.h"
#include "dialogs/dialogs.h"
#include "fields/fields.h"
#include "files/textfile.h"
#include "form/form_texts.h"
#include "form/settings_screen.h"
#include "format/page_format.h"
#include "settings/job_settings.h"
#include "settings/settings_file.h"
#include "settings/settings_record.h"
#include "settings/settings_table.h"

// The main loop's state between its passes.
struct LoopState {
  uint8_t MenuChoice = 0;        // the answer of the last question of the loop
  bool FormFieldsExist = false;  // from the first pass until a RESET
};

struct Program {
  Console Con;
  IoState Io;
  TextFile Input;                               // the job's input; also reads the settings file
  TextFile Output;                              // the job's output; also writes the settings file
  JobSettings Settings;                         // as the fields hold it: texts of code page 437
  FormTexts Texts;                              // what the texts were where they came as UTF-8
  PageFormat Format;                            // how the job writes its pages, from the command line
  std::string SettingsFile = SettingsFileName;  // what the form loads and saves
  std::string SettingsFolder;                   // a named layout's folder, which the save makes
  std::vector<SettingOption> SettingOptions;    // the command line's, over what the form starts with
  // What the save keeps beside the settings: the options of the command line
  // that a settings file keeps, then the loaded file's option lines.
  std::vector<OptionLine> OptionLines;
  // What a loaded file's option lines mean (command/option_lines.h, handed
  // in by main): taken into Format and OptionLines, the problem of each
  // refused given. None: they are kept for the save as they are.
  std::vector<std::string> (*TakeOptionLines)(const std::vector<OptionLine>& lines, PageFormat& format,
                                              std::vector<OptionLine>& kept) = nullptr;
  Dialogs Dlg;
  FieldEngine Fields;
  SettingsForm Form;
  LoopState Loop;
};

// The start-up steps of every subsystem, on a console already bound to its
// backend (StartTerminal, or InitConsole in tests), then a cleared screen.
void StartProgram(Program& p);
// Settings screen, "Do it to it?", the job, "What be next?", until DOS.
void MainLoop(Program& p);
// After the loop: the save question, a cleared screen and the credits.
void FinishProgram(Program& p);
// The settings screen's program on this process's terminal, from the start
// of the terminal to the stop, the credits left below the user's command.
// Returns 1 only when the terminal cannot be started (the reason on
// standard error).
int RunOnTerminal(Program& p);
