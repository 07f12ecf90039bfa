#include "process/program_stop.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "process/standard_streams.h"
#include "process/stop_signals.h"

namespace {

// Process-wide by nature: there is one terminal and one set of open files to
// put right before the process ends.
void (*terminalRestore)() = nullptr;
void (*outputWriteOut)() = nullptr;
void (*stopCancel)() = nullptr;
bool stopping = false;
// Made before the stop, which then asks for no memory to write it.
std::string stopNote;

[[noreturn]] void Finish(int exitCode, const char* message, size_t length) {
  // A stop from within the clean-up (the terminal's restore failing, say)
  // must not run it again.
  if (stopping) std::_Exit(exitCode);
  stopping = true;
  // The reader of the pages went away: not an error to tell of.
  if (StandardOutputGone()) {
    exitCode = 128 + SIGPIPE;
    length = 0;
  }
  if (outputWriteOut) outputWriteOut();
  RestoreTerminal();
  if (void (*cancel)() = stopCancel) {
    stopCancel = nullptr;
    cancel();
  }
  EraseStandardErrorLine();
  if (!stopNote.empty() && !StandardStreamWasClosed(STDERR_FILENO))
    WriteAll(STDERR_FILENO, stopNote.data(), stopNote.size());
  std::fflush(stdout);
  char lost[256];
  if (exitCode == 0 && StandardOutputGone()) {
    exitCode = 128 + SIGPIPE;
  } else if (exitCode == 0 && StandardOutputSpoolError() != 0) {
    length = FormatRunTimeError(lost, IoDiskFull, SrcLoc::current(), {"standard output", StandardOutputSpoolError()});
    message = lost;
    exitCode = IoDiskFull;
  }
  // A stop signal noted during the run ends it with its status, whatever
  // came after it: killing a whole pipeline also ends the input, and the
  // job then seems to be done. SIGPIPE is left to the write that failed.
  if (const int sig = StopSignalNoted(); sig != 0 && sig != SIGPIPE) exitCode = 128 + sig;
  // The terminal's restore gave SIGPIPE its default action back: a reader
  // that has gone must not end the process before its message and status.
  SetSignalAction(SIGPIPE, SIG_IGN, 0);
  // The message goes to standard error, never into the pages on standard
  // output (`leaftrim > pages.txt`): on the terminal, after the pages.
  if (length > 0 && !StandardStreamWasClosed(STDERR_FILENO)) WriteAll(STDERR_FILENO, message, length);
  std::_Exit(exitCode);
}

}  // namespace

void StopProgram(int exitCode) { Finish(exitCode, "", 0); }

void RunTimeError(uint16_t code, SrcLoc at, const FaultDetail& detail) {
  char text[256];
  const size_t n = FormatRunTimeError(text, code, at, detail);
  Finish(code, text, n);
}

void ServiceStopSignal() {
  if (const int sig = StopSignalNoted()) StopProgram(128 + sig);
}

void SetTerminalRestore(void (*restore)()) {
  terminalRestore = restore;
  SetScreenOnTerminal(restore != nullptr);
}

void RestoreTerminal() {
  void (*restore)() = terminalRestore;
  terminalRestore = nullptr;
  SetScreenOnTerminal(false);
  if (restore) restore();
  FlushStandardOutputSpool();  // the screen is closed: out with the pages
}

void SetStopNote(std::string_view note) { stopNote = note; }

void SetOutputWriteOut(void (*writeOut)()) { outputWriteOut = writeOut; }

void SetStopCancel(void (*cancel)()) { stopCancel = cancel; }
