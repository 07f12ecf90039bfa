// The form's job when its output is a printer (PRN or PRN:QUEUE): the
// destination found and the options checked before anything is sent, the
// pages streamed with the progress bar; what came of it is the form job's
// to show (form/form_job.h), after which the form goes on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/dialogs.h"
#include "files/textfile.h"
#include "format/page_format.h"
#include "format/progress.h"
#include "output/pages_job.h"
#include "output/print_pages.h"
#include "print/print_job.h"
#include "settings/job_settings.h"

// The form's job as WritePages takes it, written to output (outputName as
// typed; empty where the pages print): the files of inputs where a pattern
// named many (the first open in input), else input alone, s.InputFile.
PagesJob FormPagesJob(const JobSettings& s, const PageFormat& format, TextFile& input, TextFile& output,
                      const std::string& outputName, ProgressSink& progress, std::vector<JobInput> inputs);

// Pre: input open at its start, count its lines (of them all where inputs
// are a job of many files, the first open in input). Prints the job to
// queue ("" for the default destination) as one print job, with the
// command line's options (printWith), with the progress bar on *d.Con
// (output/print_pages.h). No error of the input or of the sending stops
// the program. Closes input.
PrintEnd PrintFormJob(Dialogs& d, IoState& io, TextFile& input, const JobSettings& s, const PageFormat& format,
                      const std::string& queue, uint32_t count, const std::vector<PrintOption>& printWith,
                      std::vector<JobInput> inputs = {});
