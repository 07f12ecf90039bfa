/*
 * Looks a character's cells up in a sorted table of ranges; one in no range takes one cell.
 */
#include "text/cell_width.h"

#include <algorithm>
#include <iterator>

#include "text/cell_width_internal.h"

static_assert(CellWidthRanges[0].First >= 0x300, "CellWidth counts the characters before U+0300 one cell each");

size_t CellWidthFromAccents(char32_t ch) {
  if (ch < CellWidthRanges[0].First) return 1;
  // Finds the first range starting after ch, so r - 1 is the only one that can hold it; the test
  // above guarantees it exists.
  const CellWidthRange* r = std::upper_bound(std::begin(CellWidthRanges), std::end(CellWidthRanges), ch,
                                             [](char32_t c, const CellWidthRange& range) { return c < range.First; });
  return ch <= (r - 1)->Last ? (r - 1)->Cells : 1;
}
