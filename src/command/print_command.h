// Printing from the command line: --printers, and --run with --print (or
// an output PRN) sending the job to a destination instead of a file, with
// every refusal one line on standard error before anything is sent.
#pragma once

#include <string>

#include "command/command.h"
#include "files/textfile.h"
#include "settings/job_settings.h"

// --printers: the destinations one a line, "NAME", " *" for the default,
// then its state ("idle", "printing", "stopped") and " rejecting" for one
// that rejects jobs; each name escaped as messages escape names. 0 with
// the lines in text, or RefusedExitCode with the reason on standard error.
int ListPrinters(std::string& text);

// The job of s to queue ("" for the default destination): input open at
// its start and looked at, in its name ("" for standard input), inShown as
// messages give it. Refused with exit 1 (RefusedExitCode), nothing sent,
// when the destination cannot be found, rejects jobs, or does not take an
// option; once sent, 0 with "leaftrim: QUEUE: job N, P pages" on standard
// error (unless --quiet), or 1 with why the server did not accept it (the
// job cancelled). A stop part way cancels the job.
int PrintJobCommand(const CommandLine& line, const std::string& queue, const JobSettings& s, TextFile& input,
                    const std::string& in, const std::string& inShown);
