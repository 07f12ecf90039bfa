#include "dialogs/screen_save.h"

#include <cstring>
#include <new>

#include "process/program_stop.h"

// The console keeps one screen memory for both display kinds, so unlike the
// PC there is no segment to pick here.
void SaveScreen(Dialogs& d, uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t& curX, uint8_t& curY,
                SaveHandle& handle) {
  Console& con = *d.Con;
  const size_t depth = d.Snapshots.size();
  if ((depth + 1) * ScreenBytes > d.HeapBudget) RunTimeError(IoOutOfMemory);
  try {
    d.Snapshots.push_back(std::make_unique<ScreenSnapshot>());
  } catch (const std::bad_alloc&) {
    RunTimeError(IoOutOfMemory);
  }
  handle.Mark = static_cast<uint16_t>(depth);
  curX = CursorColumn(con);
  curY = CursorRow(con);
  std::memcpy(d.Snapshots.back()->data(), con.Mem, ScreenBytes);
  SetWindow(con, x1, y1, x2, y2);
}

void RestoreScreen(Dialogs& d, uint8_t curX, uint8_t curY, SaveHandle handle) {
  Console& con = *d.Con;
  // A handle whose block is already released has nothing to give back.
  if (handle.Mark >= d.Snapshots.size()) return;
  std::memcpy(con.Mem, d.Snapshots[handle.Mark]->data(), ScreenBytes);
  d.Snapshots.resize(handle.Mark);
  // The window current now, not the one at saving time, decides the bottom:
  // after a one-row window on row 11 only rows 1-11 remain.
  SetWindow(con, 1, 1, ScreenCols, WindowBottom(con));
  MoveCursor(con, curX, curY);
}
