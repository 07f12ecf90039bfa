/*
 * Writes a job's pages as a PDF or PostScript document in two passes over the input: a survey
 * finds the longest page and widest line, then WritePaperPages writes on the grid they set. While
 * it writes, the output is registered for removal should the program stop; after a failure it is
 * removed here.
 */
#include "app/document_job.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "app/version.h"
#include "files/textfile_kept.h"
#include "format/job_survey.h"
#include "paper/paper_job.h"
#include "process/job_clock.h"
#include "process/program_stop.h"

PaperSize PaperOf(const PageFormat& format) {
  switch (format.Paper) {
    case PaperChoice::A4: return PaperA4;
    case PaperChoice::Letter: return PaperLetter;
    case PaperChoice::System: break;
  }
  // PaperChoice::System comes here, as the format names no paper.
  return SystemPaper();
}

std::string_view PaperName(const PaperSize& paper) { return paper.Width == PaperLetter.Width ? "Letter" : "A4"; }

std::string RemovedNote(std::string_view name) {
  return "leaftrim: " + std::string(name) + ": removed, the document is not whole\n";
}

DocumentJobEnd WriteDocumentJob(const JobSettings& s, const PageFormat& format, PageKind kind, const std::string& title,
                                TextFile& in, TextFile& out, const std::string& outName, uint32_t total,
                                ProgressSink& progress, const FieldFacts& facts) {
  DocumentSetup setup;
  setup.Kind = kind == PageKind::PostScript ? DocumentKind::PostScript : DocumentKind::Pdf;
  setup.Paper = PaperOf(format);
  // The grid is the largest page's: the job is surveyed first, standard
  // input or a pipe kept for the second read.
  KeepForSecondRead(in);
  const JobSurvey survey = SurveyJob(*in.Io, s, DocumentPageFormat, in, facts);
  // A survey that finds no lines still gives a grid of one row.
  setup.Rows = std::max<uint16_t>(survey.LongestPage, 1);
  setup.Columns = PaperColumns(s, survey.WidestLine);
  setup.Title = title;
  setup.Creator = "leaftrim " + std::string(ProgramVersion);
  const SourceDate date = SourceDateOfEnvironment();
  // Zero is a valid time, so -1 stands for no date.
  setup.Date = date.Set ? date.Seconds : -1;

  // Only a file of its own is removed: never a device or a pipe the output
  // was sent to (/dev/stdout, a FIFO).
  const std::string removable = OnRegularFile(out) ? outName : std::string();
  const std::string note = RemovedNote(outName);
  SetRemovedAtStop(removable, note);
  PaperReport report;
  const bool ok = WritePaperPages(s, setup, in, out, total, progress, report, facts);
  // Cleared as soon as writing ends, so that a later stop does not remove a finished document.
  SetRemovedAtStop("", "");
  if (!ok) {
    // The note is added only if the removal succeeded.
    const bool removed = !removable.empty() && std::remove(removable.c_str()) == 0;
    return {false, "leaftrim: " + (outName.empty() ? std::string("standard output") : outName) + ": " + report.Error +
                       "\n" + (removed ? note : std::string())};
  }
  return {true, PaperReportLines(report), report.Losses};
}
