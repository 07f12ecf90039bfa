// LEAFTRIM: the settings screen, its questions and the page-formatting job,
// on the terminal; or, with --run, the saved job without the screen.
#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/named_layouts.h"
#include "app/program.h"
#include "app/run_job_command.h"
#include "console/terminal.h"
#include "process/program_stop.h"
#include "process/standard_streams.h"

int main(int argc, char** argv) {
  GuardStandardStreams();
  CommandLine line;
  std::string problem;
  if (!ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), line, problem)) {
    WriteStandardError("leaftrim: " + problem + "\nTry 'leaftrim --help'.\n");
    return UsageExitCode;
  }
  switch (line.Action) {
    case CommandAction::Help: WriteStandardOutput(UsageText()); return 0;
    case CommandAction::Version: WriteStandardOutput(VersionText()); return 0;
    case CommandAction::Layouts:
      for (const std::string& name : LayoutNames(LayoutFolder())) WriteStandardOutput(name + "\n");
      return 0;
    case CommandAction::Run: StopProgram(RunJobCommand(line));
    case CommandAction::Form: break;
  }

  // Longer names would be cut to another file's name.
  if (line.SettingsNamed && line.Settings.size() > MaxNameLength) {
    WriteStandardError("leaftrim: " + line.Settings + ": the name is longer than " + std::to_string(MaxNameLength) +
                       " characters\n");
    return RefusedExitCode;
  }
  auto program = std::make_unique<Program>();
  program->Format = line.Format;
  program->SettingsFile = line.SettingsNamed ? line.Settings : SettingsFileName;
  program->SettingsFolder = line.LayoutFolder;
  program->SettingOptions = line.SettingOptions;
  return RunOnTerminal(*program);
}
