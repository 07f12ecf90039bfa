#include "form/form_print.h"

#include <optional>

#include "form/progress_bar.h"
#include "output/write_pages.h"

PrintEnd PrintFormJob(Dialogs& d, IoState& io, TextFile& input, const JobSettings& s, const PageFormat& format,
                      const std::string& queue, uint32_t count, const std::vector<PrintOption>& printWith) {
  PrintJob job;
  if (std::optional<JobProblem> problem = ReadyToPrint(job, queue, printWith, format)) {
    CloseFile(input);
    return NotSent(std::move(*problem));
  }
  ProgressBar bar(*d.Con);
  TextFile output;
  PagesJob pages{.Settings = s,
                 .Format = format,
                 .Input = input,
                 .InputName = s.InputFile,
                 .Title = s.InputFile,
                 .Output = output,
                 .OutputName = {},
                 .Progress = bar};
  PrepareJob(pages, PrintedKind(format), false);
  pages.Lines = count;
  // A failure is the user's to mend, as a failed output open is.
  IoChecksOff quiet(io);
  return PrintPages(job, pages);
}
