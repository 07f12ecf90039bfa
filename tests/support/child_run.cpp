/*
 * Test bodies run in forked children while the parent gathers what they write through pipes or a
 * pseudo-terminal. RunInChild is the base: it feeds standard input, drains both outputs until they
 * close, then reaps the child and turns its status into a ChildResult. RunUnprivileged wraps the
 * body in a change of user, and OnTerminal forks by itself and gives back a single stream.
 */
#include "support/child_run.h"

#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

void WriteAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    const ssize_t w = write(fd, p, n);
    if (w <= 0) return;
    p += w;
    n -= static_cast<size_t>(w);
  }
}

}  // namespace

void Report(const std::string& text) { WriteAll(STDOUT_FILENO, text.data(), text.size()); }

ChildResult RunInChild(const std::function<void()>& body, const std::string& input) {
  ChildResult r;
  int out[2], err[2], in[2];
  if (pipe(out) != 0 || pipe(err) != 0 || pipe(in) != 0) return r;
  // Text still buffered at the fork would be copied into the child and come out twice, once from
  // each process.
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return r;
  if (pid == 0) {
    close(out[0]);
    close(err[0]);
    close(in[1]);
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    dup2(in[0], STDIN_FILENO);
    close(out[1]);
    close(err[1]);
    close(in[0]);
    body();
    std::fflush(nullptr);
    // _exit runs no atexit handlers or static destructors, which belong to the test process, hence
    // the flush by hand before it.
    _exit(ChildReturned);
  }
  // While the parent held a write end itself, its reads would never see the end of the output.
  close(out[1]);
  close(err[1]);
  close(in[0]);
  WriteAll(in[1], input.data(), input.size());
  close(in[1]);
  // Both at once: a child that fills one pipe while the other is read
  // would wait for ever.
  pollfd streams[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* into[2] = {&r.Out, &r.Err};
  while (streams[0].fd >= 0 || streams[1].fd >= 0) {
    if (poll(streams, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (streams[i].fd < 0 || streams[i].revents == 0) continue;
      char buf[4096];
      const ssize_t n = read(streams[i].fd, buf, sizeof buf);
      if (n > 0) {
        into[i]->append(buf, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(streams[i].fd);
        // poll passes over a negative descriptor, so the other stream goes on alone; the loop ends
        // when both are -1.
        streams[i].fd = -1;
      }
    }
  }
  for (const pollfd& p : streams)
    if (p.fd >= 0) close(p.fd);
  int status = 0;
  waitpid(pid, &status, 0);
  r.Exited = WIFEXITED(status);
  r.Code = r.Exited ? WEXITSTATUS(status) : -1;
  return r;
}

bool BecomeUnprivileged() {
  // The user id goes last: once root is given up, setgroups and setgid would be refused.
  return geteuid() != 0 || (setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0);
}

ChildResult RunUnprivileged(const std::function<void()>& body) {
  return RunInChild([&] {
    if (!BecomeUnprivileged()) _exit(ChildCannotSetUp);
    body();
  });
}

std::string OnTerminal(const std::function<void()>& body, bool& ok) {
  int master = -1, slave = -1;
  termios raw{};
  cfmakeraw(&raw);
  ok = openpty(&master, &slave, nullptr, &raw, nullptr) == 0;
  if (!ok) return "";
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(slave, STDOUT_FILENO);
    close(master);
    close(slave);
    body();
    _exit(ChildReturned);
  }
  close(slave);
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = read(master, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  close(master);
  waitpid(pid, nullptr, 0);
  return out;
}
