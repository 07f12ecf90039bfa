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
