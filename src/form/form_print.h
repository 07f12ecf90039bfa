// The form's job when its output is a printer (PRN or PRN:QUEUE): the
// destination found and the options checked before anything is sent, the
// pages streamed with the progress bar, and a notice of the job's number
// or of what went wrong, after which the form goes on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/dialogs.h"
#include "files/textfile.h"
#include "format/composer.h"
#include "format/page_format.h"
#include "print/print_job.h"
#include "settings/job_settings.h"

// What a printed job came to: sent or not, what its pages do not hold of
// the input (for the notices of a job's losses, in format Composed), and
// the notices after those, one a line.
struct FormPrinted {
  bool Sent = false;
  JobLosses Losses;
  PageFormat Composed;
  std::vector<std::string> Notices;
};

// Pre: input open at its start, count its lines. Prints the job to queue
// ("" for the default destination) with the command line's options
// (printWith), with the progress bar on *d.Con. Sent: the server has it
// whole, the notices a document's counts of what it could not draw, then
// "SENT TO QUEUE AS JOB 7"; else the one notice of why it was not sent
// (the job cancelled on the server where it was begun). No error of the
// input or of the sending stops the program. Closes input.
FormPrinted PrintFormJob(Dialogs& d, IoState& io, TextFile& input, const JobSettings& s, const PageFormat& format,
                         const std::string& queue, uint32_t count, const std::vector<PrintOption>& printWith);

// A print fault's line as a notice: the output as typed, then the reason in
// capitals (without the queue's name the line starts with).
std::string PrintNotice(std::string_view output, std::string_view queue, std::string_view line);
