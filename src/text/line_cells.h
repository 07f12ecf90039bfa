// A line of text as the cells of a grid, as a terminal shows it: the one
// reading of a page line that the pages' survey, the documents, the preview
// and its search share, so that a character stands in the same column in
// each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What a line's bytes are: code page 437 bytes, or UTF-8.
enum class Charset : uint8_t { Cp437, Utf8 };

// What the second cell of a wide character holds.
constexpr char32_t WideTail = 0x110000;

// A character that takes no cell of its own (a combining mark, a zero-width
// character), on the cell of the character before it.
struct CellMark {
  uint32_t Column = 0;
  char32_t Ch = 0;
};

// Reads line into cells, from the first column, and marks, in the order of
// their columns. In Cp437 every byte is one character: below 128 itself, else
// its code page glyph. In Utf8 a line of well-formed UTF-8 is its characters;
// one that holds a byte that begins none is code page 437 throughout, as a
// code page 437 text copied into UTF-8 pages is. A tab runs on to the next
// multiple of 8 columns in spaces; a control character keeps its cell, as
// itself; a character of CellWidth 2 takes its cell and WideTail the next;
// one of CellWidth 0 is a mark on the cell of the character before it (a
// wide one's first), and left out at the line's start.
void ReadLineCells(std::string_view line, Charset charset, std::u32string& cells, std::vector<CellMark>& marks);

// The number of cells ReadLineCells gives line.
size_t LineCellCount(std::string_view line, Charset charset);
