// Program stop: the normal stop with an exit code, the run-time error stop
// and the stop for a stop signal. Every stop writes out what open output
// files still hold, restores the terminal and writes out the pages held back
// while the screen was on standard output's terminal. The stop knows neither
// files nor terminals: each layer hands it one clean-up call.
#pragma once

#include <string_view>

#include "process/run_time_errors.h"

// Writes out open output files, restores the terminal, copies out held pages
// and flushes standard output, then ends the process with exitCode; with 128
// plus the signal instead where a stop signal other than SIGPIPE was noted,
// and with 141 (SIGPIPE's) and no message where standard output's reader
// has gone (StandardOutputGone).
[[noreturn]] void StopProgram(int exitCode);
// The same, with the run-time error message (FormatRunTimeError) on
// standard error after everything else and the error number as exit code.
// A failed memory request stops with RunTimeError(IoOutOfMemory). A reader
// of standard error that has gone never ends the stop with SIGPIPE.
[[noreturn]] void RunTimeError(uint16_t code, SrcLoc at = SrcLoc::current(), const FaultDetail& detail = {});
// Stops the program with 128 plus the signal when a stop signal was noted
// (process/stop_signals.h).
void ServiceStopSignal();

// The terminal backend's clean-up, run once before the process ends by any
// of the stops above. Process-wide, like the terminal itself. While it is
// set the screen is on the terminal (SetScreenOnTerminal).
void SetTerminalRestore(void (*restore)());
// Runs the terminal clean-up now (if any), at most once, then copies out
// the pages held meanwhile.
void RestoreTerminal();

// A line every stop writes to standard error once the terminal is
// restored, before its own message: what became of a document that was not
// finished (its file left as it was, not written, ...). The empty note:
// none (the document finished, or went through to a stream).
void SetStopNote(std::string_view note);

// The stop note for as long as it lives: set by Say, and taken back however
// its scope is left (a return, an exception); a stop meanwhile says it.
class StopNote {
 public:
  StopNote() = default;
  explicit StopNote(std::string_view note) { Say(note); }
  ~StopNote() { SetStopNote({}); }
  StopNote(const StopNote&) = delete;
  StopNote& operator=(const StopNote&) = delete;

  void Say(std::string_view note) { SetStopNote(note); }
};

// The text-file layer's clean-up: writes out what open output files still
// hold. Run first by every stop; errors there are the stop's to ignore.
void SetOutputWriteOut(void (*writeOut)());
