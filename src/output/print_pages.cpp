/*
 * Turns an output name such as PRN:QUEUE into a print job and reports how it ended. PrinterQueue
 * picks out the queue, ReadyToPrint fills job.Destination and checks the options, and PrintPages
 * then relies on that same job to stream the pages. Failures take one shape, a JobProblem wrapped
 * by NotSent, so that NotesOf can tell a sent job from an unsent one by Written.End alone.
 */
#include "output/print_pages.h"

#include <algorithm>
#include <cmath>

#include "files/textfile_errors.h"
#include "output/write_pages.h"
#include "paper/paper_sizes.h"
#include "process/run_time_errors.h"
#include "text/chars.h"

namespace {

constexpr std::string_view PrinterDevice = "PRN";

// A print fault as a problem: its line past the queue's name, which the
// print floor puts first where the fault is the queue's.
JobProblem ProblemOf(std::string_view queue, const PrintFault& fault) {
  // The prefix is compared in its Printable form, but the problem carries the raw name. For queue
  // Office, "Office: stopped" becomes the name Office with the reason "stopped"; a message without
  // that prefix is kept whole under an empty name.
  const std::string named = Printable(queue) + ": ";
  if (!queue.empty() && fault.Message.starts_with(named))
    return {std::string(queue), fault.Message.substr(named.size())};
  return {std::string(), fault.Message};
}

}  // namespace

std::optional<std::string> PrinterQueue(std::string_view output) {
  // Keeps output[i] in range below. "prn:Office" gives Office, "PRN" and "PRN:" both give the
  // empty name, and "PRNT" gives nothing.
  if (output.size() < PrinterDevice.size()) return std::nullopt;
  for (size_t i = 0; i < PrinterDevice.size(); ++i)
    if (UpperAscii(output[i]) != PrinterDevice[i]) return std::nullopt;
  const std::string_view rest = output.substr(PrinterDevice.size());
  if (rest.empty()) return std::string();
  if (rest[0] != ':') return std::nullopt;
  return std::string(rest.substr(1));
}

const OutputKind& PrintedKind(const PageFormat& format) {
  return OutputKindOf(format.Kind == PageKind::ByName ? PageKind::Pdf : format.Kind);
}

std::vector<PrintOption> JobOptions(const std::vector<PrintOption>& given, const PageFormat& format) {
  std::vector<PrintOption> options = given;
  bool hasMedia = false;
  for (const PrintOption& o : given) hasMedia = hasMedia || o.Name == "media";
  // Text pages are laid out for whatever paper the printer holds; a paper
  // other than A4 and Letter goes as the printer's own (no media named).
  if (!hasMedia && PrintedKind(format).OnPaper) {
    const PaperSize paper = PaperNamed(format.Paper).value_or(PaperA4);
    // Within a point: the paper library rounds its sizes.
    const auto is = [&](PaperSize p) {
      // Comparing the shorter side with Width and the longer with Height lets a landscape sheet
      // match too: 842 x 595 is still A4. The two papers differ by over 16 points in width, so at
      // most one matches.
      return std::abs(std::min(paper.Width, paper.Height) - p.Width) < 1 &&
             std::abs(std::max(paper.Width, paper.Height) - p.Height) < 1;
    };
    if (is(PaperLetter)) options.push_back({"media", std::string(MediaLetter), false});
    if (is(PaperA4)) options.push_back({"media", std::string(MediaA4), false});
  }
  return options;
}

std::optional<JobProblem> ReadyToPrint(PrintJob& job, std::string_view queue, const std::vector<PrintOption>& given,
                                       const PageFormat& format) {
  PrintFault f = FindDestination(job, queue);
  if (!f) f = CheckPrintOptions(job, JobOptions(given, format));
  if (!f) return std::nullopt;
  // The name as found comes first, since queue is empty when the default was asked for.
  return ProblemOf(job.Destination.Name.empty() ? queue : std::string_view(job.Destination.Name), f);
}

PrintEnd NotSent(JobProblem problem) {
  PrintEnd end;
  // Copied before the move below empties problem.
  end.Queue = problem.Name;
  end.Written.End = PagesEnd::NotMade;
  end.Written.Problems = {std::move(problem)};
  return end;
}

PrintEnd PrintPages(PrintJob& job, PagesJob& pages) {
  IoState& io = *pages.Input.Io;
  const OutputKind& kind = PrintedKind(pages.Format);
  const std::string queue = job.Destination.Name;
  const auto failed = [&queue](JobProblem problem) {
    PrintEnd end = NotSent(std::move(problem));
    // Replaces the name NotSent took from the problem, which may be an input file or empty.
    end.Queue = queue;
    return end;
  };
  if (const PrintFault f = StartPrintJob(job, pages.Title, kind.Printed)) {
    // The output is not open yet, so only the input needs closing.
    CloseFile(pages.Input);
    return failed(ProblemOf(queue, f));
  }
  OpenOnSink(io, pages.Output, queue, job);
  pages.OutputName = queue;
  PrintEnd end;
  end.Queue = queue;
  end.Written = WritePages(kind, pages);
  if (pages.Input.Mode != FileMode::Closed) CloseFile(pages.Input);
  // Only with the I/O tests off: the job is called off, its reason told.
  if (io.Pending != 0) {
    const IoFault fault = TakeIoFault(io);
    CancelPrintJob(job);
    return failed({fault.File.empty() ? std::string("standard input") : fault.File,
                   fault.Reason.empty() ? std::string(RunTimeErrorReason(fault.Code, fault.SysError)) : fault.Reason});
  }
  if (end.Written.End != PagesEnd::Whole) {
    CancelPrintJob(job);
    const std::string why = end.Written.Problems.empty() ? std::string() : end.Written.Problems.front().Reason + "; ";
    return failed({queue, why + job.Reason()});
  }
  // Whole pages are not yet an accepted job: finishing can still fail, so the job's number is
  // taken only afterwards.
  if (const PrintFault f = FinishPrintJob(job)) return failed(ProblemOf(queue, f));
  end.JobId = job.JobId;
  end.Held = job.Destination.State == PrinterState::Stopped;
  end.HeldWhy = job.Destination.StateMessage;
  return end;
}

std::vector<JobNote> NotesOf(const JobSettings& s, const PrintEnd& end) {
  if (end.Written.End != PagesEnd::Whole) return {};
  std::vector<JobNote> notes = NotesOf(s, end.Written);
  notes.push_back(PrintedNote{end.Queue, end.JobId, end.Written.Pages});
  if (end.Held) notes.push_back(HeldJobNote{end.Queue, end.HeldWhy});
  return notes;
}
