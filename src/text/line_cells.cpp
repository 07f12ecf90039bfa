#include "text/line_cells.h"

#include <algorithm>

#include "text/cell_width.h"
#include "text/code_page.h"
#include "text/utf8.h"

namespace {

constexpr size_t TabStop = 8;

bool IsAscii(std::string_view line) {
  return std::all_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Walks line's characters as Charset says they are, each with the cells it
// takes and the column it starts in, to put(character, cells, column) (a
// tab as the spaces it runs to).
template <class Put>
void WalkLine(std::string_view line, Charset charset, Put put) {
  const bool utf8 = charset == Charset::Utf8 && IsWellFormedUtf8(line);
  size_t column = 0;
  for (size_t i = 0; i < line.size();) {
    const auto byte = static_cast<uint8_t>(line[i]);
    char32_t ch = byte;
    if (byte < 0x80)
      ++i;
    else if (utf8)
      i += Utf8Character(line.substr(i), ch);
    else
      ch = GlyphOf(byte), ++i;
    const size_t cells = ch == U'\t' ? TabStop - column % TabStop : CellWidth(ch);
    put(ch, cells, column);
    column += cells;
  }
}

}  // namespace

void ReadLineCells(std::string_view line, Charset charset, std::u32string& cells, std::vector<CellMark>& marks) {
  cells.clear();
  marks.clear();
  WalkLine(line, charset, [&](char32_t ch, size_t width, size_t column) {
    if (ch == U'\t') {
      cells.append(width, U' ');
    } else if (width == 2) {
      cells += ch;
      cells += WideTail;
    } else if (width == 1) {
      cells += ch;
    } else if (column > 0 && column <= UINT32_MAX) {
      // On the character itself, not on a wide one's second half.
      const size_t base = cells[column - 1] == WideTail ? column - 2 : column - 1;
      marks.push_back({static_cast<uint32_t>(base), ch});
    }
  });
}

size_t LineCellCount(std::string_view line, Charset charset) {
  // Most lines hold no tab, and most of a UTF-8 job's are ASCII.
  if (line.find('\t') == std::string_view::npos && (charset == Charset::Cp437 || IsAscii(line))) return line.size();
  size_t count = 0;
  WalkLine(line, charset, [&](char32_t, size_t width, size_t) { count += width; });
  return count;
}
