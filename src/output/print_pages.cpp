#include "output/print_pages.h"

#include "files/textfile_errors.h"
#include "output/document_job.h"
#include "paper/paper_job.h"
#include "process/run_time_errors.h"
#include "text/chars.h"

namespace {

constexpr std::string_view PrinterDevice = "PRN";

// Counts the pages as the composer ends them.
struct PageCount final : PageWatch {
  uint64_t Pages = 0;
  bool PageEnded(uint32_t, uint16_t, uint16_t) override {
    ++Pages;
    return true;
  }
};

PrintFormat FormatOf(PageKind kind) {
  switch (kind) {
    case PageKind::Text: return PrintFormat::Raw;
    case PageKind::PostScript: return PrintFormat::PostScript;
    case PageKind::Pdf:
    case PageKind::ByName: break;
  }
  return PrintFormat::Pdf;
}

// The pending error of the input or of the sending, as one line.
std::string FaultLine(const IoFault& fault) {
  const std::string file = fault.File.empty() ? std::string("standard input") : Printable(fault.File);
  return file + ": " +
         (fault.Reason.empty() ? std::string(RunTimeErrorReason(fault.Code, fault.SysError)) : fault.Reason);
}

}  // namespace

std::optional<std::string> PrinterQueue(std::string_view output) {
  if (output.size() < PrinterDevice.size()) return std::nullopt;
  for (size_t i = 0; i < PrinterDevice.size(); ++i)
    if (UpperAscii(output[i]) != PrinterDevice[i]) return std::nullopt;
  const std::string_view rest = output.substr(PrinterDevice.size());
  if (rest.empty()) return std::string();
  if (rest[0] != ':') return std::nullopt;
  return std::string(rest.substr(1));
}

PageKind PrintedKind(const PageFormat& format) { return format.Kind == PageKind::ByName ? PageKind::Pdf : format.Kind; }

std::vector<PrintOption> JobOptions(const std::vector<PrintOption>& given, const PageFormat& format) {
  std::vector<PrintOption> options = given;
  bool hasMedia = false;
  for (const PrintOption& o : given) hasMedia = hasMedia || o.Name == "media";
  // Text pages are laid out for whatever paper the printer holds.
  if (!hasMedia && PrintedKind(format) != PageKind::Text) {
    const bool letter = PaperOf(format).Width == PaperLetter.Width;
    options.push_back({"media", std::string(letter ? MediaLetter : MediaA4), false});
  }
  return options;
}

PrintFault ReadyToPrint(PrintJob& job, std::string_view queue, const std::vector<PrintOption>& given,
                        const PageFormat& format) {
  if (PrintFault f = FindDestination(job, queue)) return f;
  return CheckPrintOptions(job, JobOptions(given, format));
}

PrintEnd PrintPages(PrintJob& job, const JobSettings& s, const PageFormat& format, const std::string& title,
                    TextFile& in, uint32_t total, ProgressSink& progress, const FieldFacts& facts) {
  IoState& io = *in.Io;
  PrintEnd end;
  const PageKind kind = PrintedKind(format);
  if (const PrintFault f = StartPrintJob(job, title, FormatOf(kind))) {
    CloseFile(in);
    end.Failure = f.Message;
    return end;
  }
  TextFile out;
  OpenOnSink(io, out, job.Destination.Name, job);
  if (kind == PageKind::Text) {
    PageCount count;
    end.Losses = ComposeWatchedPages(s, format, in, out, total, progress, count, facts);
    end.Pages = count.Pages;
  } else {
    const DocumentSetup setup = SetUpDocument(s, format, kind, title, in, facts);
    PaperReport report;
    const bool whole = WritePaperPages(s, setup, in, out, total, progress, report, facts);
    if (out.Mode != FileMode::Closed) CloseFile(out);
    if (!whole && io.Pending == 0) {
      CancelPrintJob(job);
      end.Failure = Printable(job.Destination.Name) + ": " + report.Error + "; " + job.Reason();
      return end;
    }
    end.Pages = report.Pages;
    end.Losses = report.Losses;
    end.Report = PaperReportLines(report);
  }
  if (in.Mode != FileMode::Closed) CloseFile(in);
  // Only with the I/O tests off: the job is called off, its reason told.
  if (io.Pending != 0) {
    const IoFault fault = TakeIoFault(io);
    CancelPrintJob(job);
    end.Failure = FaultLine(fault);
    return end;
  }
  if (const PrintFault f = FinishPrintJob(job)) {
    end.Failure = f.Message;
    return end;
  }
  end.Sent = true;
  return end;
}
