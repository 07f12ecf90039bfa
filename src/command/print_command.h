// Printing from the command line: --printers, and --run with --print (or
// an output PRN) sending the job to a destination instead of a file, what
// came of it as values the run says (command/run_job_command.h).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "command/command.h"
#include "files/textfile.h"
#include "output/print_pages.h"
#include "settings/job_settings.h"

// --printers: the destinations one a line, "NAME", " *" for the default,
// then its state ("idle", "printing", "stopped") and " rejecting" for one
// that rejects jobs; each name escaped as messages escape names. The lines
// in text, or the problem that kept them (the server's).
std::optional<JobProblem> ListPrinters(std::string& text);

// The job of s to queue ("" for the default destination), one print job
// however many files: input open at its start and looked at, in its name
// ("" for standard input), inShown as messages give it; inputs, where more
// than one, the job's files (output/many_files.h), the first open in input.
// Not sent, with the refusal, when the destination cannot
// be found, rejects jobs, or does not take an option; else what came of the
// job (output/print_pages.h), with a progress line unless --quiet. A stop
// part way cancels the job.
PrintEnd PrintJobCommand(const CommandLine& line, const std::string& queue, const JobSettings& s, TextFile& input,
                         const std::string& in, const std::string& inShown, std::vector<JobInput> inputs = {});
