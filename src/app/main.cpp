// LEAFTRIM: the settings screen, its questions and the page-formatting job,
// on the terminal; or, with --run, the saved job without the screen.
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "command/command_line.h"
#include "command/named_layouts.h"
#include "command/option_lines.h"
#include "command/run_job_command.h"
#include "console/terminal.h"
#include "form/program.h"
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

// --layouts: the names one a line, escaped as every message escapes a name
// (one that holds a line end is still one line). A folder that is not there
// holds none; one that cannot be listed is refused with the system's reason.
int ListLayouts() {
  const std::string folder = LayoutFolder();
  std::vector<std::string> names;
  if (const int err = LayoutNames(folder, names); err != 0 && err != ENOENT) {
    WriteStandardError("leaftrim: " + Printable(folder) + ": " + std::strerror(err) + "\n");
    return RefusedExitCode;
  }
  std::string text;
  for (const std::string& name : names) text += Printable(name) + "\n";
  return WriteText(text);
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
    case CommandAction::Layouts: return ListLayouts();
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
  program->OptionLines = line.KeptOptions;
  program->TakeOptionLines = TakeFormOptionLines;
  return RunOnTerminal(*program);
}
