// The text files' errors, with the PC run-time's rules: one pending error
// number for all files, reads and writes that do nothing while it is set,
// and the I/O test after each operation that stops the program on a pending
// error (unless the caller turned the tests off to take the error itself
// with LastIoError).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "process/run_time_errors.h"

struct IoState {
  uint16_t Pending = 0;  // the pending error number, shared by all files
  bool Checks = true;    // the I/O test runs after each operation
  // What a plain message of the pending error names: the file (empty
  // names as "standard input" or "standard output") and the system's error
  // number (0 when the error is the run-time's own, such as 106).
  std::string PendingFile;
  int PendingSysError = 0;
  std::string PendingReason;  // the reason in words, where it is not the number's
};

// Turns the I/O test off for a scope, so the caller can take errors itself.
struct IoChecksOff {
  explicit IoChecksOff(IoState& io) : Io(io), Was(io.Checks) { io.Checks = false; }
  ~IoChecksOff() { Io.Checks = Was; }
  IoChecksOff(const IoChecksOff&) = delete;
  IoChecksOff& operator=(const IoChecksOff&) = delete;
  IoState& Io;
  bool Was;
};

// Makes code the pending error, with what its plain message names (and the
// reason it gives, where the number's would not tell it), unless one is
// pending already: the first error stands until it is taken.
void SetIoError(IoState& io, uint16_t code, std::string_view file, int sysError = 0, std::string_view reason = {});

// Gives and clears the pending error.
uint16_t LastIoError(IoState& io);

// The pending error with what its plain message names; cleared as by
// LastIoError.
struct IoFault {
  uint16_t Code = 0;
  std::string File;
  int SysError = 0;
  std::string Reason;
};
IoFault TakeIoFault(IoState& io);

// Stops the program with the fault as its run-time error.
[[noreturn]] void RunTimeErrorOf(const IoFault& fault, SrcLoc at = SrcLoc::current());

// The I/O test: stops the program with the run-time error when an error is
// pending and the tests are on. Each text-file operation runs it itself.
void IoTest(IoState& io, SrcLoc at = SrcLoc::current());

// The error number for a failed system call (errno), for opens and writes.
uint16_t IoErrorFromErrno(int err, bool writing);
