// LEAFTRIM: the settings screen, its questions and the page-formatting job,
// on the terminal; or, with --run, the saved job without the screen.
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "app/named_layouts.h"
#include "app/program.h"
#include "app/run_job_command.h"
#include "console/terminal.h"
#include "process/program_stop.h"
#include "process/run_time_errors.h"
#include "process/standard_streams.h"

namespace {

// The help or the version on standard output: 1, with the reason on
// standard error, where it cannot be written (a full device).
int WriteText(std::string_view text) {
  const int err = WriteAll(StandardOutputFd(), text.data(), text.size());
  if (err == 0) return 0;
  WriteStandardError("leaftrim: standard output: " + std::string(std::strerror(err)) + "\n");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  GuardStandardStreams();
  CommandLine line;
  std::string problem;
  if (!ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), line, problem)) {
    WriteStandardError("leaftrim: " + Printable(problem) + "\nTry 'leaftrim --help'.\n");
    return UsageExitCode;
  }
  switch (line.Action) {
    case CommandAction::Help: return WriteText(UsageText());
    case CommandAction::Version: return WriteText(VersionText());
    case CommandAction::Layouts:
      for (const std::string& name : LayoutNames(LayoutFolder())) WriteStandardOutput(name + "\n");
      return 0;
    case CommandAction::Run: StopProgram(RunJobCommand(line));
    case CommandAction::Form: break;
  }

  if (SourceDateRefused()) return RefusedExitCode;
  // The system opens no longer name.
  if (line.SettingsNamed && line.Settings.size() > MaxNameLength) {
    WriteStandardError("leaftrim: " + Printable(line.Settings) + ": the name is longer than " +
                       std::to_string(MaxNameLength) + " characters\n");
    return RefusedExitCode;
  }
  auto program = std::make_unique<Program>();
  program->Format = line.Format;
  program->SettingsFile = line.SettingsNamed ? line.Settings : SettingsFileName;
  program->SettingsFolder = line.LayoutFolder;
  program->SettingOptions = line.SettingOptions;
  return RunOnTerminal(*program);
}
