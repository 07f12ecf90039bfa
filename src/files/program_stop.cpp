#include "files/program_stop.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// Process-wide by nature: there is one terminal and one set of open files to
// put right before the process ends.
void (*terminalRestore)() = nullptr;
void (*outputWriteOut)() = nullptr;
int spoolFd = -1;
// The system's reason why copying out the spool failed; 0 while it did not.
int spoolError = 0;
bool stopping = false;
// Which of the standard descriptors 0 to 2 were closed at the start.
bool closedAtStart[3] = {false, false, false};
// The program's name for plain run-time error messages; empty: the
// run-time's own message, on standard output.
char plainProgram[32] = "";

// How long a stop signal may wait for the program to act on it.
constexpr unsigned StopGraceSeconds = 2;
constexpr int StopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};
// Those given the handler.
sigset_t stopHandled;
// Noted by the handlers, as signals are process-wide.
volatile sig_atomic_t stopSignal = 0;
void (*volatile emergencyRestore)() = nullptr;
// The width of the line redrawn in place on standard error, for the stops
// to erase.
volatile sig_atomic_t standardErrorLine = 0;

}  // namespace

uint16_t SourceFileCode(const char* path) {
  const char* base = std::strrchr(path, '/');
  base = base ? base + 1 : path;
  uint32_t h = 2166136261u;
  for (const char* p = base; *p; ++p) h = (h ^ static_cast<unsigned char>(*p)) * 16777619u;
  return static_cast<uint16_t>(h ^ (h >> 16));
}

namespace {

// The system's reason when not all of it was written, else 0.
int WriteAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return w < 0 ? errno : EIO;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return 0;
}

int64_t MonotonicMs() {
  struct timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// "Runtime error NNN at SSSS:OOOO.", SSSS:OOOO naming the failing call's
// place in the code (SourceFileCode of its source file, and its line).
// Formats without the heap: this also reports that memory ran out.
size_t FormatMessage(char (&text)[256], uint16_t code, const SrcLoc& at) {
  const int n = std::snprintf(text, sizeof text, "Runtime error %03u at %04X:%04X.", static_cast<unsigned>(code),
                              static_cast<unsigned>(SourceFileCode(at.file_name())),
                              static_cast<unsigned>(at.line() & 0xFFFF));
  return n > 0 ? static_cast<size_t>(n) : 0;
}

// Async-signal-safe, for the stop signal's alarm too.
void EraseStandardErrorLine() {
  static const char spaces[] = "                                                                ";
  size_t width = static_cast<size_t>(standardErrorLine);
  standardErrorLine = 0;
  if (width == 0) return;
  WriteWithin(STDERR_FILENO, "\r", 1, EmergencyWriteMs);
  while (width > 0) {
    const size_t n = std::min(width, sizeof spaces - 1);
    WriteWithin(STDERR_FILENO, spaces, n, EmergencyWriteMs);
    width -= n;
  }
  WriteWithin(STDERR_FILENO, "\r", 1, EmergencyWriteMs);
}

// The same without the heap, cut to fit text.
size_t FormatPlainMessage(char (&text)[256], std::string_view program, uint16_t code, const FaultDetail& detail) {
  const std::string_view reason = RunTimeErrorReason(code, detail.SysError);
  const std::string_view after = detail.File.empty() ? "" : ": ";
  const int n = std::snprintf(text, sizeof text, "%.*s: %.*s%.*s%.*s (error %u)", static_cast<int>(program.size()),
                              program.data(), static_cast<int>(detail.File.size()), detail.File.data(),
                              static_cast<int>(after.size()), after.data(), static_cast<int>(reason.size()),
                              reason.data(), static_cast<unsigned>(code));
  return n > 0 ? std::min(static_cast<size_t>(n), sizeof text - 1) : 0;
}

// The run-time error's message, plain on standard error or the run-time's
// own on standard output, in text; gives its length and its stream in fd.
size_t FormatStopMessage(char (&text)[256], uint16_t code, const SrcLoc& at, const FaultDetail& detail, int& fd) {
  size_t n;
  if (plainProgram[0] != 0) {
    n = FormatPlainMessage(text, plainProgram, code, detail);
    text[n++] = '\n';  // FormatPlainMessage leaves room for it
    fd = STDERR_FILENO;
  } else {
    n = FormatMessage(text, code, at);
    text[n++] = '\r';
    text[n++] = '\n';
    fd = STDOUT_FILENO;
  }
  return n;
}

[[noreturn]] void Finish(int exitCode, int fd, const char* message, size_t length) {
  // A stop from within the clean-up (the terminal's restore failing, say)
  // must not run it again.
  if (stopping) std::_Exit(exitCode);
  stopping = true;
  if (outputWriteOut) outputWriteOut();
  RestoreTerminal();
  EraseStandardErrorLine();
  std::fflush(stdout);
  char lost[256];
  if (exitCode == 0 && spoolError != 0) {
    length = FormatStopMessage(lost, IoDiskFull, SrcLoc::current(), {"standard output", spoolError}, fd);
    message = lost;
    exitCode = IoDiskFull;
  }
  // The terminal's restore gave SIGPIPE its default action back: a reader
  // that has gone must not end the process before its message and status.
  SetSignalAction(SIGPIPE, SIG_IGN, 0);
  const bool written = length == 0 || (!StandardStreamWasClosed(fd) && WriteAll(fd, message, length) == 0);
  if (!written && fd != STDERR_FILENO && !StandardStreamWasClosed(STDERR_FILENO))
    WriteAll(STDERR_FILENO, message, length);
  std::_Exit(exitCode);
}

}  // namespace

