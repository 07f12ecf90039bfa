// What a page line looks like on the screen: its code page 437 cells, or its
// characters as themselves for a terminal that shows any character. Both are
// the cells ReadLineCells (text/line_cells.h) reads the line into, as the
// pages' survey and the documents count them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "format/page_format.h"

// The screen cells of one page line: each cell as the code page 437 byte of
// its character's glyph where it has one (é, ░, ─, •; a code page 437 job's
// bytes as they are, a tab as spaces), else BlackSquare, a wide character's
// two cells two of them. A mark on a cell (a combining accent) is left out:
// the screen has no room for it.
std::string LineCells(std::string_view line, PageEncoding encoding);

// The characters of a page line cell for cell as LineCells counts them: each
// as itself (a code page 437 byte, or a control character, as its glyph; a
// C1 control as BlackSquare's), a
// wide one followed by 0 for its right half; with marks, the line's marks
// (combining accents, zero-width characters), each on its cell.
std::u32string LineCharacters(std::string_view line, PageEncoding encoding, std::vector<CellMark>* marks = nullptr);
