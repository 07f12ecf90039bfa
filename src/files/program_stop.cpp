#include "files/program_stop.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Process-wide by nature: there is one terminal and one set of open files to
// put right before the process ends.
void (*terminalRestore)() = nullptr;
void (*outputWriteOut)() = nullptr;
int spoolFd = -1;
bool stopping = false;
// The program's name for plain run-time error messages; empty: the
// run-time's own message, on standard output.
char plainProgram[32] = "";

// How long a stop signal may wait for the program to act on it.
constexpr unsigned StopGraceSeconds = 2;
constexpr int StopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};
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

void WriteAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    p += w;
    n -= static_cast<size_t>(w);
  }
}

// Formats without the heap: this also reports that memory ran out.
size_t FormatMessage(char (&text)[64], uint16_t code, const SrcLoc& at) {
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
  WriteAll(STDERR_FILENO, "\r", 1);
  while (width > 0) {
    const size_t n = std::min(width, sizeof spaces - 1);
    WriteAll(STDERR_FILENO, spaces, n);
    width -= n;
  }
  WriteAll(STDERR_FILENO, "\r", 1);
}

// The same without the heap, cut to fit text.
size_t FormatPlainMessage(char (&text)[256], std::string_view program, uint16_t code, const FaultDetail& detail) {
  const std::string_view reason = RunTimeErrorReason(code, detail.SysError);
  const int n = detail.File.empty()
                    ? std::snprintf(text, sizeof text, "%.*s: %.*s (error %u)", static_cast<int>(program.size()),
                                    program.data(), static_cast<int>(reason.size()), reason.data(),
                                    static_cast<unsigned>(code))
                    : std::snprintf(text, sizeof text, "%.*s: %.*s: %.*s (error %u)", static_cast<int>(program.size()),
                                    program.data(), static_cast<int>(detail.File.size()), detail.File.data(),
                                    static_cast<int>(reason.size()), reason.data(), static_cast<unsigned>(code));
  return n > 0 ? std::min(static_cast<size_t>(n), sizeof text - 1) : 0;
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
  WriteAll(fd, message, length);
  std::_Exit(exitCode);
}

}  // namespace

std::string RunTimeErrorMessage(uint16_t code, SrcLoc at) {
  char text[64];
  return std::string(text, FormatMessage(text, code, at));
}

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
  if (plainProgram[0] != 0) {
    char text[256];
    size_t n = FormatPlainMessage(text, plainProgram, code, detail);
    text[n++] = '\n';  // FormatPlainMessage leaves room for it
    Finish(code, STDERR_FILENO, text, n);
  }
  char text[64];
  size_t n = FormatMessage(text, code, at);
  text[n++] = '\r';
  text[n++] = '\n';
  Finish(code, STDOUT_FILENO, text, n);
}

namespace {

void OnStopSignal(int sig) {
  if (stopSignal) return;
  stopSignal = sig;
  ::alarm(StopGraceSeconds);
}

// The program did not get to the stop in time: it is stuck in a system call.
// What it has written stays written; what it still holds is lost with it.
void OnStopOverdue(int) {
  if (void (*restore)() = emergencyRestore) restore();
  EraseStandardErrorLine();
  ::_exit(128 + stopSignal);
}

}  // namespace

void SetSignalAction(int sig, void (*fn)(int), int flags) {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = fn;
  sa.sa_flags = flags;
  sigemptyset(&sa.sa_mask);
  ::sigaction(sig, &sa, nullptr);
}

void InstallStopSignals() {
  for (int sig : StopSignals) SetSignalAction(sig, OnStopSignal, SA_RESTART);
  SetSignalAction(SIGALRM, OnStopOverdue, 0);
}

void ResetStopSignals() {
  ::alarm(0);
  SetSignalAction(SIGALRM, SIG_DFL, 0);
  for (int sig : StopSignals) SetSignalAction(sig, SIG_DFL, 0);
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
  while ((n = ::read(spoolFd, buf, sizeof buf)) > 0) WriteAll(STDOUT_FILENO, buf, static_cast<size_t>(n));
  ::close(spoolFd);
  spoolFd = -1;
}

void SetOutputWriteOut(void (*writeOut)()) { outputWriteOut = writeOut; }

void WriteStandardOutput(std::string_view text) { WriteAll(StandardOutputFd(), text.data(), text.size()); }

void WriteStandardError(std::string_view text) { WriteAll(STDERR_FILENO, text.data(), text.size()); }

bool StandardErrorIsTerminal() { return ::isatty(STDERR_FILENO) != 0; }

void SetStandardErrorLine(size_t width) { standardErrorLine = static_cast<sig_atomic_t>(std::min<size_t>(width, 4096)); }
