// The job saved in a settings file, run from the command line without the
// screen: no terminal is opened, refusals and run-time errors are one line
// on standard error, and standard output carries only pages.
#pragma once

#include "app/command_line.h"

// The exit code of a job refused before anything was written.
constexpr int RefusedExitCode = 1;

// Runs the --run command line; gives 0 when the pages are written, or
// RefusedExitCode. A run-time error stops the program with its number, a
// stop signal with 128 plus the signal.
int RunJobCommand(const CommandLine& line);
