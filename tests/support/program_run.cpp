#include "support/program_run.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "paper/document_module.h"
#include "support/child_run.h"
#include "support/scratch_dir.h"

namespace {

// The program where user 65534 may run it: a copy in a folder of its own that
// anyone may enter, made once per test process (the clone's folder, a home
// folder of mode 700, may be closed to that user). Empty when the copy
// fails.
const std::string& ProgramForAnyone() {
  struct Copy {
    // Removed when the test process ends, not when a child forked from it
    // does.
    std::unique_ptr<ScratchDir> Dir = std::make_unique<ScratchDir>();
    const pid_t Owner = ::getpid();
    std::string Path;
    Copy() {
      namespace fs = std::filesystem;
      const fs::perms open = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec;
      std::error_code ec;
      const fs::path copy = Dir->Path / "leaftrim";
      fs::permissions(Dir->Path, open, ec);
      if (!ec) fs::copy_file(LeaftrimProgram, copy, ec);
      if (!ec) fs::permissions(copy, open, ec);
      // The document module beside it, where the program looks first.
      const fs::path module = Dir->Path / DocumentModuleFile;
      if (!ec) fs::copy_file(fs::path(LeaftrimProgram).parent_path() / DocumentModuleFile, module, ec);
      if (!ec) fs::permissions(module, open, ec);
      if (!ec) Path = copy.string();
    }
    ~Copy() {
      if (::getpid() != Owner) static_cast<void>(Dir.release());
    }
    Copy(const Copy&) = delete;
    Copy& operator=(const Copy&) = delete;
  };
  static const Copy copy;
  return copy.Path;
}

}  // namespace

ProgramResult RunProgram(const ProgramRun& run) {
  ProgramResult r;
  // Made before the fork: a child's copy would never be removed.
  const std::string& program = !run.Program.empty() ? run.Program
                               : run.Unprivileged   ? ProgramForAnyone()
                                                    : LeaftrimProgram;
  // Made before the fork too: a child of a process with threads may not
  // allocate.
  std::vector<std::string> env = run.Env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry(*e);
    const std::string_view name = entry.substr(0, entry.find('=') + 1);
    if (std::none_of(run.Env.begin(), run.Env.end(), [&](const std::string& set) { return set.starts_with(name); }))
      env.emplace_back(entry);
  }
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  int in[2], out[2], err[2];
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return r;
  if (run.OutputTerminal) {
    termios raw{};
    ::cfmakeraw(&raw);
    if (::openpty(&out[0], &out[1], nullptr, &raw, nullptr) != 0) return r;
    ::fcntl(out[0], F_SETFD, FD_CLOEXEC);
    ::fcntl(out[1], F_SETFD, FD_CLOEXEC);
  } else if (::pipe2(out, O_CLOEXEC) != 0) {
    return r;
  }
  // A program that stops reading early must not end the test with SIGPIPE;
  // the child gets the default back before it starts.
  std::signal(SIGPIPE, SIG_IGN);
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) return r;
  if (pid == 0) {
    std::signal(SIGPIPE, SIG_DFL);
    if (run.NoTerminal) ::setsid();
    if (run.Unprivileged && (program.empty() || !BecomeUnprivileged())) ::_exit(ProgramCannotSetUp);
    if (run.FileSizeLimit > 0) {
      // As a shell's ulimit leaves it: the program must not die of SIGXFSZ.
      std::signal(SIGXFSZ, SIG_DFL);
      const rlimit limit{static_cast<rlim_t>(run.FileSizeLimit), static_cast<rlim_t>(run.FileSizeLimit)};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (run.InputFrom.empty()) {
      ::dup2(in[0], STDIN_FILENO);
    } else {
      const int fd = ::open(run.InputFrom.c_str(), O_RDONLY);
      if (fd < 0 || ::dup2(fd, STDIN_FILENO) < 0) ::_exit(ProgramCannotSetUp);
    }
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    for (int fd : run.Closed) ::close(fd);
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (const std::string& a : run.Args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  size_t sent = 0;
  int toChild = in[1];
  // A blocking write of more than the pipe holds would wait for a child
  // that itself waits for its output to be read.
  ::fcntl(toChild, F_SETFL, O_NONBLOCK);
  if (run.Input.empty()) {
    ::close(toChild);
    toChild = -1;
  }
  bool outOpen = true, errOpen = true;
  while (outOpen || errOpen) {
    pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {toChild, POLLOUT, 0}};
    if (!outOpen) fds[0].fd = -1;
    if (!errOpen) fds[1].fd = -1;
    if (::poll(fds, 3, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    char buf[65536];
    for (int i = 0; i < 2; ++i) {
      if (fds[i].revents == 0) continue;
      const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n > 0)
        (i == 0 ? r.Out : r.Err).append(buf, static_cast<size_t>(n));
      else  // a pipe's end, or a terminal's EIO once the program has gone
        (i == 0 ? outOpen : errOpen) = false;
    }
    if (outOpen && r.Out.size() >= run.OutputRead) {
      ::close(out[0]);
      out[0] = -1;
      outOpen = false;
    }
    if (toChild >= 0 && fds[2].revents != 0) {
      const ssize_t n = ::write(toChild, run.Input.data() + sent, run.Input.size() - sent);
      if (n > 0) sent += static_cast<size_t>(n);
      if ((n < 0 && errno != EAGAIN) || sent == run.Input.size()) {
        ::close(toChild);
        toChild = -1;
      }
    }
  }
  if (toChild >= 0) ::close(toChild);
  if (out[0] >= 0) ::close(out[0]);
  ::close(err[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  r.Exited = WIFEXITED(status);
  r.Code = r.Exited ? WEXITSTATUS(status) : -1;
  r.Signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return r;
}

uint64_t BytesWritten(pid_t pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  for (std::string word; io >> word;) {
    uint64_t n = 0;
    if (!(io >> n)) break;
    if (word == "wchar:") return n;
  }
  return 0;
}
