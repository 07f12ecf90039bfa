/*
 * Decodes a line character by character, with PutCell deciding how many columns each takes. The
 * first bytes that are not UTF-8 discard the cells and marks so far, and the whole line is read
 * again as code page 437, so one line never mixes the two.
 */
#include "paper/page_cells.h"

#include "text/code_page.h"
#include "text/columns.h"
#include "text/utf8.h"

namespace {

constexpr size_t TabWidth = 8;

void PutCell(char32_t ch, std::u32string& cells, std::vector<CellMark>& marks) {
  if (ch == U'\t') {
    // At 10 cells a tab adds 6 blanks, at 16 a full 8.
    cells.append(TabWidth - cells.size() % TabWidth, U' ');
    return;
  }
  switch (ColumnsOf(ch)) {
    case 0:
      // A mark's column has 16 bits, so an accent beyond their reach is dropped, as is one with
      // nothing before it.
      if (IsCombiningAccent(ch) && !cells.empty() && cells.size() <= UINT16_MAX) {
        // On the character itself, not on a wide one's second half.
        size_t col = cells.size() - 1;
        if (cells[col] == WideTail && col > 0) --col;
        marks.push_back({static_cast<uint16_t>(col), ch});
      }
      return;
    case 2: cells += ch, cells += WideTail; return;
    default: cells += ch;
  }
}

}  // namespace

void ReadPaperCells(std::string_view line, std::u32string& cells, std::vector<CellMark>& marks) {
  cells.clear();
  marks.clear();
  for (size_t i = 0; i < line.size();) {
    const auto byte = static_cast<uint8_t>(line[i]);
    char32_t code = byte;
    const size_t length = byte < 0x80 ? 1 : Utf8Character(line.substr(i), code);
    if (length == 0) {  // not UTF-8: the line's bytes are code page 437
      cells.clear();
      marks.clear();
      for (const char c : line) {
        const auto b = static_cast<uint8_t>(c);
        PutCell(b < 0x80 ? char32_t{b} : GlyphOf(b), cells, marks);
      }
      return;
    }
    PutCell(code, cells, marks);
    i += length;
  }
}
