/*
 * Finds rows of OutputKinds by kind or by a name's ending, and joins the names of those that
 * cannot be appended to.
 */
#include "output/output_kinds.h"

#include <algorithm>

#include "text/chars.h"

const OutputKind& OutputKindOf(PageKind kind) {
  // ByName has no row, so it would index outside the table.
  return OutputKinds[static_cast<size_t>(kind) - static_cast<size_t>(PageKind::Text)];
}

const OutputKind& KindOfOutput(const PageFormat& format, std::string_view output) {
  if (format.Kind != PageKind::ByName) return OutputKindOf(format.Kind);
  const auto endsIn = [output](std::string_view suffix) {
    // An unfilled slot of Endings would match every name; a bare ".pdf" is no match either.
    if (suffix.empty() || output.size() <= suffix.size()) return false;
    const std::string_view end = output.substr(output.size() - suffix.size());
    // Only the name is lowered, so the table's endings must be in lower case.
    return std::equal(end.begin(), end.end(), suffix.begin(), [](char a, char b) { return LowerAscii(a) == b; });
  };
  for (const OutputKind& kind : OutputKinds)
    if (std::any_of(kind.Endings.begin(), kind.Endings.end(), endsIn)) return kind;
  return OutputKinds[0];
}

std::string WholeKindNames() {
  std::string names;
  size_t left = static_cast<size_t>(
      std::count_if(std::begin(OutputKinds), std::end(OutputKinds), [](const OutputKind& k) { return !k.Appendable; }));
  for (const OutputKind& kind : OutputKinds) {
    if (kind.Appendable) continue;
    names += kind.Shown;
    --left;
    // With two kinds, left is 1 after the first, giving " or ", then 0.
    names += left > 1 ? ", " : left == 1 ? " or " : "";
  }
  return names;
}
