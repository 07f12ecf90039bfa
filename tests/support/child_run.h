// Runs a piece of a test in a forked child, for what ends the process (the
// program stops) or must not touch the test process (user ids, mounts,
// resource limits). The child's standard output and standard error are
// collected apart.
#pragma once

#include <functional>
#include <string>

struct ChildResult {
  bool Exited = false;  // ended through exit, not a signal
  int Code = -1;        // exit code when Exited
  std::string Out;      // everything it wrote to standard output
  std::string Err;      // and to standard error
};

// Exit code of a child whose body returned instead of stopping.
constexpr int ChildReturned = 250;
// Exit code a body uses when the machine cannot set up what it needs.
constexpr int ChildCannotSetUp = 77;

// Runs body in a child with stdin fed from input (small: it must fit a
// pipe); body may end the process.
ChildResult RunInChild(const std::function<void()>& body, const std::string& input = "");

// In a child process: as root, gives up every group and becomes the
// unprivileged user 65534 (any other user stays who it is); false when
// that fails.
bool BecomeUnprivileged();

// As RunInChild, but the body runs as the unprivileged user 65534 when the
// test runs as root (where permissions stop no open). Exits with
// ChildCannotSetUp when that user cannot be taken.
ChildResult RunUnprivileged(const std::function<void()>& body);

// Runs body in a child whose standard output is a terminal (a raw pty, so
// bytes pass unchanged) and gives what reached it; ok is false, and nothing
// runs, where no pseudo-terminal can be had.
std::string OnTerminal(const std::function<void()>& body, bool& ok);

// Writes text to standard output unbuffered (a child's way to report).
void Report(const std::string& text);
