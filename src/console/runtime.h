// Program stop: the normal stop with an exit code, and the run-time error
// stop. Both flush open output files, restore the terminal and write out the
// pages held back while the screen was on standard output's terminal.
#pragma once

#include <cstdint>
#include "console/src_loc.h"
#include <string>

struct TextFile;

// "Runtime error NNN at SSSS:OOOO." with SSSS:OOOO naming the failing call's
// place in the code (a hash of its source file, its line).
std::string RunTimeErrorMessage(uint16_t code, SrcLoc at);

[[noreturn]] void StopProgram(int exitCode);
[[noreturn]] void RunTimeError(uint16_t code, SrcLoc at = SrcLoc::current());

// The terminal backend's clean-up, run once before the process ends by any
// of the stops above. Process-wide, like the terminal itself.
void SetTerminalRestore(void (*restore)());
// Runs the terminal clean-up now (if any), at most once.
void RestoreTerminal();

// Standard output for the pages. While the screen owns the terminal that is
// also standard output, pages go to a spool and are copied out, in order,
// once the terminal is restored.
int StandardOutputFd();
void SpoolStandardOutput();
void FlushStandardOutputSpool();

// Open output files, so a stop can write out what they still hold.
void RegisterOpenFile(TextFile* f);
void UnregisterOpenFile(TextFile* f);
void FlushOpenFiles();
