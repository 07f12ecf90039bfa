#include "form/progress_bar.h"

#include <algorithm>
#include <string>

#include "text/chars.h"

namespace {

constexpr uint8_t White = 15, LightRed = 12, Yellow = 14, Black = 0;
constexpr std::string_view Caption = "We be jammin...";

std::string_view Repeated(uint8_t ch, uint8_t count) {
  static const std::string shades(ProgressBarMax, static_cast<char>(LightShade));
  static const std::string blocks(ProgressBarMax, static_cast<char>(FullBlock));
  return std::string_view(ch == LightShade ? shades : blocks).substr(0, count);
}

// The first lines done at which the bar shows more cells than `cells`.
uint64_t NextBarChange(uint8_t cells, uint32_t total) {
  const uint8_t width = ProgressWidth(total);
  if (cells >= width) return ProgressNever;
  // Smallest d with 2*d*width + total >= 2*(cells+1)*total.
  const uint64_t num = (2 * uint64_t{cells} + 1) * total;
  const uint64_t den = 2 * uint64_t{width};
  return (num + den - 1) / den;
}

// The bar counts in 32 bits; lines past that are past its end anyway.
uint32_t Done32(uint64_t done) { return static_cast<uint32_t>(std::min<uint64_t>(done, UINT32_MAX)); }

}  // namespace

uint8_t ProgressWidth(uint32_t total) { return static_cast<uint8_t>(std::min<uint32_t>(total, ProgressBarMax)); }

uint8_t ProgressCells(uint32_t done, uint32_t total) {
  const uint8_t width = ProgressWidth(total);
  if (width == 0) return 0;
  // done / (total / width), rounded half up, in exact integer arithmetic.
  const uint64_t cells = (2 * uint64_t{done} * width + total) / (2 * uint64_t{total});
  return static_cast<uint8_t>(std::min<uint64_t>(cells, width));
}

void ShowProgress(Console& con, uint32_t done, uint32_t total, std::string_view caption, bool init) {
  SetWindow(con, 1, 1, ScreenCols, ScreenRows);
  SetCursorLines(con, 32, con.CursorEnd);
  if (init) {
    SetForeground(con, White);
    SetBackground(con, Black);
    MoveCursor(con, 1, 24);
    ClearToLineEnd(con);
    WriteText(con, caption);
    MoveCursor(con, 1, 25);
    ClearToLineEnd(con);
    SetForeground(con, LightRed);
    WriteText(con, Repeated(LightShade, ProgressWidth(total)));
  }
  MoveCursor(con, 1, 25);
  SetForeground(con, Yellow);
  SetBackground(con, Black);
  WriteText(con, Repeated(FullBlock, ProgressCells(done, total)));
  PresentIfDue(con);  // both rows drawn: a whole frame
}

uint64_t ProgressBar::Begin(uint32_t total) {
  Total = total;
  ShowProgress(Con, 0, total, Caption, true);
  NextChange = NextBarChange(0, total);
  return std::min(NextChange, ProgressLookLines);
}

uint64_t ProgressBar::Tell(uint64_t done) {
  if (done >= NextChange) {
    ShowProgress(Con, Done32(done), Total, std::string_view(), false);
    NextChange = NextBarChange(ProgressCells(Done32(done), Total), Total);
  } else {
    // The console's clock while the bar stands still; asked after every
    // line, it would cost a job on a terminal about a tenth of its time.
    PresentIfDue(Con);
  }
  return std::min(NextChange, NextProgressLook(done));
}

void ProgressBar::End(uint64_t) {
  for (int row = 24; row <= 25; ++row) {
    MoveCursor(Con, 1, row);
    ClearToLineEnd(Con);
  }
}
