// Reading the console's screen memory back in tests: a row as its 80
// character bytes, the attributes of a row, and one cell's attribute.
// Rows and columns count from 1, as on the screen.
#pragma once

#include <cstdint>
#include <string>

#include "console/console.h"

std::string ScreenRow(const Console& con, int row);
std::string RowAttrs(const Console& con, int row);
uint8_t CellAttr(const Console& con, int col, int row);
