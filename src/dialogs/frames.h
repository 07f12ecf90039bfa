// Framed windows with a shadow, double-line boxes and filled areas.
//
// Except in FillRows, positions are console columns and rows from 1, relative
// to the current window, and every character goes through WriteText at the
// cursor; nothing is clipped, so callers keep their shapes inside the window
// in force. Mind the argument orders: FramedWindow and FillArea take the row
// first, DoubleBox the column.
#pragma once

#include <cstdint>

#include "dialogs/dialogs.h"

// Style 0 spaces, 1 single line, 2 double line, 3 solid blocks; any other
// style keeps the characters of the previous call.
void SetFrameChars(Dialogs& d, uint8_t style);

// Draws the frame in FrameAttr's colours and a black shadow one row below and
// one column to the left, within rows 1 to (window bottom on entry) - 1; then
// makes the inside the window and clears it in the frame colours.
void FramedWindow(Dialogs& d, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right, uint8_t style);

// Foreground and background from FrameAttr.
void UseFrameAttr(Dialogs& d);

// A double-line rectangle in the current window and colours.
void DoubleBox(Dialogs& d, int16_t left, int16_t top, int16_t right, int16_t bottom);

// Makes the full screen the window and fills the rectangle with ch in text
// colour fore over the current background.
void FillArea(Dialogs& d, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right, uint8_t ch, uint8_t fore);

// Fills screen rows firstRow..lastRow (counted from 0, the last cut to 24)
// straight into screen memory with ch in attribute attr. Window, cursor and
// colours stay as they are.
void FillRows(Dialogs& d, uint8_t firstRow, uint8_t lastRow, uint8_t ch, uint8_t attr);
