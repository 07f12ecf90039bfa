// leaftrim-paper-floor SETTINGS_FILE OUTPUT LEVEL: the document job's pages
// alone, for what the PDF writer costs (bench/paper.sh).
//
// Surveys the job of the settings file and writes its pages as a PDF to
// OUTPUT (a new file, written in place) as the program's document job
// does, with the streams deflated at LEVEL (0 leaves them as they are), so
// that the same pages can be timed with and without their deflate.
//
// Exit codes: 0 the document is whole; 1 it is not (why on standard
// error); 64 wrong arguments; a run-time error stops with its own number.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "command/progress_line.h"
#include "files/textfile.h"
#include "files/textfile_kept.h"
#include "format/job_survey.h"
#include "paper/paper_job.h"
#include "settings/job_settings.h"
#include "settings/settings_file.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: leaftrim-paper-floor SETTINGS_FILE OUTPUT LEVEL\n");
    return 64;
  }
  IoState io;
  TextFile settings, in, out;
  JobSettings s;
  SetDefaults(s);
  ReadSettingsFile(io, settings, argv[1], s);
  BindFile(io, in, s.InputFile);
  OpenRead(in);
  KeepForSecondRead(in);
  const JobSurvey survey = SurveyJob(io, s, DocumentPageFormat(PageFormat{}), in);
  DocumentSetup setup;
  setup.Rows = std::max<uint16_t>(survey.LongestPage, 1);
  setup.Columns = PaperColumns(s, survey.WidestLine);
  setup.Title = s.InputFile;
  setup.Creator = "leaftrim-paper-floor";
  setup.Date = 0;
  setup.Deflate = std::atoi(argv[3]);
  BindFile(io, out, argv[2]);
  OpenCreate(out);
  QuietProgress quiet;
  PaperReport report;
  const bool whole = WritePaperPages(s, DocumentPageFormat(PageFormat{}), setup, in, out, 0, quiet, report);
  CloseFile(out);
  if (!whole) std::fprintf(stderr, "leaftrim-paper-floor: %s\n", report.Error.c_str());
  return whole ? 0 : 1;
}
