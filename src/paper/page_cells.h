// A line of the pages as a document's cells: which character stands in
// which column, read the way a terminal shows it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "paper/document.h"

// Reads line into cells (from the first column) and marks: a line that is
// valid UTF-8 as its characters, any other as code page 437 bytes (the
// glyphs of 128 to 255). A tab runs to the next multiple of 8 columns; a
// control character stays as it is, which a document draws blank; a wide
// character (text/columns.h) takes its column and WideTail the next; a combining accent is a
// mark on the column before it, and a zero-width character is dropped.
void ReadPaperCells(std::string_view line, std::u32string& cells, std::vector<CellMark>& marks);
