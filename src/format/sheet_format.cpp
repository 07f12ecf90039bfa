/*
 * Turns option arguments into page selections, measures, margins and grid sizes, and a page
 * selection back into text. Whole numbers all pass through one strict digit reader, on which the
 * measure reader builds, and the margins reader builds on that in turn. Results are handed over
 * only once the whole text has been accepted, so a refused argument leaves the caller's values as
 * they were.
 */
#include "format/sheet_format.h"

#include <algorithm>
#include <charconv>

namespace {

// A whole number of at most 9 digits, all of text.
bool ReadCount(std::string_view text, uint32_t& n) {
  if (text.empty() || text.size() > 9) return false;
  // Nine digits always fit 32 bits, and from_chars takes no sign or space for an unsigned number.
  // It does stop quietly at a stray character, so "12a" is refused only by the end check.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

// Sides is not looked at here, so an odd or even selection has every place.
bool PageSelection::Has(uint32_t place) const {
  if (Ranges.empty()) return true;
  for (const PageRange& r : Ranges)
    if (place >= r.First && place <= r.Last) return true;
  return false;
}

std::optional<PageSelection> ReadPageSelection(std::string_view text, std::string& problem) {
  PageSelection pages;
  if (text == "odd" || text == "even") {
    pages.Sides = text == "odd" ? SheetSides::Odd : SheetSides::Even;
    return pages;
  }
  // Set ahead of the loop so that each plain refusal below carries it; two cases replace it, and
  // success clears it.
  problem = "a list of pages such as 3-7,10,15-, odd or even";
  if (text.empty()) return std::nullopt;
  // The <= gives a trailing comma one more, empty item, so "3," is refused.
  for (size_t start = 0; start <= text.size();) {
    const size_t comma = std::min(text.find(',', start), text.size());
    const std::string_view item = text.substr(start, comma - start);
    const size_t dash = item.find('-');
    PageRange range;
    if (dash == std::string_view::npos) {
      if (!ReadCount(item, range.First)) return std::nullopt;
      range.Last = range.First;
    } else {
      const std::string_view first = item.substr(0, dash), last = item.substr(dash + 1);
      if (first.empty() && last.empty()) return std::nullopt;
      // An open end keeps its default: "-5" runs from 1, "15-" to UINT32_MAX.
      if (!first.empty() && !ReadCount(first, range.First)) return std::nullopt;
      if (!last.empty() && !ReadCount(last, range.Last)) return std::nullopt;
    }
    if (range.First == 0) {
      problem = "pages are counted from 1";
      return std::nullopt;
    }
    if (range.Last < range.First) {
      problem = "the range " + std::string(item) + " ends before it starts";
      return std::nullopt;
    }
    pages.Ranges.push_back(range);
    start = comma + 1;
  }
  problem.clear();
  return pages;
}

bool ReadMeasure(std::string_view text, double min, double max, double& value) {
  const size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view part = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  uint32_t w = 0, p = 0;
  if (!ReadCount(whole, w) || (point != std::string_view::npos && (part.size() > 2 || !ReadCount(part, p))))
    return false;
  // "12.5" gives 12 + 5/10, "12.05" gives 12 + 5/100.
  const double v = w + p / (part.size() == 1 ? 10.0 : 100.0);
  if (v < min || v > max) return false;
  value = v;
  return true;
}

bool ReadMargins(std::string_view text, double (&margins)[4]) {
  double read[4];
  for (size_t i = 0, start = 0; i < 4; ++i) {
    const size_t comma = text.find(',', start);
    // The first three items must end at a comma and the fourth must not.
    if ((comma == std::string_view::npos) != (i == 3)) return false;
    const std::string_view item = text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
    if (!ReadMeasure(item, 0, 100, read[i])) return false;
    start = comma + 1;
  }
  std::copy(std::begin(read), std::end(read), margins);
  return true;
}

bool ReadGridSize(std::string_view text, uint16_t& columns, uint16_t& rows) {
  const size_t x = text.find('x');
  uint32_t c = 0, r = 0;
  if (x == std::string_view::npos || !ReadCount(text.substr(0, x), c) || !ReadCount(text.substr(x + 1), r) || c < 1 ||
      c > 999 || r < 1 || r > 999)
    return false;
  columns = static_cast<uint16_t>(c);
  rows = static_cast<uint16_t>(r);
  return true;
}

std::string PageSelectionText(const PageSelection& pages) {
  if (pages.Sides != SheetSides::Both) return pages.Sides == SheetSides::Odd ? "odd" : "even";
  std::string text;
  for (const PageRange& r : pages.Ranges) {
    if (!text.empty()) text += ',';
    text += std::to_string(r.First);
    // "-5" comes back as "1-5".
    if (r.Last != r.First) text += "-" + (r.Last == UINT32_MAX ? std::string() : std::to_string(r.Last));
  }
  return text;
}
