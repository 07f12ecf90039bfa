#include "dialogs/screen_save.h"

#include <cstring>
#include <new>

#include "files/program_stop.h"

void InitDialogs(Dialogs& d, Console& con) {
  d.Con = &con;
  d.Snapshots.clear();
  d.FrameAttr = IsMonoDisplay(d) ? 112 : 30;
  d.Colors = ChoiceColors{};
  d.Frame = FrameChars{};
}

bool IsMonoDisplay(const Dialogs& d) { return d.Con->Mono; }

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
  ScreenTouched(con);
  d.Snapshots.resize(handle.Mark);
  // The window current now, not the one at saving time, decides the bottom:
  // after a one-row window on row 11 only rows 1-11 remain.
  SetWindow(con, 1, 1, ScreenCols, WindowBottom(con));
  MoveCursor(con, curX, curY);
}

void SetCursorShape(Dialogs& d, int16_t startLine, int16_t endLine) {
  if (startLine == 0 && endLine == 0) {
    SetCursorLines(*d.Con, 32, 0);  // bit 5 of the start line: no cursor
    return;
  }
  SetCursorLines(*d.Con, static_cast<uint8_t>(startLine & 0xFF), static_cast<uint8_t>(endLine & 0xFF));
}

void SetColors(Dialogs& d, uint8_t fore, uint8_t back) {
  SetForeground(*d.Con, fore);
  SetBackground(*d.Con, back);
}

void SetChoiceColors(Dialogs& d, uint8_t box, uint8_t title, uint8_t option, uint8_t highlight) {
  ChoiceColors& c = d.Colors;
  if (IsMonoDisplay(d))
    c = ChoiceColors{0, 7, 0, 7, 0, 7, 15, 0};
  else
    c = ChoiceColors{14, 9, 14, 9, 14, 9, 0, 7};
  if (box != 0) {
    c.BoxFore = box;
    c.BoxBack = 0;
  }
  if (title != 0) {
    c.TitleFore = title;
    c.TitleBack = 0;
  }
  if (option != 0) {
    c.OptionFore = option;
    c.OptionBack = 0;
  }
  if (highlight != 0) {
    c.HighFore = 0;
    c.HighBack = highlight;
  }
}
