/*
 * Runs the program from the start of the terminal to the farewell text. MainLoop gathers the
 * settings, then goes round: draw the form, edit it, offer to run the job, ask what comes next.
 * The rounds share the settings, the texts as loaded and the flag that says whether the fields
 * exist, all kept in Program. FinishProgram saves the settings after the loop has ended.
 */
#include <string>
#include <vector>

#include "console/terminal.h"
#include "dialogs/choice_box.h"
#include "dialogs/notice_box.h"
#include "form/form_job.h"
#include "form/program.h"
#include "form/settings_questions.h"
#include "form/settings_screen.h"
#include "format/job_start.h"
#include "process/program_stop.h"
#include "process/standard_streams.h"
#include "process/version.h"
#include "settings/settings_file.h"

namespace {

void ClearScreen(Console& con) {
  SetWindow(con, 1, 1, ScreenCols, ScreenRows);
  ClearWindow(con);
}

// The answer comes back in p.Loop.MenuChoice as the option's place, from 1: with "YES   NO
// EDIT", 3 is EDIT. The next question overwrites it, so it has to be read before then.
void Ask(Program& p, const char* question, const char* options) {
  ChoiceBox(p.Dlg, question, options, 0, 0, 0, 0, false, p.Loop.MenuChoice);
}

// The loaded file's option lines, over the command line's format but under
// its options; a line refused is told and left out.
void TakeLoadedLines(Program& p, const std::vector<OptionLine>& lines) {
  // With no function to take them, the lines are kept unread, so that FinishProgram still hands
  // them to SaveSettings.
  if (!p.TakeOptionLines) {
    p.OptionLines.insert(p.OptionLines.end(), lines.begin(), lines.end());
    return;
  }
  for (const std::string& problem : p.TakeOptionLines(lines, p.Format, p.OptionLines))
    NoticeBox(p.Dlg, RefusalNotice(p.SettingsFile, problem));
}

// The job on the texts as loaded; a code page 437 text job takes only its
// characters, and is refused with a notice otherwise.
void RunFormJob(Program& p) {
  // A copy: what TextsToCodePage changes in it does not reach the form's settings.
  JobSettings s = TextsAsLoaded(p.Texts, p.Settings);
  if (KindOfOutput(p.Format, s.OutputFile).Kind == PageKind::Text && p.Format.Encoding == PageEncoding::Cp437)
    if (const std::string problem = TextsToCodePage(s); !problem.empty()) {
      NoticeBox(p.Dlg, RefusalNotice(p.SettingsFile, problem));
      return;
    }
  RunJob(p.Dlg, p.Io, p.Input, p.Output, s, p.Format);
}

}  // namespace

void StartProgram(Program& p) {
  InitFieldEngine(p.Fields, p.Con);
  InitDialogs(p.Dlg, p.Con);
  ClearWindow(p.Con);
}

void MainLoop(Program& p) {
  p.Loop.MenuChoice = 0;
  // Later steps win over earlier ones: defaults, then the settings file, then the options given at
  // the start. ShowTexts comes last because it turns the texts those steps left into cells.
  SetDefaults(p.Settings);
  if (FileReadable(p.SettingsFile)) {
    std::vector<OptionLine> lines;
    LoadSettings(p.Dlg, p.Io, p.Input, p.Settings, p.SettingsFile, &lines);
    TakeLoadedLines(p, lines);
  }
  ApplySettingOptions(p.SettingOptions, p.Settings);
  ShowTexts(p.Texts, p.Settings);
  bool done = false;
  while (!done) {
    DrawSettingsScreen(p.Con, p.Format);
    // The fields are created in the first round and after a RESET, and merely shown again in the
    // others.
    if (p.Loop.FormFieldsExist) {
      Display_Fields(p.Fields);
    } else {
      Create_Fields(p.Fields, FormFields);
      p.Loop.FormFieldsExist = true;
    }
    DefineSettingsFields(p.Fields, p.Settings, p.Form);
    HookPreviewKey(p.Fields, p.Dlg, p.Io, p.Settings, p.Form, p.Format);
    Edit_Fields(p.Fields, 1);
    // The letters are edited in p.Form, so they must be copied back before the job reads the
    // settings.
    CopyLettersBack(p.Settings, p.Form);

    Ask(p, "Do it to it?", "YES   NO   EDIT");
    if (p.Loop.MenuChoice == 1) RunFormJob(p);
    if (p.Loop.MenuChoice == 3) {
      ClearScreen(p.Con);
      // EDIT goes straight back to the form, past the second question.
      continue;
    }
    Ask(p, "What be next?", "RESET   EDIT   DOS");
    switch (p.Loop.MenuChoice) {
      case 1:
        SetDefaults(p.Settings);
        p.Texts = FormTexts{};  // the loaded texts are gone with the rest
        Dispose_fields(p.Fields);
        // Makes the next round create the fields just disposed of.
        p.Loop.FormFieldsExist = false;
        ClearScreen(p.Con);
        break;
      case 3: done = true; break;
      default:  // EDIT, or Esc
        ClearScreen(p.Con);
        break;
    }
  }
}

void FinishProgram(Program& p) {
  // TextsAsLoaded turns the cells back into UTF-8 where the texts came as UTF-8, so the form's '?'
  // is not saved in place of a character nobody changed.
  SaveSettings(p.Dlg, p.Io, p.Output, TextsAsLoaded(p.Texts, p.Settings), p.SettingsFile, p.SettingsFolder,
               p.OptionLines);
  ClearScreen(p.Con);
  WriteText(p.Con, "LEAFTRIM " + std::string(ProgramVersion) + ", the page formatter for plain text files.\r\n");
  WriteText(p.Con, "Headers justified, pages numbered, form feeds in place.\r\n");
  WriteText(p.Con, "Thank you for laying out your text with LEAFTRIM.\r\n");
}

int RunOnTerminal(Program& p) {
  std::string error;
  if (!StartTerminal(p.Con, error)) {
    WriteStandardError("leaftrim: " + error + "\n");
    return 1;
  }
  StartProgram(p);
  MainLoop(p);
  FinishProgram(p);
  // The credits stay in the terminal below the user's command.
  KeepScreenText(p.Con);
  // Does not return, which is why no value follows for the path that succeeds.
  StopProgram(0);
}
