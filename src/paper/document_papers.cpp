#include "paper/document_papers.h"

#include <paper.h>

#include <cstdlib>
#include <memory>

namespace {

// The library's table, read for each look-up: it reads $PAPERSIZE and its
// file anew, which is what a user who changed them expects.
struct PaperLibrary {
  PaperLibrary() { paperinit(); }
  ~PaperLibrary() { paperdone(); }
  PaperLibrary(const PaperLibrary&) = delete;
  PaperLibrary& operator=(const PaperLibrary&) = delete;
};

}  // namespace

std::optional<PaperSize> LibraryPaper(const std::string& name) {
  PaperLibrary library;
  const paper* p = paperinfo(name.c_str());
  if (p == nullptr) return std::nullopt;
  return PaperSize{paperpswidth(p), paperpsheight(p)};
}

std::string LibrarySystemPaperName() {
  PaperLibrary library;
  const std::unique_ptr<char, decltype(&std::free)> name(systempapername(), &std::free);
  if (name && paperinfo(name.get()) != nullptr) return name.get();
  const char* fallback = defaultpapername();
  return fallback != nullptr ? fallback : "a4";
}
