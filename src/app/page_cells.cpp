#include "app/page_cells.h"

#include <cstdint>

#include "text/chars.h"
#include "text/code_page.h"
#include "text/utf8.h"

namespace {

constexpr size_t TabWidth = 8;

}  // namespace

std::string LineCells(std::string_view line, PageEncoding encoding, bool wideTwice) {
  std::string cells;
  cells.reserve(line.size());
  for (size_t i = 0; i < line.size();) {
    const auto byte = static_cast<uint8_t>(line[i]);
    char32_t code = 0;
    size_t length = 0;
    if (byte == '\t') {
      cells.append(TabWidth - cells.size() % TabWidth, ' ');
      ++i;
    } else if (encoding == PageEncoding::Utf8 && byte >= 0x80 && (length = Utf8Character(line.substr(i), code)) > 0) {
      const int glyph = ByteOfGlyph(code);
      cells.push_back(static_cast<char>(glyph >= 0 ? glyph : BlackSquare));
      if (glyph < 0 && wideTwice && CharacterCells(code) == 2) cells.push_back(static_cast<char>(BlackSquare));
      i += length;
    } else {
      cells.push_back(static_cast<char>(byte));
      ++i;
    }
  }
  return cells;
}

std::u32string LineCharacters(std::string_view line, PageEncoding encoding) {
  std::u32string cells;
  cells.reserve(line.size());
  for (size_t i = 0; i < line.size();) {
    const auto byte = static_cast<uint8_t>(line[i]);
    char32_t code = 0;
    size_t length = 0;
    if (byte == '\t') {
      cells.append(TabWidth - cells.size() % TabWidth, U' ');
      ++i;
    } else if (encoding == PageEncoding::Utf8 && byte >= 0x80 && (length = Utf8Character(line.substr(i), code)) > 0) {
      const int glyph = ByteOfGlyph(code);
      cells.push_back(glyph >= 0 ? GlyphOf(static_cast<uint8_t>(glyph)) : code);
      if (glyph < 0 && CharacterCells(code) == 2) cells.push_back(0);
      i += length;
    } else {
      cells.push_back(byte == 0 ? U' ' : GlyphOf(byte));
      ++i;
    }
  }
  return cells;
}
