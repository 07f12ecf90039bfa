#include "files/program_stop.h"

#include <unistd.h>

#include <cerrno>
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

[[noreturn]] void Finish(int exitCode, const char* message, size_t length) {
  // A stop from within the clean-up (the terminal's restore failing, say)
  // must not run it again.
  if (stopping) std::_Exit(exitCode);
  stopping = true;
  if (outputWriteOut) outputWriteOut();
  RestoreTerminal();
  std::fflush(stdout);
  WriteAll(STDOUT_FILENO, message, length);
  std::_Exit(exitCode);
}

}  // namespace

std::string RunTimeErrorMessage(uint16_t code, SrcLoc at) {
  char text[64];
  return std::string(text, FormatMessage(text, code, at));
}

void StopProgram(int exitCode) { Finish(exitCode, "", 0); }

void RunTimeError(uint16_t code, SrcLoc at) {
  char text[64];
  size_t n = FormatMessage(text, code, at);
  text[n++] = '\r';
  text[n++] = '\n';
  Finish(code, text, n);
}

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
