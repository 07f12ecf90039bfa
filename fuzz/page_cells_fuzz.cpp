// Feeds arbitrary bytes to the preview's reading of a page line, as code page
// 437 and as UTF-8. Checks its promises: a byte is a cell, a tab runs to the
// next multiple of 8, a UTF-8 character takes no more cells than its bytes
// (two for a wide one, none for a mark), a line without bytes above 127
// reads the same either way, and a tab in the input leaves no tab: a cell
// below 32 is a glyph, the input's own control byte or (in a line of UTF-8)
// the character that shows as it, such as U+25CB for 9.
#include <algorithm>
#include <string>
#include <string_view>

#include "form/preview.h"
#include "fuzz_support.h"
#include "text/code_page.h"
#include "text/utf8.h"

namespace {

size_t Occurrences(std::string_view text, std::string_view part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// The cells below 32 of both readings against the input. A UTF-8 glyph's lead
// byte is never a continuation byte, so in a line of well-formed UTF-8 each
// of its encodings is read as that character; any other line is read as its
// bytes.
void CheckLowCells(std::string_view line, std::string_view bytes, std::string_view utf8) {
  const bool wellFormed = IsWellFormedUtf8(line);
  for (uint8_t cell = 0; cell < 32; ++cell) {
    const char c = static_cast<char>(cell);
    const size_t own = cell == '\t' ? 0 : static_cast<size_t>(std::count(line.begin(), line.end(), c));
    std::string glyph;
    if (cell != 0) AppendUtf8(glyph, GlyphOf(cell));  // byte 0 shows as a space, which reads as 32
    Require(static_cast<size_t>(std::count(bytes.begin(), bytes.end(), c)) == own,
            "a cell below 32 is the input's own byte, never a tab");
    Require(static_cast<size_t>(std::count(utf8.begin(), utf8.end(), c)) ==
                own + (cell && wellFormed ? Occurrences(line, glyph) : 0),
            "a UTF-8 cell below 32 is the input's own byte or the glyph of its character, never a tab");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const std::string bytes = LineCells(line, PageEncoding::Cp437);
  const std::string utf8 = LineCells(line, PageEncoding::Utf8);

  size_t tabs = 0, high = 0;
  for (const char c : line) {
    tabs += c == '\t';
    high += static_cast<unsigned char>(c) >= 0x80;
  }
  Require(bytes.size() >= line.size() && bytes.size() <= line.size() + 7 * tabs, "a tab gives 1 to 8 cells");
  Require(bytes.size() % 8 == 0 || line.empty() || line.back() != '\t', "a tab ends at a multiple of 8");
  CheckLowCells(line, bytes, utf8);
  if (tabs == 0) Require(bytes == line, "without tabs each byte is its cell");
  Require(utf8.size() <= bytes.size(), "a UTF-8 character takes no more cells than its bytes");
  if (high == 0) Require(utf8 == bytes, "ASCII reads the same either way");
  return 0;
}
