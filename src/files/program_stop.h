// Program stop: the normal stop with an exit code, and the run-time error
// stop. Both write out what open output files still hold, restore the
// terminal and write out the pages held back while the screen was on standard
// output's terminal. The stop knows neither files nor terminals: each layer
// hands it one clean-up call.
#pragma once

#include <cstdint>
#include <string>

// Error numbers, as the run-time reports them.
enum : uint16_t {
  IoFileNotFound = 2,
  IoPathNotFound = 3,
  IoTooManyFiles = 4,
  IoAccessDenied = 5,
  IoDiskRead = 100,
  IoDiskFull = 101,
  IoNotOpen = 103,
  IoNotOpenForInput = 104,
  IoNotOpenForOutput = 105,
  IoBadNumber = 106,
  IoOutOfMemory = 203,
};

// The place of a call in the code, taken where a default argument
// SrcLoc::current() is filled in: at the caller. (std::source_location in
// all but name; clang 14 with this standard library lacks it.)
struct SrcLoc {
  const char* File = "";
  uint32_t Line = 0;
  static constexpr SrcLoc current(const char* file = __builtin_FILE(), uint32_t line = __builtin_LINE()) {
    return SrcLoc{file, line};
  }
  constexpr const char* file_name() const { return File; }
  constexpr uint32_t line() const { return Line; }
};

// "Runtime error NNN at SSSS:OOOO." with SSSS:OOOO naming the failing call's
// place in the code: SSSS is SourceFileCode of its source file, OOOO its line.
std::string RunTimeErrorMessage(uint16_t code, SrcLoc at);
// A 16-bit code for a source file, from its base name.
uint16_t SourceFileCode(const char* path);

// Writes out open output files, restores the terminal, copies out held pages
// and flushes standard output, then ends the process with exitCode.
[[noreturn]] void StopProgram(int exitCode);
// The same, with the run-time error message and a CR LF on standard output
// after everything else and the error number as exit code. A failed memory
// request stops with RunTimeError(IoOutOfMemory).
[[noreturn]] void RunTimeError(uint16_t code, SrcLoc at = SrcLoc::current());

// The terminal backend's clean-up, run once before the process ends by any
// of the stops above. Process-wide, like the terminal itself.
void SetTerminalRestore(void (*restore)());
// Runs the terminal clean-up now (if any), at most once, then copies out
// the pages held meanwhile.
void RestoreTerminal();

// Standard output for the pages. While the screen is on a terminal that is
// also standard output, pages go to a spool, so they neither garble the
// screen nor get lost; FlushStandardOutputSpool copies them out, in order,
// and every stop runs it after restoring the terminal. StandardOutputFd
// starts the spool itself when a terminal clean-up is set and standard
// output is a terminal; SpoolStandardOutput starts it unasked.
int StandardOutputFd();
void SpoolStandardOutput();
void FlushStandardOutputSpool();

// The text-file layer's clean-up: writes out what open output files still
// hold. Run first by every stop; errors there are the stop's to ignore.
void SetOutputWriteOut(void (*writeOut)());
