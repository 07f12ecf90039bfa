// A shell command run for a test, for the tools around the program (cmake,
// groff, bash): its exit code and everything it wrote.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

// Runs command with sh; gives its exit code (-1 when it did not exit) and
// what it wrote to both streams.
inline int Shell(const std::string& command, std::string& output) {
  output.clear();
  FILE* p = ::popen((command + " 2>&1").c_str(), "r");
  if (!p) return -1;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) output.append(buf, n);
  const int status = ::pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline bool Have(const std::string& tool) {
  std::string out;
  return Shell("command -v " + tool, out) == 0;
}
