/*
 * Directs page output, user messages and emergency writes to the standard descriptors. Page
 * writers ask StandardOutputFd where to write; it gives standard output itself or a temporary
 * file, which FlushStandardOutputSpool later copies out. How that copy went stays in spoolError
 * and outputGone for the stop to read. WriteAll waits until everything is written, while
 * WriteWithin keeps to a deadline and serves the line erasing that a signal handler may run.
 */
#include "process/standard_streams.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

#include "process/run_time_errors.h"
#include "process/version.h"

namespace {

// Process-wide by nature: there is one set of standard streams.
int spoolFd = -1;
int spoolError = 0;
bool screenOnTerminal = false;
bool outputGone = false;
// Which of the standard descriptors 0 to 2 were closed at the start.
bool closedAtStart[3] = {false, false, false};
// The width of the line redrawn in place on standard error, for the stops
// (and the stop signal's alarm) to erase.
volatile sig_atomic_t standardErrorLine = 0;

int64_t MonotonicMs() {
  struct timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace

void GuardStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    // Only EBADF means closed; a descriptor that is open is left as it is.
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    closedAtStart[fd] = true;
    // The lowest free number: this one, as those below it are open.
    const int null = ::open("/dev/null", O_RDWR);
    // Needed only when open gave another number; otherwise null is fd itself and must stay open.
    if (null >= 0 && null != fd) {
      ::dup2(null, fd);
      ::close(null);
    }
  }
}

bool StandardStreamWasClosed(int fd) { return fd >= 0 && fd <= 2 && closedAtStart[fd]; }

int StandardOutputFd() {
  // The screen is on a terminal and standard output is a terminal: take it
  // to be the screen's, and hold the pages.
  if (spoolFd < 0 && screenOnTerminal && ::isatty(STDOUT_FILENO)) SpoolStandardOutput();
  return spoolFd >= 0 ? spoolFd : STDOUT_FILENO;
}

void SpoolStandardOutput() {
  if (spoolFd >= 0) return;
  std::FILE* tmp = std::tmpfile();
  // The duplicate keeps the file alive after fclose; tmpfile leaves it no lasting name, so it
  // vanishes once spoolFd is closed.
  if (tmp) spoolFd = ::dup(::fileno(tmp));
  if (tmp) std::fclose(tmp);
}

void FlushStandardOutputSpool() {
  if (spoolFd < 0) return;
  // What stdio still buffers goes out ahead of the spooled pages.
  std::fflush(stdout);
  char buf[65536];
  ssize_t n;
  ::lseek(spoolFd, 0, SEEK_SET);
  // A reader that has gone gives EPIPE here, not SIGPIPE's death.
  struct sigaction ignore {
  }, was{};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &was);
  // The first failed write ends the copy, and spoolError is not cleared afterwards, so a later
  // flush copies nothing.
  while (spoolError == 0 && (n = ::read(spoolFd, buf, sizeof buf)) > 0)
    spoolError = WriteAll(STDOUT_FILENO, buf, static_cast<size_t>(n));
  ::sigaction(SIGPIPE, &was, nullptr);
  if (spoolError == EPIPE) NoteStandardOutputGone();
  ::close(spoolFd);
  spoolFd = -1;
}

void SetScreenOnTerminal(bool on) { screenOnTerminal = on; }

int StandardOutputSpoolError() { return spoolError; }

void NoteStandardOutputGone() { outputGone = true; }

bool StandardOutputGone() { return outputGone; }

void WriteStandardOutput(std::string_view text) { WriteAll(StandardOutputFd(), text.data(), text.size()); }

void WriteStandardError(std::string_view text) { WriteAll(STDERR_FILENO, text.data(), text.size()); }

std::string MessageLine(std::string_view name, std::string_view reason) {
  return MessageLine(Printable(name) + ": " + std::string(reason));
}

std::string MessageLine(std::string_view reason) {
  return std::string(ProgramName) + ": " + std::string(reason) + "\n";
}

bool StandardErrorIsTerminal() { return ::isatty(STDERR_FILENO) != 0; }

bool StandardOutputIsTerminal() { return ::isatty(STDOUT_FILENO) != 0; }

// Equal device numbers mean one terminal, even where the two descriptors were opened separately.
bool StandardOutputIsStandardErrorsTerminal() {
  struct stat out, err;
  return ::isatty(STDOUT_FILENO) && ::isatty(STDERR_FILENO) && ::fstat(STDOUT_FILENO, &out) == 0 &&
         ::fstat(STDERR_FILENO, &err) == 0 && out.st_rdev == err.st_rdev;
}

void SetStandardErrorLine(size_t width) {
  standardErrorLine = static_cast<sig_atomic_t>(std::min<size_t>(width, 4096));
}

void EraseStandardErrorLine() {
  static const char spaces[] = "                                                                ";
  size_t width = static_cast<size_t>(standardErrorLine);
  // Cleared before the writes, so the alarm's handler cutting in during them finds 0 and does not
  // erase again.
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

int WriteAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    // A write of 0 bytes sets no errno; EIO stands in for it, so the loop cannot spin.
    if (w <= 0) return w < 0 ? errno : EIO;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return 0;
}

void WriteWithin(int fd, const char* p, size_t n, int ms) {
  const int saved = errno;
  const int flags = ::fcntl(fd, F_GETFL);
  // The flag belongs to the open file, which other processes may share, so it is put back below.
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
    // Waits only for the time left: with ms 200 and 150 gone, poll gets 50. A poll cut short by a
    // signal gives -1, and the loop tries again.
    if (left <= 0 || ::poll(&wait, 1, static_cast<int>(left)) == 0) break;
  }
  if (flags >= 0 && !(flags & O_NONBLOCK)) ::fcntl(fd, F_SETFL, flags);
  errno = saved;
}
