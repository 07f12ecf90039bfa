// Screen snapshots on a last-in-first-out stack: the whole screen memory and
// the cursor, taken before a dialog draws and put back after it.
#pragma once

#include <cstdint>

#include "dialogs/dialogs.h"

// Names a snapshot: the depth of the snapshot stack when it was taken.
struct SaveHandle {
  uint16_t Mark = 0xFFFF;  // no snapshot
};

// Takes a snapshot of all 8000 bytes of screen memory, reports the cursor
// (relative to the current window), then makes (x1, y1)-(x2, y2) the window.
// Stops the program with run-time error 203 when the 8000 bytes are not there.
void SaveScreen(Dialogs& d, uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t& curX, uint8_t& curY,
                SaveHandle& handle);

// Puts the snapshot back and frees it with every later one; the window becomes
// columns 1-80 down to the bottom row of the window current now, and the
// cursor goes to (curX, curY) in it when that position lies inside.
// Colours and cursor shape stay as they are.
void RestoreScreen(Dialogs& d, uint8_t curX, uint8_t curY, SaveHandle handle);

// What a saved screen gives back when it ends.
enum class PutBack : uint8_t {
  // The snapshot, by RestoreScreen's rules: what a dialog leaves.
  Snapshot,
  // The snapshot, then the window, the cursor, the colours, the cursor's
  // shape, the cell view and the keys asked for as they were: what a screen
  // of its own over the form leaves (the help, the preview).
  All,
};

// The whole screen saved while it lives: SaveScreen(1, 1, 80, 25) when it is
// made (the window is then the whole screen), RestoreScreen and what else
// what asks for when it ends, however the scope is left. Saved screens nest
// and end in the reverse order.
struct SavedScreen {
  SavedScreen(Dialogs& d, PutBack what);
  ~SavedScreen();
  SavedScreen(const SavedScreen&) = delete;
  SavedScreen& operator=(const SavedScreen&) = delete;

  // Puts the snapshot back now, for what is shown over the screen as it was
  // (a notice); the rest comes back at the end. Once: later calls, and the
  // end, put nothing back again.
  void Restore();

  Dialogs& D;
  const PutBack What;
  uint8_t CurX = 0, CurY = 0;
  SaveHandle Handle;
  bool Restored = false;
  // The console as it was, for PutBack::All.
  struct {
    uint8_t WinX1, WinY1, WinX2, WinY2, CurX, CurY;
    uint8_t TextAttr, CursorStart, CursorEnd;
    const CellView* View;
    bool ViewKeys;
  } Was;
};
