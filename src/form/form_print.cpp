#include "form/form_print.h"

#include "dialogs/notice_box.h"
#include "form/progress_bar.h"
#include "format/job_survey.h"
#include "output/print_pages.h"
#include "paper/paper_job.h"
#include "process/run_time_errors.h"

std::string PrintNotice(std::string_view output, std::string_view queue, std::string_view line) {
  const std::string named = Printable(queue) + ": ";
  if (!queue.empty() && line.starts_with(named)) line.remove_prefix(named.size());
  return RefusalNotice(output, line);
}

FormPrinted PrintFormJob(Dialogs& d, IoState& io, TextFile& input, const JobSettings& s, const PageFormat& format,
                         const std::string& queue, uint32_t count, const std::vector<PrintOption>& printWith) {
  FormPrinted printed;
  PrintJob job;
  if (const PrintFault f = ReadyToPrint(job, queue, printWith, format)) {
    CloseFile(input);
    printed.Notices = {
        PrintNotice(s.OutputFile, job.Destination.Name.empty() ? queue : job.Destination.Name, f.Message)};
    return printed;
  }
  const FieldFacts facts = PrepareJobFields(io, s, format, input, s.InputFile);
  PrintEnd end;
  {
    // A failure is the user's to mend, as a failed output open is.
    IoChecksOff quiet(io);
    ProgressBar bar(*d.Con);
    end = PrintPages(job, s, format, s.InputFile, input, count, bar, facts);
  }
  const std::string& name = job.Destination.Name;
  if (!end.Sent) {
    printed.Notices = {PrintNotice(s.OutputFile, name, end.Failure)};
    return printed;
  }
  printed.Sent = true;
  printed.Losses = end.Losses;
  printed.Composed = PrintedKind(format) == PageKind::Text ? format : DocumentPageFormat;
  std::string_view report = end.Report;
  for (size_t cut; (cut = report.find('\n')) != std::string_view::npos; report.remove_prefix(cut + 1))
    printed.Notices.emplace_back(report.substr(0, cut));
  printed.Notices.push_back("SENT TO " + Printable(name) + " AS JOB " + std::to_string(job.JobId));
  if (job.Destination.State == PrinterState::Stopped)
    printed.Notices.push_back(RefusalNotice(Printable(name), "stopped, the job waits until it is started"));
  return printed;
}
