// Where a job's progress goes, out of the composer's sight: the form's bar on
// the screen, a line on standard error, or nowhere.
//
// The composer tells the sink only at the line counts the sink asks for, so
// a job pays one comparison a line and no call: a sink that wants to hear
// again after the next line asks for done + 1, one that never does for
// ProgressNever.
#pragma once

#include <cstdint>

constexpr uint64_t ProgressNever = UINT64_MAX;

// A sink that looks at something between its own changes (the clock, a stop
// signal) asks to hear every this many lines: a few microseconds' work, so
// the look costs a job next to nothing and still comes often.
constexpr uint64_t ProgressLookLines = 64;

// The next such look after done lines.
constexpr uint64_t NextProgressLook(uint64_t done) { return (done / ProgressLookLines + 1) * ProgressLookLines; }

struct ProgressSink {
  virtual ~ProgressSink() = default;
  // The job begins. total: the input's lines, 0 when they were not counted
  // in advance. Gives the lines done at which it next wants to hear.
  virtual uint64_t Begin(uint32_t total) = 0;
  // done lines are written. Gives the next count it wants to hear at.
  virtual uint64_t Tell(uint64_t done) = 0;
  // The job has written its done lines and closed its files.
  virtual void End(uint64_t done) = 0;
};
