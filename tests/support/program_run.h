// The built program run as a child process in the current directory, for
// tests of its command line: standard input fed from a string, standard
// output and standard error collected apart.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

inline const std::string LeaftrimProgram = std::string(LEAFTRIM_BUILD_DIR) + "/leaftrim";
// The same program with a stop alarm of a fraction of a second
// (tests/tools/quick_stop.cpp), for tests that would wait out its own.
inline const std::string LeaftrimQuickStop = std::string(LEAFTRIM_BUILD_DIR) + "/leaftrim_quick_stop";

struct ProgramResult {
  bool Exited = false;  // ended through exit, not a signal
  int Code = -1;        // exit code when Exited
  int Signal = 0;       // the signal that ended it otherwise
  std::string Out, Err;
};

struct ProgramRun {
  std::vector<std::string> Args;  // after the program's name
  std::string Input;              // standard input: these bytes, then its end
  std::string InputFrom;          // standard input: this file instead
  bool NoTerminal = false;        // in a session of its own: no controlling terminal
  bool OutputTerminal = false;    // standard output a terminal (a raw pty); what reaches it is Out
  bool Unprivileged = false;      // as user 65534 when the test runs as root
  long FileSizeLimit = 0;         // bytes a file may grow to (SIGXFSZ at its default); 0: no limit
  std::vector<int> Closed;        // standard descriptors (0, 1, 2) the program starts without
  size_t OutputRead = SIZE_MAX;   // standard output's reader goes away after this many bytes
  // NAME=value: set in its environment, over what the test's holds.
  std::vector<std::string> Env;
  std::string Program;  // the program's path; empty: the build's
};

// Exit code of a child that could not become the unprivileged user.
constexpr int ProgramCannotSetUp = 77;

ProgramResult RunProgram(const ProgramRun& run);

// The usual case: these arguments, standard input empty.
inline ProgramResult RunProgram(const std::vector<std::string>& args, const std::string& input = "") {
  ProgramRun run;
  run.Args = args;
  run.Input = input;
  return RunProgram(run);
}

// The bytes the process pid has written so far, to any file (the system's
// count, /proc/PID/io); 0 once it has ended or where it cannot be read.
uint64_t BytesWritten(pid_t pid);
