// Program stop: the normal stop with an exit code, the run-time error stop
// and the stop signals. Every stop writes out what open output files still
// hold, restores the terminal and writes out the pages held back while the
// screen was on standard output's terminal. The stop knows neither files nor
// terminals: each layer hands it one clean-up call.
#pragma once

#include <signal.h>

#include <cstdint>
#include <string>
#include <string_view>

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

// What a run-time error was about, for the plain message: the file's name
// (as the user knows it) and the system's error number (errno; 0 for none).
struct FaultDetail {
  std::string_view File;
  int SysError = 0;
};

// A 16-bit code for a source file, from its base name: the SSSS of the
// run-time error's "Runtime error NNN at SSSS:OOOO.", OOOO being the failing
// call's line.
uint16_t SourceFileCode(const char* path);

// The reason in plain words: the system's (strerror) when there is one, else
// the error number's own ("invalid numeric format", "out of memory", ...).
std::string_view RunTimeErrorReason(uint16_t code, int sysError);
// "PROGRAM: FILE: REASON (error N)", or without "FILE: " when there is none.
std::string PlainRunTimeErrorMessage(std::string_view program, uint16_t code, const FaultDetail& detail);
// From now on run-time errors are reported by PlainRunTimeErrorMessage with
// program's name, on standard error, instead of the message above on
// standard output (which a run without the screen keeps for its pages).
void ReportRunTimeErrorsPlainly(std::string_view program);

// Writes out open output files, restores the terminal, copies out held pages
// and flushes standard output, then ends the process with exitCode.
[[noreturn]] void StopProgram(int exitCode);
// The same, with the run-time error message and a CR LF on standard output
// after everything else and the error number as exit code. A failed memory
// request stops with RunTimeError(IoOutOfMemory). A message its stream does
// not take (a pipe whose reader has gone, a stream closed at the start) goes
// to standard error; a reader gone never ends the stop with SIGPIPE.
[[noreturn]] void RunTimeError(uint16_t code, SrcLoc at = SrcLoc::current(), const FaultDetail& detail = {});

// The stop signals: SIGINT, SIGTERM, SIGHUP, SIGQUIT and SIGPIPE are noted by
// their handlers and acted on where the program looks for them. A program
// stuck in a system call (a write to a pipe nobody reads, an open of a FIFO
// nobody writes) would never look, so the first one also arms an alarm that
// ends the process 2 seconds later from the handler, with 128 plus the
// signal, after the emergency restore; what it had written stays written.
// SIGXFSZ is ignored from here on, so that a file grown to the size limit
// fails its write (EFBIG, error 101) instead of ending the process unasked.
void InstallStopSignals();
// Back to the default actions; an armed alarm is called off. SIGXFSZ stays
// ignored.
void ResetStopSignals();
// Notes sig as its handler does (the first one only), alarm and all: for a
// stop the program finds itself, such as a terminal that hung up while
// SIGHUP is blocked.
void NoteStopSignal(int sig);
// The stop signal noted, or 0.
int StopSignalNoted();
// Stops the program with 128 plus the signal when a stop signal was noted.
void ServiceStopSignal();
// An async-signal-safe restore of the terminal for the alarm to run first
// (nullptr: none).
void SetEmergencyRestore(void (*restore)());
// sigaction with fn (or SIG_DFL, SIG_IGN) and flags; while fn runs, also
// blocked (0: no other signal) is held off.
void SetSignalAction(int sig, void (*fn)(int), int flags, int alsoBlocked = 0);
// SetSignalAction for sig, and sig added to handled, unless the program was
// started with sig ignored (SIGHUP under nohup, SIGINT and SIGQUIT for a job
// a script sent to the background): that stays ignored, as the one who
// started it asked, also when the handled ones are reset.
void HandleUnlessIgnored(int sig, void (*fn)(int), int flags, sigset_t& handled);
// Async-signal-safe: writes what fd takes within ms milliseconds, without
// waiting in write, and gives up on the rest, so that an emergency is never
// held up by an output that takes nothing (a terminal whose output is
// suspended, a pipe nobody reads). fd's flags are given back; errno is kept.
void WriteWithin(int fd, const char* p, size_t n, int ms);
// How long an emergency's writes may take.
constexpr int EmergencyWriteMs = 200;

// The terminal backend's clean-up, run once before the process ends by any
// of the stops above. Process-wide, like the terminal itself.
void SetTerminalRestore(void (*restore)());
// Runs the terminal clean-up now (if any), at most once, then copies out
// the pages held meanwhile.
void RestoreTerminal();

// The standard descriptors 0 to 2 that are closed when the program starts
// get /dev/null, before anything else is opened: the terminal and the files
// would otherwise take their numbers and be read or written as standard
// input, output or error. Which ones were closed is remembered: pages for a
// standard output that was closed stop with error 105, a standard input that
// was closed gives 104, and a message for a standard output that was closed
// goes to standard error.
void GuardStandardStreams();
bool StandardStreamWasClosed(int fd);

// Standard output for the pages. While the screen is on a terminal that is
// also standard output, pages go to a spool, so they neither garble the
// screen nor get lost; FlushStandardOutputSpool copies them out, in order,
// and every stop runs it after restoring the terminal. StandardOutputFd
// starts the spool itself when a terminal clean-up is set and standard
// output is a terminal; SpoolStandardOutput starts it unasked. Should the
// copy fail, a stop that would end with 0 stops with run-time error 101
// instead: pages lost are no success.
int StandardOutputFd();
void SpoolStandardOutput();
void FlushStandardOutputSpool();

// Text for the user beside the pages (usage, messages, the progress line):
// written whole, unbuffered; errors are ignored, as there is nowhere left to
// report them. Standard output's goes through the spool while there is one.
void WriteStandardOutput(std::string_view text);
void WriteStandardError(std::string_view text);
bool StandardErrorIsTerminal();
// The width of a line that is redrawn in place ("\r") on standard error,
// such as a run's progress; 0 when none is shown. Every stop erases it
// before it writes anything else, so its message starts a clean line.
void SetStandardErrorLine(size_t width);

// The text-file layer's clean-up: writes out what open output files still
// hold. Run first by every stop; errors there are the stop's to ignore.
void SetOutputWriteOut(void (*writeOut)());
