// The progress of a job run from the command line: a line on standard error
// while it runs on a terminal, or nothing. Either looks for a stop signal
// whenever the job tells it how far it got, so a signal ends the run
// between two lines, as it ends the form's.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "format/progress.h"
#include "process/standard_streams.h"

// The line is redrawn at most this often.
constexpr uint64_t ProgressLineMs = 100;

// "leaftrim: 42% (420 of 1000 lines)", or "leaftrim: 420 lines" when total is
// 0 (not counted).
std::string ProgressLineText(uint64_t done, uint32_t total);

// A steady clock in milliseconds.
uint64_t SteadyMs();

// The line, drawn in place ("\r") once the job has run for ProgressLineMs,
// and erased at its end, or by the stop when a signal or a run-time error
// ends the job: nothing is left of it on the terminal. A job that ends
// sooner shows nothing.
struct ProgressLine final : ProgressSink {
  uint64_t Begin(uint32_t total) override;
  uint64_t Tell(uint64_t done) override;
  void End(uint64_t done) override;

  // Where the line goes and what time it is: standard error and SteadyMs,
  // unless a test sets its own.
  void (*Write)(std::string_view) = WriteStandardError;
  uint64_t (*NowMs)() = SteadyMs;
  uint32_t Total = 0;
  uint64_t DrawnMs = 0;  // when it was last drawn, or the job began
  size_t Shown = 0;      // characters of the line on the terminal now
};

// Nothing shown.
struct QuietProgress final : ProgressSink {
  uint64_t Begin(uint32_t) override { return ProgressLookLines; }
  uint64_t Tell(uint64_t done) override;
  void End(uint64_t) override {}
};
