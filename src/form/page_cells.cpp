/*
 * Reads a page line into cells and gives them as code page 437 bytes or as Unicode characters.
 * Both ways start from ReadLineCells, so a column means the same in either.
 */
#include "form/page_cells.h"

#include "text/chars.h"
#include "text/code_page.h"

namespace {

// The code page 437 byte that shows a cell's character; -1 for none.
int ByteOfCell(char32_t ch) { return ch < 0x80 ? static_cast<int>(ch) : ByteOfGlyph(ch); }

}  // namespace

std::string LineCells(std::string_view line, PageEncoding encoding) {
  std::u32string cells;
  std::vector<CellMark> marks;
  ReadLineCells(line, CharsetOf(encoding), cells, marks);
  // Starts as squares, so a cell without a byte, such as a wide character's right half, needs no
  // case of its own.
  std::string bytes(cells.size(), static_cast<char>(BlackSquare));
  for (size_t i = 0; i < cells.size(); ++i)
    if (const int byte = ByteOfCell(cells[i]); byte >= 0) bytes[i] = static_cast<char>(byte);
  return bytes;
}

std::u32string LineCharacters(std::string_view line, PageEncoding encoding, std::vector<CellMark>* marks) {
  std::u32string cells;
  std::vector<CellMark> own;
  ReadLineCells(line, CharsetOf(encoding), cells, marks != nullptr ? *marks : own);
  for (char32_t& ch : cells) {
    const int byte = ByteOfCell(ch);
    // Tested first, since the later cases would take the marker for a character.
    if (ch == WideTail)
      ch = 0;
    else if (byte >= 0)
      ch = byte == 0 ? U' ' : GlyphOf(static_cast<uint8_t>(byte));
    else if (ch < 0xA0)  // a C1 control, which a terminal would act on
      ch = GlyphOf(BlackSquare);
  }
  return cells;
}
