// leaftrim-job [--terminal] SETTINGS_FILE: runs one formatting job.
//
// Reads the 18 settings from SETTINGS_FILE (the format of the program's own
// settings file), counts InputFile's lines and composes it into OutputFile
// (created anew; an empty name writes to standard output), both relative to
// the current directory. The progress bar is drawn on a console with no
// terminal behind it, or with --terminal on the program's own terminal
// backend, so the two can be timed against each other.
//
// Exit codes: 0 done; 1 the input is missing or refused by the first-line
// test, or --terminal finds no terminal (a message on standard error); 64
// wrong arguments; a run-time error stops with its own number, as the program
// does.
#include <cstdio>
#include <cstring>
#include <string>

#include "console/console.h"
#include "console/headless.h"
#include "console/terminal.h"
#include "files/textfile.h"
#include "format/composer.h"
#include "format/job_settings.h"
#include "format/job_start.h"
#include "format/progress_bar.h"
#include "format/settings_record.h"

int main(int argc, char** argv) {
  const bool terminal = argc == 3 && std::strcmp(argv[1], "--terminal") == 0;
  if (argc != 2 && !terminal) {
    std::fprintf(stderr, "usage: leaftrim-job [--terminal] SETTINGS_FILE\n");
    return 64;  // EX_USAGE: apart from the run-time error numbers
  }
  IoState io;
  JobSettings s;
  SetDefaults(s);
  TextFile in, out;

  BindFile(io, in, argv[argc - 1]);
  OpenRead(in);
  ReadSettingsRecord(in, s);
  CloseFile(in);

  const uint32_t total = FileExists(s.InputFile) ? CountInputLines(io, s.InputFile) : 0;
  if (total == 0) {
    std::fprintf(stderr, "%s NOT FOUND!\n", s.InputFile.c_str());
    return 1;
  }
  BindFile(io, in, s.InputFile);
  OpenRead(in);
  BindFile(io, out, s.OutputFile);
  OpenCreate(out);

  HeadlessPlatform platform;
  Console con;
  if (terminal) {
    std::string error;
    if (!StartTerminal(con, error)) {
      std::fprintf(stderr, "leaftrim-job: %s\n", error.c_str());
      return 1;
    }
  } else {
    InitConsole(con, &platform);
  }
  ProgressBar bar(con);
  ComposePages(s, in, out, total, bar);
  if (terminal) StopTerminal();
  return 0;
}
