#include "command/print_command.h"

#include "command/job_notes.h"
#include "command/progress_line.h"
#include "format/job_start.h"
#include "format/job_survey.h"
#include "output/print_pages.h"
#include "paper/paper_job.h"
#include "print/print_destinations.h"
#include "process/run_time_errors.h"
#include "process/standard_streams.h"

namespace {

int Refused(const std::string& line) {
  WriteStandardError("leaftrim: " + line + "\n");
  return RefusedExitCode;
}

std::string PagesWords(uint64_t pages) { return pages == 1 ? "1 page" : std::to_string(pages) + " pages"; }

}  // namespace

int ListPrinters(std::string& text) {
  const PrintDestinations found = ListDestinations();
  if (found.Fault) return Refused(found.Fault.Message);
  text.clear();
  for (const PrintDestination& d : found.List)
    text += Printable(d.Name) + (d.Default ? " *" : "") + " " + std::string(PrinterStateWords(d.State)) +
            (d.Accepting ? "" : " rejecting") + "\n";
  return 0;
}

int PrintJobCommand(const CommandLine& line, const std::string& queue, const JobSettings& s, TextFile& input,
                    const std::string& in, const std::string& inShown) {
  IoState& io = *input.Io;
  PrintJob job;
  if (const PrintFault f = ReadyToPrint(job, queue, line.PrintWith, line.Format)) {
    CloseFile(input);
    return Refused(f.Message);
  }
  const bool showLine = !line.Quiet && StandardErrorIsTerminal();
  const uint32_t total = showLine && !in.empty() && OnRegularFile(input) ? CountLines(io, in) : 0;
  const FieldFacts facts = PrepareJobFields(io, s, line.Format, input, in);
  ProgressLine progressLine;
  QuietProgress quiet;
  ProgressSink& progress = showLine ? static_cast<ProgressSink&>(progressLine) : quiet;
  const PrintEnd end = PrintPages(job, s, line.Format, inShown, input, total, progress, facts);
  if (!end.Sent) return Refused(end.Failure);
  const PageFormat composed = PrintedKind(line.Format) == PageKind::Text ? line.Format : DocumentPageFormat;
  std::string said = JobNotes(s, composed, end.Losses) + end.Report;
  if (!line.Quiet)
    said += "leaftrim: " + Printable(job.Destination.Name) + ": job " + std::to_string(job.JobId) + ", " +
            PagesWords(end.Pages) + "\n";
  // A stopped destination holds its jobs until it is started again.
  if (job.Destination.State == PrinterState::Stopped)
    said += "leaftrim: " + Printable(job.Destination.Name) + ": stopped" +
            (job.Destination.StateMessage.empty() ? "" : " (" + Printable(job.Destination.StateMessage) + ")") +
            "; the job waits until it is started\n";
  WriteStandardError(said);
  return 0;
}
