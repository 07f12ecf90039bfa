/*
 * Ends the process in a fixed order: held file text is written, the terminal restored, spooled
 * pages copied out, and last the error message printed. The terminal hook, spool descriptor and
 * list of open files are process-wide state that other code sets up beforehand. The restore and
 * the spool flush each disarm themselves, so a later call does nothing.
 */
#include "console/runtime.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "console/textfile.h"

namespace {

// Process-wide by nature: there is one terminal and one set of open files to
// put right before the process ends.
void (*terminalRestore)() = nullptr;
int spoolFd = -1;
std::vector<TextFile*> openFiles;

// Only the base name counts, so the build directory does not change the number; the upper half is
// folded into the 16 bits kept.
uint16_t SourceHash(const char* path) {
  const char* base = std::strrchr(path, '/');
  base = base ? base + 1 : path;
  uint32_t h = 2166136261u;
  for (const char* p = base; *p; ++p) h = (h ^ static_cast<unsigned char>(*p)) * 16777619u;
  return static_cast<uint16_t>(h ^ (h >> 16));
}

// Continues after short writes; an error drops the rest, as a stop has nobody to report to.
void WriteAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w <= 0) return;
    p += w;
    n -= static_cast<size_t>(w);
  }
}

[[noreturn]] void Finish(int exitCode, const std::string& message) {
  FlushOpenFiles();
  RestoreTerminal();
  FlushStandardOutputSpool();
  std::fflush(stdout);
  if (!message.empty()) WriteAll(STDOUT_FILENO, message.data(), message.size());
  // _Exit runs no atexit handlers and flushes no stdio, hence the steps above.
  std::_Exit(exitCode);
}

}  // namespace

std::string RunTimeErrorMessage(uint16_t code, SrcLoc at) {
  // A line above 65535 wraps: 70000 prints as 1170.
  char text[64];
  std::snprintf(text, sizeof text, "Runtime error %03u at %04X:%04X.", static_cast<unsigned>(code),
                static_cast<unsigned>(SourceHash(at.file_name())), static_cast<unsigned>(at.line() & 0xFFFF));
  return text;
}

void StopProgram(int exitCode) { Finish(exitCode, std::string()); }

void RunTimeError(uint16_t code, SrcLoc at) {
  Finish(code, RunTimeErrorMessage(code, at) + "\r\n");
}

void SetTerminalRestore(void (*restore)()) { terminalRestore = restore; }

void RestoreTerminal() {
  void (*restore)() = terminalRestore;
  // Cleared before the call, so a stop inside the hook cannot run it again.
  terminalRestore = nullptr;
  if (restore) restore();
}

int StandardOutputFd() { return spoolFd >= 0 ? spoolFd : STDOUT_FILENO; }

void SpoolStandardOutput() {
  if (spoolFd >= 0) return;
  std::FILE* tmp = std::tmpfile();
  // The duplicate keeps the temporary file alive after fclose; if either step fails, output goes
  // straight to standard output.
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

// Pointers are borrowed: a file must be unregistered before it is destroyed.
void RegisterOpenFile(TextFile* f) {
  if (std::find(openFiles.begin(), openFiles.end(), f) == openFiles.end()) openFiles.push_back(f);
}

void UnregisterOpenFile(TextFile* f) { openFiles.erase(std::remove(openFiles.begin(), openFiles.end(), f), openFiles.end()); }

void FlushOpenFiles() {
  for (TextFile* f : openFiles) WriteOutHeldText(*f);
}
