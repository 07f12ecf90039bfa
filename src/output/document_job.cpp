#include "output/document_job.h"

#include <algorithm>
#include <cerrno>

#include "files/textfile_kept.h"
#include "format/job_survey.h"
#include "output/many_files.h"
#include "output/output_kinds.h"
#include "output/write_pages.h"
#include "paper/paper_job.h"
#include "process/job_clock.h"
#include "process/program_stop.h"
#include "process/run_time_errors.h"
#include "process/standard_streams.h"
#include "process/version.h"

std::string NotWholeReason(ReplacementWay way, bool untouched) {
  std::string_view what;
  switch (way) {
    case ReplacementWay::AsideOfFile: what = "left as it was"; break;
    case ReplacementWay::AsideOfNothing: what = "not written"; break;
    case ReplacementWay::InPlace: what = untouched ? "left as it was" : "written in place"; break;
    case ReplacementWay::Through:
    case ReplacementWay::None: return std::string();
  }
  return std::string(what) + ", the document is not whole";
}

namespace {

// The stop's line for reason, none where it is empty.
std::string StopLine(const std::string& name, const std::string& reason) {
  return reason.empty() ? std::string() : MessageLine(name, reason);
}

// The inputs still open, closed unread.
void CloseInputs(PagesJob& job) {
  for (size_t i = 0; i < job.Inputs.size(); ++i)
    if (TextFile* f = i == 0 ? &job.Input : job.Inputs[i].Open; f != nullptr && f->Mode != FileMode::Closed)
      CloseFile(*f);
}

// The pages of every input in pages (a DocumentPageFormat), a bookmark at
// each one's first page and a wrapped line's mark after its own numbers, as
// WritePaperPages draws those of one; the losses into written.
bool WritePaperFiles(PagesJob& job, const PageFormat& pages, const DocumentSetup& setup, const JobSurvey& survey,
                     PagesWritten& written, PaperReport& report) {
  PaperPages paper(job.Output);
  if (!paper.Open(setup, job.Settings, job.Format.Sheet.Pages)) {
    CloseInputs(job);
    return paper.Close(report);
  }
  ComposeFiles(job, pages, paper, written, &survey, [&](size_t file, uint64_t, const FieldFacts& facts) {
    paper.Bookmark(ShownName(job.Inputs[file]));
    paper.GoesOnAt(GoesOnColumn(pages, facts));
  });
  return paper.Close(report);
}

}  // namespace

PagesWritten WriteDocumentJob(DocumentKind kind, PagesJob& job) {
  const JobSettings& s = job.Settings;
  TextFile& in = job.Input;
  TextFile& out = job.Output;
  IoState& io = *out.Io;
  const bool onlyNew = out.Replacing.OnlyNew;
  std::string left = NotWholeReason(WayOf(out));
  StopNote stop(StopLine(job.OutputName, left));
  DocumentSetup setup;
  setup.Kind = kind;
  // The grid is the largest page's: the job is surveyed first, standard
  // input or a pipe kept for the second read; the survey's last page is
  // the number {pages} is.
  const bool many = job.Inputs.size() > 1;
  KeepForSecondRead(in);
  const PageFormat pages = DocumentPageFormat(job.Format);
  const JobSurvey survey = many ? SurveyFiles(job, pages) : SurveyJob(*in.Io, s, pages, in, job.Facts);
  if (LayoutHasPageCount(s)) job.Facts.LastPage = survey.LastPage;
  // The grid holds the mark of the file with the widest numbers.
  FieldFacts widest = job.Facts;
  if (many) widest.LastLine = survey.MostLines;
  setup.GoesOnColumn = GoesOnColumn(pages, widest);
  std::string problem;
  const bool known = SheetSetup(s, job.Format, survey, setup, problem);
  setup.Title = job.Title;
  setup.Creator = std::string(ProgramName) + " " + std::string(ProgramVersion);
  const SourceDate date = SourceDateOfEnvironment();
  setup.Date = date.Set ? date.Seconds : -1;

  PagesWritten written;
  written.Composed = pages;
  PaperReport report;
  IoFault fault;
  if (!known) {
    CloseInputs(job);
    report.Error = problem;
  }
  // A sink (a print job) is no replacement: it is closed, and an error of
  // its own stops the program or, with the I/O tests off, is left pending
  // for the one who opened it.
  const bool replacing = out.Replacing.Open;
  if (known && (many ? WritePaperFiles(job, pages, setup, survey, written, report)
                     : WritePaperPages(s, pages, setup, in, out, job.Lines, job.Progress, report, job.Facts,
                                       job.Format.Sheet.Pages))) {
    if (replacing) {
      IoChecksOff quiet(io);
      CommitReplacement(out);
      fault = TakeIoFault(io);
    } else {
      CloseFile(out);
    }
    if (fault.Code == 0) {
      written.Pages = report.Pages;
      if (!many) written.Losses = report.Losses;
      written.MissingGlyphs = report.MissingGlyphs;
      written.EdgeCuts = report.CutLines;
      return written;
    }
    if (onlyNew && fault.SysError == EEXIST) {
      written.End = PagesEnd::NameTaken;
      return written;
    }
  } else {
    // A write that failed aside waits here: the document is dropped first,
    // and a file in place that nothing reached yet stays as it was.
    if (replacing) fault = TakeIoFault(io);
    left = NotWholeReason(WayOf(out), out.Replacing.Untouched);
    stop.Say(StopLine(job.OutputName, left));
    DropReplacement(out);
  }
  if (fault.Code != 0) RunTimeErrorOf(fault);
  written.End = PagesEnd::NotMade;
  written.Problems.push_back({OutputShown(job.OutputName), report.Error});
  if (!left.empty()) written.Problems.push_back({job.OutputName, left});
  return written;
}

PagesWritten WritePdfPages(PagesJob& job) { return WriteDocumentJob(DocumentKind::Pdf, job); }

PagesWritten WritePostScriptPages(PagesJob& job) { return WriteDocumentJob(DocumentKind::PostScript, job); }
