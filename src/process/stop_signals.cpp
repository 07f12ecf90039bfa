#include "process/stop_signals.h"

#include <poll.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "process/standard_streams.h"

namespace {

constexpr int StopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};
// Those given the handler.
sigset_t stopHandled;
// Noted by the handlers, as signals are process-wide.
volatile sig_atomic_t stopSignal = 0;
void (*volatile emergencyRestore)() = nullptr;
void (*volatile emergencyWriteOut)() = nullptr;
// Set before the handlers run, read by them.
unsigned stopGraceMs = StopGraceMs;

// The process's one real-time timer, which alarm() sets too, in
// milliseconds; 0 calls it off. A plain system call, safe in a handler as
// alarm() is.
void ArmAlarm(unsigned ms) {
  itimerval t{};
  t.it_value.tv_sec = static_cast<time_t>(ms / 1000);
  t.it_value.tv_usec = static_cast<suseconds_t>(ms % 1000 * 1000);
  ::setitimer(ITIMER_REAL, &t, nullptr);
}

void OnStopSignal(int sig) { NoteStopSignal(sig); }

// SIGALRM: the alarm a noted stop armed, or one sent from outside, which is
// a stop signal like the others. With a stop noted, the program did not get
// to the stop in time: it is stuck in a system call. What it has written
// stays written, and what its outputs hold goes out where that needs no
// wait; the rest is lost with it.
void OnAlarm(int) {
  if (!stopSignal) {
    NoteStopSignal(SIGALRM);
    return;
  }
  if (void (*writeOut)() = emergencyWriteOut) writeOut();
  if (void (*restore)() = emergencyRestore) restore();
  EraseStandardErrorLine();
  ::_exit(128 + stopSignal);
}

}  // namespace

void SetSignalAction(int sig, void (*fn)(int), int flags, int alsoBlocked) {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = fn;
  sa.sa_flags = flags;
  sigemptyset(&sa.sa_mask);
  if (alsoBlocked != 0) sigaddset(&sa.sa_mask, alsoBlocked);
  ::sigaction(sig, &sa, nullptr);
}

void HandleUnlessIgnored(int sig, void (*fn)(int), int flags, sigset_t& handled) {
  struct sigaction was;
  if (::sigaction(sig, nullptr, &was) == 0 && was.sa_handler == SIG_IGN) return;
  SetSignalAction(sig, fn, flags);
  sigaddset(&handled, sig);
}

void InstallStopSignals() {
  sigemptyset(&stopHandled);
  for (int sig : StopSignals) HandleUnlessIgnored(sig, OnStopSignal, SA_RESTART, stopHandled);
  SetSignalAction(SIGALRM, OnAlarm, 0);
  SetSignalAction(SIGXFSZ, SIG_IGN, 0);
}

void NoteStopSignal(int sig) {
  if (stopSignal) return;
  stopSignal = sig;
  ArmAlarm(stopGraceMs);
}

void ResetStopSignals() {
  ArmAlarm(0);
  SetSignalAction(SIGALRM, SIG_DFL, 0);
  for (int sig : StopSignals)
    if (sigismember(&stopHandled, sig) == 1) SetSignalAction(sig, SIG_DFL, 0);
}

int StopSignalNoted() { return stopSignal; }

bool WaitToRead(int fd) {
  // The stop signals are held off but for the wait itself, so one that comes
  // between the look and the wait cuts the wait short all the same.
  sigset_t was;
  ::pthread_sigmask(SIG_BLOCK, &stopHandled, &was);
  while (stopSignal == 0) {
    pollfd p = {fd, POLLIN, 0};
    const int n = ::ppoll(&p, 1, nullptr, &was);
    if (n > 0 || (n < 0 && errno != EINTR)) break;
  }
  const bool go = stopSignal == 0;
  ::pthread_sigmask(SIG_SETMASK, &was, nullptr);
  return go;
}

void SetStopGrace(unsigned ms) { stopGraceMs = ms > 0 ? ms : 1; }  // 0 would arm nothing

void SetEmergencyRestore(void (*restore)()) { emergencyRestore = restore; }

void SetEmergencyWriteOut(void (*writeOut)()) { emergencyWriteOut = writeOut; }
