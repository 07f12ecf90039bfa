/*
 * Resolves a paper's name to its size in points and tidies names for display. Text is lowercased
 * first, then tried as a measured size, and only then looked up in the document module, so a
 * measured size never loads it. An empty name is replaced by the system's paper, which falls back
 * to "a4".
 */
#include "paper/paper_sizes.h"

#include "format/sheet_format.h"
#include "paper/paper_document.h"
#include "text/chars.h"

namespace {

constexpr double PointsPerMm = 72 / 25.4;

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
  // The limits are turned into the text's own unit, since ReadMeasure sees the bare numbers: 10 to
  // 2000 for mm, about 0.39 to 78.74 for inches.
  const double min = 10 * PointsPerMm / perUnit, max = 2000 * PointsPerMm / perUnit;
  double w = 0, h = 0;
  if (x == std::string_view::npos || !ReadMeasure(text.substr(0, x), min, max, w) ||
      !ReadMeasure(text.substr(x + 1), min, max, h))
    return std::nullopt;
  // "8.5x11in" gives 612 by 792 points.
  return PaperSize{w * perUnit, h * perUnit};
}

// The document module, whose paper library knows the names; null with
// error set where it cannot be loaded.
const DocumentModuleTable* Papers(std::string* error) {
  std::string why;
  const DocumentModuleTable* module = LoadDocumentModule(DocumentModulePath(), why);
  if (module == nullptr && error != nullptr) *error = why;
  return module;
}

}  // namespace

std::optional<PaperSize> PaperNamed(std::string_view name, std::string* error) {
  std::string lower(name);
  for (char& c : lower) c = LowerAscii(c);
  if (lower.empty()) lower = SystemPaperName();
  if (const auto measured = Measured(lower)) return measured;
  const DocumentModuleTable* module = Papers(error);
  PaperSize size;
  // An unknown name gives none but leaves error untouched; only a failed load fills it.
  if (module == nullptr || module->Paper(lower.data(), lower.size(), &size.Width, &size.Height) == 0)
    return std::nullopt;
  return size;
}

std::string SystemPaperName() {
  const DocumentModuleTable* module = Papers(nullptr);
  char name[64];
  if (module == nullptr || module->SystemPaper(name, sizeof name) == 0) return "a4";
  return name;
}

std::string PaperTitle(std::string_view name) {
  std::string title(name.empty() ? SystemPaperName() : std::string(name));
  for (char& c : title) c = LowerAscii(c);
  // "LETTER" becomes "Letter", while "210X148MM" simply stays lowercase.
  if (!title.empty() && !Measured(title)) title[0] = UpperAscii(title[0]);
  return title;
}
