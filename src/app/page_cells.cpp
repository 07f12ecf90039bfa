#include "app/page_cells.h"

#include <cstdint>

#include "text/chars.h"
#include "text/code_page.h"
#include "text/utf8.h"

namespace {

constexpr size_t TabWidth = 8;

// Walks a page line cell by cell: a tab fills with space up to the next
// stop; every other character goes to put with its code, its code page 437
// glyph (-1 for none) and whether it was read as UTF-8.
template <class Cells, class Put>
Cells WalkLine(std::string_view line, PageEncoding encoding, typename Cells::value_type space, Put put) {
  Cells cells;
  cells.reserve(line.size());
  for (size_t i = 0; i < line.size();) {
    const auto byte = static_cast<uint8_t>(line[i]);
    char32_t code = 0;
    size_t length = 0;
    if (byte == '\t') {
      cells.append(TabWidth - cells.size() % TabWidth, space);
      ++i;
    } else if (encoding == PageEncoding::Utf8 && byte >= 0x80 && (length = Utf8Character(line.substr(i), code)) > 0) {
      put(cells, code, ByteOfGlyph(code), true);
      i += length;
    } else {
      put(cells, byte, byte, false);
      ++i;
    }
  }
  return cells;
}

}  // namespace

std::string LineCells(std::string_view line, PageEncoding encoding, bool wideTwice) {
  return WalkLine<std::string>(line, encoding, ' ', [&](std::string& cells, char32_t code, int glyph, bool utf8) {
    if (!utf8) return cells.push_back(static_cast<char>(code));
    cells.push_back(static_cast<char>(glyph >= 0 ? glyph : BlackSquare));
    if (glyph < 0 && wideTwice && CharacterCells(code) == 2) cells.push_back(static_cast<char>(BlackSquare));
  });
}

std::u32string LineCharacters(std::string_view line, PageEncoding encoding) {
  return WalkLine<std::u32string>(line, encoding, U' ', [](std::u32string& cells, char32_t code, int glyph, bool utf8) {
    if (!utf8) return cells.push_back(code == 0 ? U' ' : GlyphOf(static_cast<uint8_t>(code)));
    cells.push_back(glyph >= 0 ? GlyphOf(static_cast<uint8_t>(glyph)) : code);
    if (glyph < 0 && CharacterCells(code) == 2) cells.push_back(0);
  });
}
