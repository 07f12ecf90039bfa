// leaftrim-job SETTINGS_FILE: runs one formatting job without a screen.
//
// Reads the 18 settings from SETTINGS_FILE (the format of the program's own
// settings file), counts InputFile's lines and composes it into OutputFile
// (created anew; an empty name writes to standard output), both relative to
// the current directory. The progress bar is drawn on a console with no
// terminal behind it.
//
// Exit codes: 0 done; 1 the input is missing or refused by the first-line
// test (a message on standard error); 64 wrong arguments; a run-time error
// stops with its own number, as the program does.
#include <cstdio>

#include "console/console.h"
#include "console/headless.h"
#include "console/textfile.h"
#include "format/composer.h"
#include "format/job_settings.h"
#include "format/job_start.h"
#include "format/settings_file.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: leaftrim-job SETTINGS_FILE\n");
    return 64;  // EX_USAGE: apart from the run-time error numbers
  }
  IoState io;
  JobSettings s;
  SetDefaults(s);
  TextFile in, out;

  BindFile(io, in, argv[1]);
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
  InitConsole(con, &platform);
  ComposePages(con, s, in, out, total);
  return 0;
}
