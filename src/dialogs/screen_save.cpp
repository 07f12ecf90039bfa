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

SavedScreen::SavedScreen(Dialogs& d, PutBack what) : D(d), What(what) {
  const Console& con = *d.Con;
  Was = {.WinX1 = con.WinX1,
         .WinY1 = con.WinY1,
         .WinX2 = con.WinX2,
         .WinY2 = con.WinY2,
         .CurX = con.CurX,
         .CurY = con.CurY,
         .TextAttr = con.TextAttr,
         .CursorStart = con.CursorStart,
         .CursorEnd = con.CursorEnd,
         .View = con.View,
         .ViewKeys = con.ViewKeys};
  SaveScreen(d, 1, 1, ScreenCols, ScreenRows, CurX, CurY, Handle);
}

SavedScreen::~SavedScreen() {
  Restore();
  if (What != PutBack::All) return;
  Console& con = *D.Con;
  SetWindow(con, Was.WinX1, Was.WinY1, Was.WinX2, Was.WinY2);
  MoveCursor(con, Was.CurX, Was.CurY);
  con.TextAttr = Was.TextAttr;
  SetCursorLines(con, Was.CursorStart, Was.CursorEnd);
  con.View = Was.View;
  con.ViewKeys = Was.ViewKeys;
}

void SavedScreen::Restore() {
  if (Restored) return;
  Restored = true;
  RestoreScreen(D, CurX, CurY, Handle);
}
