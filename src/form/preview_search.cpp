#include "form/preview_search.h"

#include <algorithm>
#include <string>

#include "form/page_cells.h"

namespace {

// The longest run of text without a space: a line's bytes hold it as they
// are wherever its cells do (a tab's cells are spaces, a UTF-8 character's
// cell is above 126), so a page without it has no match.
std::string_view Anchor(std::string_view text) {
  std::string_view best;
  for (size_t i = 0; i < text.size();) {
    const size_t end = std::min(text.find(' ', i), text.size());
    if (end - i > best.size()) best = text.substr(i, end - i);
    i = end + 1;
  }
  return best;
}

bool MayHold(std::string_view bytes, std::string_view anchor) {
  return anchor.empty() || bytes.find(anchor) != std::string_view::npos;
}

// The first match in line from cell on.
size_t FirstIn(const PageText& page, size_t line, std::string_view text, std::string_view anchor, size_t from,
               PageEncoding encoding) {
  if (!MayHold(page.Line(line), anchor)) return std::string::npos;
  return LineCells(page.Line(line), encoding).find(text, from);
}

}  // namespace

bool FindForward(PageIndex& idx, std::string_view text, const PagePlace& from, PagePlace& found,
                 const SearchGoesOn& goesOn) {
  const std::string_view anchor = Anchor(text);
  const PageEncoding encoding = idx.Format.Encoding;
  bool got = false;
  const auto look = [&](uint64_t page, const PageText& pageText) {
    if (goesOn && !goesOn(page)) return true;  // stopped, got still false
    if (!MayHold(pageText.Bytes, anchor)) return false;
    const bool first = page == from.Page;
    for (size_t line = first ? from.Line : 0; line < pageText.Lines.size(); ++line) {
      const size_t cell = FirstIn(pageText, line, text, anchor, first && line == from.Line ? from.Cell : 0, encoding);
      if (cell == std::string::npos) continue;
      found = {page, static_cast<uint32_t>(line), cell};
      got = true;
      return true;
    }
    return false;
  };
  LookThroughPages(idx, from.Page, look);
  return got;
}

bool FindBackward(PageIndex& idx, std::string_view text, const PagePlace& from, PagePlace& found,
                  const SearchGoesOn& goesOn) {
  const std::string_view anchor = Anchor(text);
  const PageEncoding encoding = idx.Format.Encoding;
  PageText page;
  for (uint64_t p = from.Page + 1; p-- > 0;) {
    if (goesOn && !goesOn(p)) return false;
    if (!ComposePage(idx, p, page) || !MayHold(page.Bytes, anchor)) continue;
    const bool last = p == from.Page;
    const size_t lines = last ? std::min<size_t>(size_t{from.Line} + 1, page.Lines.size()) : page.Lines.size();
    for (size_t line = lines; line-- > 0;) {
      const std::string cells = LineCells(page.Line(line), encoding);
      // A match counts where it starts.
      size_t cell = cells.rfind(text);
      if (last && line == from.Line) {
        if (from.Cell == 0) continue;
        cell = cells.rfind(text, from.Cell - 1);
      }
      if (cell == std::string::npos) continue;
      found = {p, static_cast<uint32_t>(line), cell};
      return true;
    }
  }
  return false;
}
