// The standard streams: those closed when the program starts, standard
// output for the pages (held in a spool while the screen is on its
// terminal), text for the user beside the pages, the line redrawn in place
// on standard error, and writes that an emergency may not wait on.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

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
// starts the spool itself while the screen is on a terminal and standard
// output is a terminal; SpoolStandardOutput starts it unasked. Should the
// copy fail, a stop that would end with 0 stops with run-time error 101
// instead (StandardOutputSpoolError): pages lost are no success.
int StandardOutputFd();
void SpoolStandardOutput();
void FlushStandardOutputSpool();
// The screen is on a terminal from now on, or no more: the stop tells it as
// the terminal's clean-up is set and run.
void SetScreenOnTerminal(bool on);
// The system's reason why copying out the spool failed; 0 while it did not.
int StandardOutputSpoolError();
// Standard output's reader has gone (a write failed with EPIPE): the end of
// a pipeline such as `| head`, which stops the program without a message
// and with SIGPIPE's status, as it stops the tools around it.
void NoteStandardOutputGone();
bool StandardOutputGone();

// Text for the user beside the pages (usage, messages, the progress line):
// written whole, unbuffered; errors are ignored, as there is nowhere left to
// report them. Standard output's goes through the spool while there is one.
void WriteStandardOutput(std::string_view text);
void WriteStandardError(std::string_view text);
// A line of the program's own for standard error, its line end included:
// "leaftrim: NAME: REASON" (the name Printable), or "leaftrim: REASON".
std::string MessageLine(std::string_view name, std::string_view reason);
std::string MessageLine(std::string_view reason);
bool StandardErrorIsTerminal();
bool StandardOutputIsTerminal();
// Standard output is the very terminal standard error is on.
bool StandardOutputIsStandardErrorsTerminal();
// The width of a line that is redrawn in place ("\r") on standard error,
// such as a run's progress; 0 when none is shown. Every stop erases it
// (EraseStandardErrorLine, async-signal-safe) before it writes anything
// else, so its message starts a clean line.
void SetStandardErrorLine(size_t width);
void EraseStandardErrorLine();

// Writes all of p to fd, going on after a signal: 0, or the system's reason
// why not all of it was written.
int WriteAll(int fd, const char* p, size_t n);
// Async-signal-safe: writes what fd takes within ms milliseconds, without
// waiting in write, and gives up on the rest, so that an emergency is never
// held up by an output that takes nothing (a terminal whose output is
// suspended, a pipe nobody reads). fd's flags are given back; errno is kept.
void WriteWithin(int fd, const char* p, size_t n, int ms);
// How long an emergency's writes may take.
constexpr int EmergencyWriteMs = 200;
