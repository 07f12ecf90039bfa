#include "paper/page_cells.h"

#include <algorithm>
#include <iterator>

#include "text/code_page.h"
#include "text/utf8.h"

namespace {

constexpr size_t TabWidth = 8;

struct Range {
  char32_t First, Last;
};

// The wide ones, in order.
constexpr Range Wide[] = {
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},   {0x2E80, 0x303E},
    {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},   {0xA960, 0xA97F},
    {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},
    {0xFFE0, 0xFFE6},   {0x16FE0, 0x18CFF}, {0x1B000, 0x1B2FF}, {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF},
    {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F200, 0x1F2FF}, {0x1F300, 0x1F64F}, {0x1F680, 0x1F6FF},
    {0x1F900, 0x1F9FF}, {0x1FA70, 0x1FAFF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

bool IsWide(char32_t ch) {
  if (ch < Wide[0].First) return false;
  const Range* r = std::upper_bound(std::begin(Wide), std::end(Wide), ch,
                                    [](char32_t c, const Range& range) { return c < range.First; });
  return r != std::begin(Wide) && ch <= (r - 1)->Last;
}

bool IsCombining(char32_t ch) { return ch >= 0x300 && ch <= 0x36F; }

void PutCell(char32_t ch, std::u32string& cells, std::vector<CellMark>& marks) {
  if (ch == U'\t') {
    cells.append(TabWidth - cells.size() % TabWidth, U' ');
    return;
  }
  switch (CellsOf(ch)) {
    case 0:
      if (IsCombining(ch) && !cells.empty() && cells.size() <= UINT16_MAX) {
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

int CellsOf(char32_t ch) {
  if (ch < 0x300) return 1;
  if (IsCombining(ch) || (ch >= 0x200B && ch <= 0x200F)) return 0;
  return IsWide(ch) ? 2 : 1;
}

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
