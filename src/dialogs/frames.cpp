/*
 * Draws frames and fills on the text screen. FramedWindow, DoubleBox and FillArea place characters
 * through PutCharAt and so work within the console's window and colours, while FillRows copies
 * into screen memory and touches neither. FramedWindow leaves the window set to the inside of the
 * frame, ready for text.
 */
#include "dialogs/frames.h"

#include <cstring>
#include <string_view>

namespace {

void PutCharAt(Console& con, int col, int row, uint8_t ch) {
  // Outside the window MoveCursor does nothing and the character lands just
  // after the previous one, as on the PC.
  MoveCursor(con, col, row);
  const char c = static_cast<char>(ch);
  WriteText(con, std::string_view(&c, 1));
}

}  // namespace

void SetFrameChars(Dialogs& d, uint8_t style) {
  FrameChars& f = d.Frame;
  switch (style) {
    case 0: f = FrameChars{32, 32, 32, 32, 32, 32, 32}; break;
    case 1: f = FrameChars{196, 196, 179, 218, 191, 192, 217}; break;
    case 2: f = FrameChars{205, 205, 186, 201, 187, 200, 188}; break;
    case 3: f = FrameChars{223, 220, 219, 219, 219, 219, 219}; break;
    // An unknown style keeps the characters of the last one.
    default: break;
  }
}

// The attribute is the background times 16 plus the foreground: 30 is 14 on 1, 112 is 0 on 7.
void UseFrameAttr(Dialogs& d) {
  SetForeground(*d.Con, d.FrameAttr & 0x0F);
  SetBackground(*d.Con, d.FrameAttr / 16);
}

// The drawing order matters where shapes run off the window: each character
// that cannot be placed lands after the one before it.
void FramedWindow(Dialogs& d, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right, uint8_t style) {
  Console& con = *d.Con;
  SetFrameChars(d, style);
  const FrameChars& f = d.Frame;
  const int t = top, l = left, b = bottom, r = right;

  SetWindow(con, 1, 1, ScreenCols, WindowBottom(con) - 1);
  UseFrameAttr(d);

  PutCharAt(con, l, t, f.TopLeft);
  // Only the corner is positioned; the line follows the cursor from there.
  for (int i = 1; i <= r - l - 1; ++i) {
    const char c = static_cast<char>(f.TopLine);
    WriteText(con, std::string_view(&c, 1));
  }
  PutCharAt(con, r, t, f.TopRight);
  for (int row = t + 1; row <= b - 1; ++row) PutCharAt(con, r, row, f.Side);
  PutCharAt(con, r, b, f.BottomRight);
  for (int col = r - 1; col >= l; --col) PutCharAt(con, col, b, f.BottomLine);
  PutCharAt(con, l, b, f.BottomLeft);
  for (int row = b - 1; row >= t + 1; --row) PutCharAt(con, l, row, f.Side);

  // The shadow is blanks in black on black, below and to the left. For top 5, left 10, bottom 12,
  // right 40 it fills row 13 from column 9 to 39, then column 9 from row 13 up to 6.
  SetForeground(con, 0);
  SetBackground(con, 0);
  for (int col = l - 1; col <= r - 1; ++col) PutCharAt(con, col, b + 1, ' ');
  for (int row = b + 1; row >= t + 1; --row) PutCharAt(con, l - 1, row, ' ');

  // Inside this window ClearWindow cannot wipe the frame. The colours are chosen again because the
  // shadow left black on black.
  SetWindow(con, l + 1, t + 1, r - 1, b - 1);
  UseFrameAttr(d);
  ClearWindow(con);
}

void DoubleBox(Dialogs& d, int16_t left, int16_t top, int16_t right, int16_t bottom) {
  Console& con = *d.Con;
  PutCharAt(con, left, top, 201);
  PutCharAt(con, right, top, 187);
  PutCharAt(con, left, bottom, 200);
  PutCharAt(con, right, bottom, 188);
  for (int row = top + 1; row <= bottom - 1; ++row) {
    PutCharAt(con, left, row, 186);
    PutCharAt(con, right, row, 186);
  }
  for (int col = left + 1; col <= right - 1; ++col) {
    PutCharAt(con, col, top, 205);
    PutCharAt(con, col, bottom, 205);
  }
}

void FillArea(Dialogs& d, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right, uint8_t ch, uint8_t fore) {
  Console& con = *d.Con;
  SetWindow(con, 1, 1, ScreenCols, ScreenRows);
  // The background stays as the caller left it.
  SetForeground(con, fore);
  for (int row = top; row <= bottom; ++row)
    for (int col = left; col <= right; ++col) PutCharAt(con, col, row, ch);
}

void FillRows(Dialogs& d, uint8_t firstRow, uint8_t lastRow, uint8_t ch, uint8_t attr) {
  Console& con = *d.Con;
  // Rows count from 0 here, so ScreenRows - 1 is the last and the copy stays within the visible
  // rows. A firstRow beyond lastRow copies nothing.
  if (lastRow > ScreenRows - 1) lastRow = ScreenRows - 1;
  uint8_t image[RowBytes];
  for (int i = 0; i < RowBytes; i += 2) {
    image[i] = ch;
    image[i + 1] = attr;
  }
  // One block move per row, like the PC's screen memory writes.
  for (int r = firstRow; r <= lastRow; ++r) std::memcpy(con.Mem + r * RowBytes, image, RowBytes);
}
