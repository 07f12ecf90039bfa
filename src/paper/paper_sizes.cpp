#include "paper/paper_sizes.h"

#include <paper.h>

#include <cstdlib>
#include <memory>

#include "format/sheet_format.h"
#include "text/chars.h"

namespace {

constexpr double PointsPerMm = 72 / 25.4;

// The library's table, read for each look-up: it reads $PAPERSIZE and its
// file anew, which is what a user who changed them expects.
struct PaperLibrary {
  PaperLibrary() { paperinit(); }
  ~PaperLibrary() { paperdone(); }
  PaperLibrary(const PaperLibrary&) = delete;
  PaperLibrary& operator=(const PaperLibrary&) = delete;
};

std::optional<PaperSize> Known(const std::string& name) {
  const paper* p = paperinfo(name.c_str());
  if (p == nullptr) return std::nullopt;
  return PaperSize{paperpswidth(p), paperpsheight(p)};
}

// "210x148mm", "8.5x11in".
std::optional<PaperSize> Measured(std::string_view text) {
  double perUnit = 0;
  if (text.ends_with("mm"))
    perUnit = PointsPerMm;
  else if (text.ends_with("in"))
    perUnit = 72;
  else
    return std::nullopt;
  text.remove_suffix(2);
  const size_t x = text.find('x');
  const double min = 10 * PointsPerMm / perUnit, max = 2000 * PointsPerMm / perUnit;
  double w = 0, h = 0;
  if (x == std::string_view::npos || !ReadMeasure(text.substr(0, x), min, max, w) ||
      !ReadMeasure(text.substr(x + 1), min, max, h))
    return std::nullopt;
  return PaperSize{w * perUnit, h * perUnit};
}

}  // namespace

std::optional<PaperSize> PaperNamed(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) c = LowerAscii(c);
  if (lower.empty()) lower = SystemPaperName();
  if (const auto measured = Measured(lower)) return measured;
  PaperLibrary library;
  return Known(lower);
}

std::string SystemPaperName() {
  PaperLibrary library;
  const std::unique_ptr<char, decltype(&std::free)> name(systempapername(), &std::free);
  if (name && paperinfo(name.get()) != nullptr) return name.get();
  const char* fallback = defaultpapername();
  return fallback != nullptr ? fallback : "a4";
}

std::string PaperTitle(std::string_view name) {
  std::string title(name.empty() ? SystemPaperName() : std::string(name));
  for (char& c : title) c = LowerAscii(c);
  if (!title.empty() && !Measured(title)) title[0] = UpperAscii(title[0]);
  return title;
}
