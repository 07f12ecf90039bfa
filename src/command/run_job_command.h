// The job saved in a settings file, run from the command line without the
// screen: no terminal is opened, refusals and run-time errors are one line
// on standard error, and standard output carries only pages.
#pragma once

#include <string>

#include "command/command_line.h"
#include "output/job_notes.h"

// The exit code of a job refused before anything was written.
constexpr int RefusedExitCode = 1;

// True, with the refusal on standard error, when SOURCE_DATE_EPOCH is set
// to what names no time (process/job_clock.h): a job, with the screen or
// without, would date its pages by something else.
bool SourceDateRefused();

// Runs the --run command line; gives 0 when the pages are written, or
// RefusedExitCode. A run-time error stops the program with its number, a
// stop signal with 128 plus the signal.
int RunJobCommand(const CommandLine& line);

// What a run says on standard error of a note after its pages (that the
// pages are longer than the page length, that lines were cut, that a Ctrl-Z
// ended the text before the file's end, a document's counts), its line.
std::string NoteLine(const JobNote& note);
