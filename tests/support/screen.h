// Reading the console's screen memory back in tests: cells of a row as their
// character bytes, the attributes of a row, and one cell's attribute. Rows
// and columns count from 1, as on the screen.
#pragma once

#include <cstdint>
#include <string>

#include "console/console.h"

// length cells of row from column col (the whole row by default).
std::string RowText(const Console& con, int row, int col = 1, int length = ScreenCols);
std::string RowAttrs(const Console& con, int row);
uint8_t CellAttr(const Console& con, int col, int row);
