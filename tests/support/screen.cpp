/*
 * Copies cells out of console memory, where each character byte is followed by its attribute byte.
 */
#include "support/screen.h"

std::string RowText(const Console& con, int row, int col, int length) {
  std::string s(static_cast<size_t>(length), ' ');
  for (int c = 0; c < length; ++c) s[static_cast<size_t>(c)] = static_cast<char>(con.Mem[CellOffset(col + c, row)]);
  return s;
}

std::string RowAttrs(const Console& con, int row) {
  std::string s(ScreenCols, '\0');
  // Column 1 lands at index 0 of the string.
  for (int c = 1; c <= ScreenCols; ++c) s[c - 1] = static_cast<char>(con.Mem[CellOffset(c, row) + 1]);
  return s;
}

uint8_t CellAttr(const Console& con, int col, int row) { return con.Mem[CellOffset(col, row) + 1]; }
