// leaftrim-form-job [--terminal] SETTINGS_FILE: the form's job, for timing.
//
// Loads the settings as the form does, then runs the form's own job
// (RunJob: the input's tests and count, the output, the pages and the
// progress bar) on a console with no terminal behind it, or with --terminal
// on the program's real terminal backend, so the screen's share of a job can
// be measured. The output must not exist yet: the form would ask about it.
//
// Exit codes: 0 the job ran (a refused input shows its notice and ends
// here too; compare the pages); 1 --terminal finds no terminal; 64 wrong
// arguments; a run-time error stops with its own number, as the program does.
#include "form/form_job.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "console/console.h"
#include "console/headless.h"
#include "console/terminal.h"
#include "dialogs/dialogs.h"
#include "files/textfile.h"
#include "settings/job_settings.h"
#include "settings/settings_file.h"

int main(int argc, char** argv) {
  const bool terminal = argc == 3 && std::strcmp(argv[1], "--terminal") == 0;
  if (argc != 2 && !terminal) {
    std::fprintf(stderr, "usage: leaftrim-form-job [--terminal] SETTINGS_FILE\n");
    return 64;
  }
  IoState io;
  TextFile input, output;
  JobSettings s;
  SetDefaults(s);
  ReadSettingsFile(io, input, argv[argc - 1], s);

  HeadlessPlatform headless;
  Console con;
  if (terminal) {
    std::string error;
    if (!StartTerminal(con, error)) {
      std::fprintf(stderr, "leaftrim-form-job: %s\n", error.c_str());
      return 1;
    }
  } else {
    InitConsole(con, &headless);
    PushKey(headless, KeyEnter);  // read only if the output exists
  }
  Dialogs d;
  InitDialogs(d, con);
  RunJob(d, io, input, output, s, PageFormat{});
  if (terminal) StopTerminal();
  return 0;
}
