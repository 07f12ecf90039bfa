// Finding text in the preview's pages: where a text stands in the cells the
// preview shows (LineCells), forwards from a place through the rest of the
// job, or backwards to its first page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "format/page_index.h"

// A place in the pages: a page (from 0), a line of it and a cell of that
// line (from 0).
struct PagePlace {
  uint64_t Page = 0;
  uint32_t Line = 0;
  size_t Cell = 0;
};

// Asked before each page a search looks through, with the page (from 0);
// false stops the search there, as if nothing were found.
using SearchGoesOn = std::function<bool(uint64_t page)>;

// The first match of text (printable characters, not empty) at from or
// after it, in the pages' order; false when there is none. The pages looked
// through on the way are indexed.
// Cells as LineCells(line, encoding) counts them.
bool FindForward(PageIndex& idx, std::string_view text, const PagePlace& from, PagePlace& found,
                 const SearchGoesOn& goesOn = {});
// The last match of text before from; false when there is none.
bool FindBackward(PageIndex& idx, std::string_view text, const PagePlace& from, PagePlace& found,
                  const SearchGoesOn& goesOn = {});
