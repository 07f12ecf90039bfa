/*
 * Fills in the job that lays out the form's pages and, for a printer, runs it. The print job is
 * checked first; the progress bar and the pages job are made after that, so a refusal leaves the
 * screen without a bar.
 */
#include "form/form_print.h"

#include <optional>

#include "form/progress_bar.h"
#include "output/many_files.h"
#include "output/write_pages.h"

PagesJob FormPagesJob(const JobSettings& s, const PageFormat& format, TextFile& input, TextFile& output,
                      const std::string& outputName, ProgressSink& progress, std::vector<JobInput> inputs) {
  const bool many = !inputs.empty();
  // Members are initialised in the order written, so InputName and Title are read from inputs
  // before the last one moves it away.
  return {.Settings = s,
          .Format = format,
          .Input = input,
          .InputName = many ? inputs.front().Name : s.InputFile,
          .Title = many ? FilesTitle(inputs) : s.InputFile,
          .Output = output,
          .OutputName = outputName,
          .Progress = progress,
          .Inputs = std::move(inputs)};
}

PrintEnd PrintFormJob(Dialogs& d, IoState& io, TextFile& input, const JobSettings& s, const PageFormat& format,
                      const std::string& queue, uint32_t count, const std::vector<PrintOption>& printWith,
                      std::vector<JobInput> inputs) {
  PrintJob job;
  if (std::optional<JobProblem> problem = ReadyToPrint(job, queue, printWith, format)) {
    // PrintPages is not reached on this path, so the input is closed here.
    CloseFile(input);
    return NotSent(std::move(*problem));
  }
  ProgressBar bar(*d.Con);
  TextFile output;
  PagesJob pages = FormPagesJob(s, format, input, output, std::string(), bar, std::move(inputs));
  PrepareJob(pages, PrintedKind(format), false);
  pages.Lines = count;
  // A failure is the user's to mend, as a failed output open is.
  IoChecksOff quiet(io);
  return PrintPages(job, pages);
}
