// The connection to the print server: which server, why it cannot be
// reached, and SIGPIPE kept the program's around libcups.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "print/print_destinations.h"
#include "print/print_internal.h"
#include "process/run_time_errors.h"

namespace {

// The program asks no password on the terminal (the form may be on it): a
// server that wants one refuses the request, and its words say so.
const char* NoPassword(const char*, http_t*, const char*, const char*, void*) { return nullptr; }

// libcups gives every failed connection one reason, "Host is down": the
// system's own is had by trying the server's first address again.
std::string ReachReason(const std::string& host, int port, int msec) {
  const std::string service = std::to_string(port);
  http_addrlist_t* list = httpAddrGetList(host.c_str(), AF_UNSPEC, service.c_str());
  if (!list) return LastCupsError();
  int err = 0;
  const int fd = ::socket(httpAddrFamily(&list->addr), SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    err = errno;
  } else {
    if (::connect(fd, &list->addr.addr, static_cast<socklen_t>(httpAddrLength(&list->addr))) != 0) err = errno;
    if (err == EINPROGRESS) {
      pollfd p = {fd, POLLOUT, 0};
      const int n = ::poll(&p, 1, msec);
      socklen_t length = sizeof err;
      if (n == 0)
        err = ETIMEDOUT;
      else if (n < 0 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &length) != 0)
        err = errno;
    }
    ::close(fd);
  }
  httpAddrFreeList(list);
  return err != 0 ? std::strerror(err) : LastCupsError();
}

}  // namespace

PrintConnection::~PrintConnection() {
  SigpipeHeld held;
  cupsFreeDestInfo(Info);
  if (Dest) cupsFreeDests(1, Dest);
  httpClose(Http);
}

SigpipeHeld::SigpipeHeld() {
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  ::pthread_sigmask(SIG_BLOCK, &pipe, &Was);
  sigset_t pending;
  WasPending = ::sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
  ::sigaction(SIGPIPE, nullptr, &Action);
}

SigpipeHeld::~SigpipeHeld() {
  ::sigaction(SIGPIPE, &Action, nullptr);
  sigset_t pending;
  if (!WasPending && ::sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1) {
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    const timespec now = {0, 0};
    while (::sigtimedwait(&pipe, nullptr, &now) < 0 && errno == EINTR) {
    }
  }
  ::pthread_sigmask(SIG_SETMASK, &Was, nullptr);
}

http_t* ConnectToServer(int msec, PrintFault& fault) {
  SigpipeHeld held;
  cupsSetPasswordCB2(NoPassword, nullptr);
  const std::string name = PrintServerName();
  const std::string host = cupsServer();
  const int port = ippPort();
  http_t* http = httpConnect2(host.c_str(), port, nullptr, AF_UNSPEC, cupsEncryption(), 1, msec, nullptr);
  if (!http)
    fault = Fault(PrintFailure::NoServer,
                  "cannot reach the print server at " + Printable(name) + ": " + ReachReason(host, port, msec));
  return http;
}

PrintFault Fault(PrintFailure failure, std::string message) { return {failure, std::move(message)}; }

std::string LastCupsError() {
  const char* words = cupsLastErrorString();
  std::string text = words && *words ? words : ippErrorString(cupsLastError());
  while (!text.empty() && text.back() == '.') text.pop_back();
  return Printable(text);
}
