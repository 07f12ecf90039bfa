/*
 * Lists the print destinations as text, and sends one job's pages to a destination. The job is
 * first made ready from the queue, the print options and the format; a refusal ends there, before
 * PrintPages is reached. Otherwise a page job is filled in around the open input, with a progress
 * sink that draws or stays silent, and printed.
 */
#include "command/print_command.h"

#include <optional>

#include "command/progress_line.h"
#include "output/many_files.h"
#include "output/print_pages.h"
#include "output/write_pages.h"
#include "print/print_destinations.h"
#include "process/run_time_errors.h"
#include "process/standard_streams.h"

std::optional<JobProblem> ListPrinters(std::string& text) {
  const PrintDestinations found = ListDestinations();
  if (found.Fault) return JobProblem{std::string(), found.Fault.Message};
  // Cleared only once the list is had: on a fault text keeps what it held.
  text.clear();
  for (const PrintDestination& d : found.List)
    text += Printable(d.Name) + (d.Default ? " *" : "") + " " + std::string(PrinterStateWords(d.State)) +
            (d.Accepting ? "" : " rejecting") + "\n";
  return std::nullopt;
}

PrintEnd PrintJobCommand(const CommandLine& line, const std::string& queue, const JobSettings& s, TextFile& input,
                         const std::string& in, const std::string& inShown, std::vector<JobInput> inputs) {
  PrintJob job;
  if (std::optional<JobProblem> problem = ReadyToPrint(job, queue, line.PrintWith, line.Format)) {
    // The input came open, so a refusal has to close it here.
    CloseFile(input);
    return NotSent(std::move(*problem));
  }
  const bool showLine = !line.Quiet && StandardErrorIsTerminal();
  ProgressLine progressLine;
  QuietProgress quiet;
  ProgressSink& progress = showLine ? static_cast<ProgressSink&>(progressLine) : quiet;
  TextFile output;
  PagesJob pages{.Settings = s,
                 .Format = line.Format,
                 .Input = input,
                 .InputName = in,
                 .Title = inputs.size() > 1 ? FilesTitle(inputs) : inShown,
                 .Output = output,
                 .OutputName = {},
                 .Progress = progress,
                 .StdinName = line.StdinName};
  // Moved only after the title above was made from inputs.
  if (inputs.size() > 1) pages.Inputs = std::move(inputs);
  PrepareJob(pages, PrintedKind(line.Format), showLine);
  return PrintPages(job, pages);
}
