// Feeds arbitrary bytes to the preview's reading of a page line, as code page
// 437 and as UTF-8. Checks its promises: a byte is a cell, a tab runs to the
// next multiple of 8, a UTF-8 character is one cell, and a line without
// bytes above 127 reads the same either way.
#include <string>
#include <string_view>

#include "app/preview.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const std::string bytes = LineCells(line, PageEncoding::Cp437);
  const std::string utf8 = LineCells(line, PageEncoding::Utf8);

  size_t tabs = 0, high = 0;
  for (const char c : line) {
    tabs += c == '\t';
    high += static_cast<unsigned char>(c) >= 0x80;
  }
  Require(bytes.size() >= line.size() && bytes.size() <= line.size() + 7 * tabs, "a tab gives 1 to 8 cells");
  Require(bytes.size() % 8 == 0 || line.empty() || line.back() != '\t', "a tab ends at a multiple of 8");
  Require(bytes.find('\t') == std::string::npos && utf8.find('\t') == std::string::npos, "no tab is left");
  if (tabs == 0) Require(bytes == line, "without tabs each byte is its cell");
  Require(utf8.size() <= bytes.size(), "a UTF-8 character takes no more cells than its bytes");
  if (high == 0) Require(utf8 == bytes, "ASCII reads the same either way");
  return 0;
}
