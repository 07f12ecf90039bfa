// The records the print floor answers with: what went wrong with a
// request, and a destination as the server tells of it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// What went wrong with a print request, for a caller that acts on it; the
// line that says it is the fault's Message (without the program's name).
enum class PrintFailure : uint8_t {
  None,
  NoServer,       // "cannot reach the print server at HOST: REASON"
  NoDestination,  // "QUEUE: no such destination; the destinations are A, B"
  NotAccepting,   // "QUEUE: not accepting jobs: REASON"
  Unsupported,    // "QUEUE: sides=two-sided-long-edge is not supported (supported: one-sided)"
  Refused,        // the server refused the job, or a step of it: "QUEUE: job 7 failed: REASON"
  Cancelled,      // called off part way, here or on the server: "QUEUE: job 7 cancelled"
};

struct PrintFault {
  PrintFailure Failure = PrintFailure::None;
  std::string Message;
  explicit operator bool() const { return Failure != PrintFailure::None; }
};

// A destination's state as the server tells it. A stopped one (cupsdisable)
// still takes jobs: they wait on the server until it is started again.
enum class PrinterState : uint8_t { Idle, Printing, Stopped };
// "idle", "printing", "stopped".
std::string_view PrinterStateWords(PrinterState state);

struct PrintDestination {
  std::string Name;  // the queue, with "/INSTANCE" for an instance of lpoptions
  bool Default = false;
  PrinterState State = PrinterState::Idle;
  bool Accepting = true;     // false: it rejects jobs (cupsreject)
  std::string StateMessage;  // why it is stopped or rejects, as its keeper said (may be empty)
};
