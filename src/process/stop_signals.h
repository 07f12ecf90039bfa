// The stop signals: SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE and SIGALRM are
// noted by their handlers and acted on where the program looks for them
// (ServiceStopSignal, process/program_stop.h). A program stuck in a system
// call (a write to a pipe nobody reads, a read from a producer that stalls)
// would never look, so the first one also arms an alarm that ends the
// process StopGraceMs later from the handler, with 128 plus the signal,
// after the emergency write-out and restore; what it had written stays
// written.
#pragma once

#include <signal.h>

// How long a stop signal may wait for the program to act on it.
constexpr unsigned StopGraceMs = 2000;

// The handlers and the alarm's. SIGXFSZ is ignored from here on, so that a
// file grown to the size limit fails its write (EFBIG, error 101) instead
// of ending the process unasked.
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
// Waits until fd has something to read (or its end, or an error for the
// read to tell): true; false at once when a stop signal is noted, before or
// during the wait, so a read from a producer that stalls does not hold the
// stop for the alarm.
bool WaitToRead(int fd);
// The alarm's wait from the next stop signal on, in milliseconds:
// StopGraceMs, unless a test sets a shorter one to check the same in less
// time.
void SetStopGrace(unsigned ms);
// An async-signal-safe restore of the terminal for the alarm to run
// (nullptr: none).
void SetEmergencyRestore(void (*restore)());
// An async-signal-safe write-out of what open outputs hold, for the alarm to
// run first: only what they take without waiting (nullptr: none).
void SetEmergencyWriteOut(void (*writeOut)());

// sigaction with fn (or SIG_DFL, SIG_IGN) and flags; while fn runs, also
// blocked (0: no other signal) is held off.
void SetSignalAction(int sig, void (*fn)(int), int flags, int alsoBlocked = 0);
// SetSignalAction for sig, and sig added to handled, unless the program was
// started with sig ignored (SIGHUP under nohup, SIGINT and SIGQUIT for a job
// a script sent to the background): that stays ignored, as the one who
// started it asked, also when the handled ones are reset.
void HandleUnlessIgnored(int sig, void (*fn)(int), int flags, sigset_t& handled);
