// Justify on any text, mode, fill and width: the text stays within 255
// characters, and the padding modes reach the width when the text is shorter.
// JustifyUtf8 on a space fill: the padding modes reach the width in columns
// (for a text without tabs, whose columns depend on where they fall).
#include <string>

#include "format/justify.h"
#include "fuzz_support.h"
#include "text/line_cells.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const uint8_t mode = data[0], fill = data[1], width = data[2];
  std::string text(reinterpret_cast<const char*>(data + 3), std::min<size_t>(size - 3, 255));
  const size_t before = text.size();
  std::string utf8 = text;
  JustifyUtf8(mode, ' ', width, utf8);
  // A tab's columns depend on where the padding puts it.
  if (text.find('\t') == std::string::npos &&
      std::string_view("CcLlPpRr").find(static_cast<char>(mode)) != std::string_view::npos)
    Require(LineCellCount(utf8, Charset::Utf8) >= width, "UTF-8 padding modes fill to the width in columns");
  Justify(mode, fill, width, text);
  Require(text.size() <= 255, "at most 255 characters");
  switch (mode) {
    case 'C':
    case 'c':
    case 'L':
    case 'l':
    case 'P':
    case 'p':
    case 'R':
    case 'r': Require(text.size() >= width, "padding modes fill to the width"); break;
    case 'U':
    case 'u':
    case 'D':
    case 'd': Require(text.size() == before, "case modes keep the length"); break;
    case 'S':
    case 's':
    case 'T':
    case 't': Require(text.size() <= before, "strip modes never lengthen"); break;
    case 'N':
    case 'n': Require(text == std::string(width == 0 ? 1 : width, '\0'), "N gives width NUL characters"); break;
    default: break;
  }
  return 0;
}
