// The job's pages sent to a printer rather than written to a file, for the
// form and for --run alike: which output names print, what goes with the
// job, and the pages of its kind written by WritePages (output/write_pages.h)
// into the print job, which streams them to the server as they are made,
// then finishes or cancels it. Printing is where the bytes go, not a kind of
// pages of its own; what came of it is values each front end words its way.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "format/page_format.h"
#include "output/job_notes.h"
#include "output/output_kinds.h"
#include "output/pages_job.h"
#include "print/print_job.h"
#include "settings/job_settings.h"

// The output name that prints: "PRN" (the old name of the printer device)
// for the default destination, "PRN:QUEUE" for QUEUE, in any case. The
// queue ("" for the default), or nothing for any other name.
std::optional<std::string> PrinterQueue(std::string_view output);

// What a printed job's pages are: the kind format names, a PDF where it
// names none (an output name has no ending to go by).
const OutputKind& PrintedKind(const PageFormat& format);

// What goes with the job: given (--copies, --sides, --print-option, in
// that order) and, unless given names one, the paper of pages on paper as
// its media where the destination takes it.
std::vector<PrintOption> JobOptions(const std::vector<PrintOption>& given, const PageFormat& format);

// Finds queue ("" for the default) and checks the job's options against
// it: the problem, with nothing sent, or none. Its Name is the queue (as
// found, or as given), or empty where it names none (the server).
std::optional<JobProblem> ReadyToPrint(PrintJob& job, std::string_view queue, const std::vector<PrintOption>& given,
                                       const PageFormat& format);

// What a printed job came to: Written as any output's pages, Whole only
// where the server accepted the whole job (else NotMade, with one problem
// named as ReadyToPrint names them, or the input's name for its error);
// the job on the server.
struct PrintEnd {
  PagesWritten Written;
  std::string Queue;  // the destination as found
  int JobId = 0;      // once Whole
  bool Held = false;  // the destination is stopped: the job waits there
  std::string HeldWhy;
};

// A job not sent, for problem.
PrintEnd NotSent(JobProblem problem);

// Pre: job ready (ReadyToPrint); pages.Input open for reading at its start
// and the job prepared (PrepareJob) for PrintedKind; pages.Output closed.
// Starts the job named pages.Title, opens pages.Output on it and writes the
// pages as their kind, then finishes it. A job that fails part way is
// cancelled on the server. With the I/O tests on, an error of the input or
// of the sending stops the program (and the stop cancels the job); with
// them off it is the job's problem. Closes both files.
PrintEnd PrintPages(PrintJob& job, PagesJob& pages);

// The notes after a printed job: those of its pages (NotesOf), then the
// job's number and pages, then that it waits on a stopped destination.
// None where the job was not sent.
std::vector<JobNote> NotesOf(const JobSettings& s, const PrintEnd& end);
