#include "output/document_job.h"

#include <algorithm>
#include <cerrno>

#include "files/textfile_kept.h"
#include "format/job_survey.h"
#include "paper/paper_job.h"
#include "process/job_clock.h"
#include "process/program_stop.h"
#include "process/run_time_errors.h"
#include "process/version.h"

PaperSize PaperOf(const PageFormat& format) {
  switch (format.Paper) {
    case PaperChoice::A4: return PaperA4;
    case PaperChoice::Letter: return PaperLetter;
    case PaperChoice::System: break;
  }
  return SystemPaper();
}

std::string_view PaperName(const PaperSize& paper) { return paper.Width == PaperLetter.Width ? "Letter" : "A4"; }

std::string NotWholeNote(std::string_view name, ReplacementWay way, bool untouched) {
  std::string_view what;
  switch (way) {
    case ReplacementWay::AsideOfFile: what = "left as it was"; break;
    case ReplacementWay::AsideOfNothing: what = "not written"; break;
    case ReplacementWay::InPlace: what = untouched ? "left as it was" : "written in place"; break;
    case ReplacementWay::Through:
    case ReplacementWay::None: return std::string();
  }
  return "leaftrim: " + Printable(name) + ": " + std::string(what) + ", the document is not whole\n";
}

DocumentJobEnd WriteDocumentJob(const JobSettings& s, const PageFormat& format, PageKind kind, const std::string& title,
                                TextFile& in, TextFile& out, const std::string& outName, uint32_t total,
                                ProgressSink& progress, const FieldFacts& facts) {
  IoState& io = *out.Io;
  const bool onlyNew = out.Replacing.OnlyNew;
  const std::string note = NotWholeNote(outName, WayOf(out));
  SetStopNote(note);
  DocumentSetup setup;
  setup.Kind = kind == PageKind::PostScript ? DocumentKind::PostScript : DocumentKind::Pdf;
  setup.Paper = PaperOf(format);
  // The grid is the largest page's: the job is surveyed first, standard
  // input or a pipe kept for the second read.
  KeepForSecondRead(in);
  const PageFormat pages = DocumentPageFormat(format);
  const JobSurvey survey = SurveyJob(*in.Io, s, pages, in, facts);
  setup.Rows = std::max<uint16_t>(survey.LongestPage, 1);
  setup.GoesOnColumn = GoesOnColumn(pages, facts);
  setup.Columns = PaperColumns(s, survey.WidestLine, setup.GoesOnColumn);
  setup.Title = title;
  setup.Creator = "leaftrim " + std::string(ProgramVersion);
  const SourceDate date = SourceDateOfEnvironment();
  setup.Date = date.Set ? date.Seconds : -1;

  PaperReport report;
  IoFault fault;
  std::string left = note;
  if (WritePaperPages(s, pages, setup, in, out, total, progress, report, facts)) {
    IoChecksOff quiet(io);
    CommitReplacement(out);
    fault = TakeIoFault(io);
    if (fault.Code == 0) {
      SetStopNote("");
      return {true, false, PaperReportLines(report), report.Losses};
    }
    if (onlyNew && fault.SysError == EEXIST) {
      SetStopNote("");
      return {false, true, std::string()};
    }
  } else {
    // A write that failed aside waits here: the document is dropped first,
    // and a file in place that nothing reached yet stays as it was.
    fault = TakeIoFault(io);
    left = NotWholeNote(outName, WayOf(out), out.Replacing.Untouched);
    SetStopNote(left);
    DropReplacement(out);
  }
  if (fault.Code != 0) RunTimeErrorOf(fault);
  SetStopNote("");
  return {false, false,
          "leaftrim: " + Printable(outName.empty() ? std::string("standard output") : outName) + ": " + report.Error +
              "\n" + left};
}
