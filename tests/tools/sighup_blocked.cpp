// Runs a program with SIGHUP blocked, as some shells and supervisors start
// their children, and writes how it ended to a file: its exit code, or 128
// plus the signal that ended it. It outlives a hang-up of its terminal
// itself, SIGHUP being blocked for it too.
//   sighup_blocked STATUS-FILE PROGRAM [ARG...]
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: sighup_blocked STATUS-FILE PROGRAM [ARG...]\n");
    return 64;
  }
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGHUP);
  sigprocmask(SIG_BLOCK, &set, nullptr);
  const pid_t pid = fork();
  if (pid < 0) return 71;
  if (pid == 0) {
    execvp(argv[2], argv + 2);
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (std::FILE* f = std::fopen(argv[1], "w")) {
    std::fprintf(f, "%d\n", code);
    std::fclose(f);
  }
  return code;
}