std::string_view RunTimeErrorReason(uint16_t code, int sysError) {
  if (sysError != 0) return std::strerror(sysError);
  switch (code) {
    case IoFileNotFound:
      return "file not found";
    case IoPathNotFound:
      return "path not found";
    case IoTooManyFiles:
      return "too many open files";
    case IoAccessDenied:
      return "access denied";
    case IoDiskRead:
      return "disk read error";
    case IoDiskFull:
      return "disk full";
    case IoNotOpen:
      return "file not open";
    case IoNotOpenForInput:
      return "file not open for input";
    case IoNotOpenForOutput:
      return "file not open for output";
    case IoBadNumber:
      return "invalid numeric format";
    case IoOutOfMemory:
      return "out of memory";
    default:
      return "run-time error";
  }
}

std::string PlainRunTimeErrorMessage(std::string_view program, uint16_t code, const FaultDetail& detail) {
  char text[256];
  return std::string(text, FormatPlainMessage(text, program, code, detail));
}

void ReportRunTimeErrorsPlainly(std::string_view program) {
  const size_t n = std::min(program.size(), sizeof plainProgram - 1);
  std::memcpy(plainProgram, program.data(), n);
  plainProgram[n] = 0;
}

void StopProgram(int exitCode) { Finish(exitCode, STDOUT_FILENO, "", 0); }

void RunTimeError(uint16_t code, SrcLoc at, const FaultDetail& detail) {
  char text[256];
  int fd = STDOUT_FILENO;
  const size_t n = FormatStopMessage(text, code, at, detail, fd);
  Finish(code, fd, text, n);
}

namespace {

void OnStopSignal(int sig) { NoteStopSignal(sig); }

// The program did not get to the stop in time: it is stuck in a system call.
// What it has written stays written; what it still holds is lost with it.
void OnStopOverdue(int) {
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

void WriteWithin(int fd, const char* p, size_t n, int ms) {
  const int saved = errno;
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0 && !(flags & O_NONBLOCK)) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  const int64_t end = MonotonicMs() + ms;
  while (n > 0 && flags >= 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w > 0) {
      p += w;
      n -= static_cast<size_t>(w);
      continue;
    }
    if (w < 0 && errno != EAGAIN && errno != EINTR) break;
    const int64_t left = end - MonotonicMs();
    struct pollfd wait = {fd, POLLOUT, 0};
    if (left <= 0 || ::poll(&wait, 1, static_cast<int>(left)) == 0) break;
  }
  if (flags >= 0 && !(flags & O_NONBLOCK)) ::fcntl(fd, F_SETFL, flags);
  errno = saved;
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
  SetSignalAction(SIGALRM, OnStopOverdue, 0);
  SetSignalAction(SIGXFSZ, SIG_IGN, 0);
}

void NoteStopSignal(int sig) {
  if (stopSignal) return;
  stopSignal = sig;
  ::alarm(StopGraceSeconds);
}

void ResetStopSignals() {
  ::alarm(0);
  SetSignalAction(SIGALRM, SIG_DFL, 0);
  for (int sig : StopSignals)
    if (sigismember(&stopHandled, sig) == 1) SetSignalAction(sig, SIG_DFL, 0);
}

int StopSignalNoted() { return stopSignal; }

void ServiceStopSignal() {
  if (stopSignal) StopProgram(128 + stopSignal);
}

void SetEmergencyRestore(void (*restore)()) { emergencyRestore = restore; }

void SetTerminalRestore(void (*restore)()) { terminalRestore = restore; }

void RestoreTerminal() {
  void (*restore)() = terminalRestore;
  terminalRestore = nullptr;
  if (restore) restore();
  FlushStandardOutputSpool();  // the screen is closed: out with the pages
}

int StandardOutputFd() {
  // The screen is on (its clean-up is set) and standard output is a
  // terminal: take it to be the screen's, and hold the pages.
  if (spoolFd < 0 && terminalRestore && ::isatty(STDOUT_FILENO)) SpoolStandardOutput();
  return spoolFd >= 0 ? spoolFd : STDOUT_FILENO;
}

void SpoolStandardOutput() {
  if (spoolFd >= 0) return;
  std::FILE* tmp = std::tmpfile();
  if (tmp) spoolFd = ::dup(::fileno(tmp));
  if (tmp) std::fclose(tmp);
}

void FlushStandardOutputSpool() {
  if (spoolFd < 0) return;
  std::fflush(stdout);
  char buf[65536];
  ssize_t n;
  ::lseek(spoolFd, 0, SEEK_SET);
  while (spoolError == 0 && (n = ::read(spoolFd, buf, sizeof buf)) > 0)
    spoolError = WriteAll(STDOUT_FILENO, buf, static_cast<size_t>(n));
  ::close(spoolFd);
  spoolFd = -1;
}

void GuardStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    closedAtStart[fd] = true;
    // The lowest free number: this one, as those below it are open.
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0 && null != fd) {
      ::dup2(null, fd);
      ::close(null);
    }
  }
}

bool StandardStreamWasClosed(int fd) { return fd >= 0 && fd <= 2 && closedAtStart[fd]; }

void SetOutputWriteOut(void (*writeOut)()) { outputWriteOut = writeOut; }

void WriteStandardOutput(std::string_view text) { WriteAll(StandardOutputFd(), text.data(), text.size()); }

void WriteStandardError(std::string_view text) { WriteAll(STDERR_FILENO, text.data(), text.size()); }

bool StandardErrorIsTerminal() { return ::isatty(STDERR_FILENO) != 0; }

void SetStandardErrorLine(size_t width) { standardErrorLine = static_cast<sig_atomic_t>(std::min<size_t>(width, 4096)); }
