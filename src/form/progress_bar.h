// The form's progress: the caption "We be jammin..." on screen row 24 and a
// bar of up to 78 cells on row 25 while a job runs, both rows cleared at its
// end.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/console.h"
#include "format/progress.h"

// The bar never goes past this column of row 25.
constexpr uint8_t ProgressBarMax = 78;

// Draws the bar for done of total lines on row 25; with init it first writes
// the caption on row 24 and the bar's background.
void ShowProgress(Console& con, uint32_t done, uint32_t total, std::string_view caption, bool init);
// Cells of the bar: total up to 78, else 78.
uint8_t ProgressWidth(uint32_t total);
// Filled cells for done of total: done * width / total, halves rounded up,
// never more than the width.
uint8_t ProgressCells(uint32_t done, uint32_t total);

// The bar as a job's progress sink. Nothing else draws while the job runs,
// so the bar is redrawn only where it gains a cell; between those the
// console still gets its chance to show the screen (and the terminal to see
// a signal) every 64 lines.
struct ProgressBar final : ProgressSink {
  explicit ProgressBar(Console& con) : Con(con) {}
  uint64_t Begin(uint32_t total) override;
  uint64_t Tell(uint64_t done) override;
  void End(uint64_t done) override;

  Console& Con;
  uint32_t Total = 0;
  uint64_t NextChange = 0;  // the lines done at which the bar gains a cell
};
