#include "text/cell_width.h"

#include <algorithm>
#include <iterator>

#include "text/cell_width_internal.h"

size_t CellWidth(char32_t ch) {
  // Every character before the combining accents takes one cell.
  if (ch < CellWidthRanges[0].First) return 1;
  const CellWidthRange* r = std::upper_bound(std::begin(CellWidthRanges), std::end(CellWidthRanges), ch,
                                             [](char32_t c, const CellWidthRange& range) { return c < range.First; });
  return ch <= (r - 1)->Last ? (r - 1)->Cells : 1;
}
