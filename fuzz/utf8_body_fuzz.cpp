// Feeds arbitrary body lines, with a left shift from the first byte, to a
// UTF-8 job's cut and shift. Checks its promises: what is written is a part
// of what was read that fits behind the spaces; a line of ASCII is cut as a
// code page 437 job cuts it; a line that is UTF-8 as far as it is read stays
// UTF-8, loses only the characters before the cut and keeps every whole
// character that fits; any other line is cut by bytes or gives UTF-8.
#include <algorithm>
#include <string_view>

#include "format/page_format.h"
#include "fuzz_support.h"
#include "text/utf8.h"

namespace {

bool IsUtf8(std::string_view text) {
  char32_t code = 0;
  for (size_t i = 0, n = 0; i < text.size(); i += n)
    if ((n = Utf8Character(text.substr(i), code)) == 0) return false;
  return true;
}

// The code page 437 job's body line.
std::string_view ByBytes(std::string_view read, size_t cut, size_t spaces) {
  std::string_view body = read.substr(0, MaxSettingText);
  body.remove_prefix(std::min(body.size(), cut));
  return body.substr(0, MaxSettingText - spaces);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The form's range, -60 to 60, and a little past it.
  const int shift = static_cast<int>(data[0] % 129) - 64;
  const size_t cut = shift < 0 ? static_cast<size_t>(-shift) : 0, spaces = shift > 0 ? static_cast<size_t>(shift) : 0;
  const std::string_view line(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string_view read = line.substr(0, Utf8LineRead);
  const std::string_view body = Utf8BodyLine(read, cut, spaces);

  Require(body.data() >= read.data() && body.data() + body.size() <= read.data() + read.size(),
          "the line written is a part of the line read");
  Require(spaces + body.size() <= MaxSettingText, "a line stays a short string");
  const bool ascii = std::all_of(read.begin(), read.end(), [](char c) { return static_cast<uint8_t>(c) < 0x80; });
  if (ascii) Require(body == ByBytes(read, cut, spaces), "ASCII is cut as bytes");
  if (IsUtf8(read)) {
    Require(IsUtf8(body), "a UTF-8 line stays UTF-8");
    // Every character before the body's start is one of the cut ones.
    size_t chars = 0;
    char32_t code = 0;
    for (size_t i = 0; i < static_cast<size_t>(body.data() - read.data()); i += Utf8Character(read.substr(i), code))
      ++chars;
    Require(chars == cut || body.empty(), "the shift takes whole characters, as many as it says");
    // The cut at the end falls in the line as read (a shift left comes after
    // it, spaces before it).
    const size_t end = static_cast<size_t>(body.data() - read.data()) + body.size();
    const size_t next = end < read.size() ? Utf8Character(read.substr(end), code) : 0;
    Require(end == read.size() || spaces + end + next > MaxSettingText || body.empty(),
            "the cut keeps every whole character that fits");
  } else {
    Require(body == ByBytes(read, cut, spaces) || IsUtf8(body), "any other line is cut as bytes");
  }
  return 0;
}
