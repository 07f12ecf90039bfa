// The job's pages sent to a printer rather than written to a file, for the
// form and for --run alike: which output names print, what goes with the
// job, and the pages streamed to the server as they are made (text pages
// as raw bytes, a document as itself), then finished or cancelled.
// Printing is where the bytes go, not a kind of pages of its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/textfile.h"
#include "format/composer.h"
#include "format/header_fields.h"
#include "format/page_format.h"
#include "format/progress.h"
#include "print/print_job.h"
#include "settings/job_settings.h"

// The output name that prints: "PRN" (the old name of the printer device)
// for the default destination, "PRN:QUEUE" for QUEUE, in any case. The
// queue ("" for the default), or nothing for any other name.
std::optional<std::string> PrinterQueue(std::string_view output);

// What a printed job's pages are: text pages only where format says text;
// a document where it names one or names none (PDF).
PageKind PrintedKind(const PageFormat& format);

// What goes with the job: given (--copies, --sides, --print-option, in
// that order) and, unless given names one, the paper of a document as its
// media where the destination takes it.
std::vector<PrintOption> JobOptions(const std::vector<PrintOption>& given, const PageFormat& format);

// Finds queue ("" for the default) and checks the job's options against
// it: the fault, with nothing sent, or none.
PrintFault ReadyToPrint(PrintJob& job, std::string_view queue, const std::vector<PrintOption>& given,
                        const PageFormat& format);

// What a printed job came to.
struct PrintEnd {
  bool Sent = false;    // the server accepted the whole job (job.JobId)
  uint64_t Pages = 0;   // the pages made
  JobLosses Losses;     // what the pages do not hold of the input
  std::string Report;   // a document's lines of what it could not draw (PaperReportLines)
  std::string Failure;  // why it was not sent, one line without the program's name
};

// Pre: job ready (ReadyToPrint), in open for reading at its start. Starts
// the job named title and sends the pages of s as format says (PrintedKind),
// telling progress, then finishes it. A job that fails part way is
// cancelled on the server. With the I/O tests on, an error of the input or
// of the sending stops the program (and the stop cancels the job); with
// them off it is the job's Failure. Closes in.
PrintEnd PrintPages(PrintJob& job, const JobSettings& s, const PageFormat& format, const std::string& title,
                    TextFile& in, uint32_t total, ProgressSink& progress, const FieldFacts& facts = {});
