/*
 * Packs code points into UTF-8 and unpacks them, six bits to a continuation byte, with the lead
 * byte telling the length. The cell width is a separate lookup of the code point in a table of
 * ranges.
 */
#include "text/utf8.h"

#include <cstdint>

// U+2588 takes the three-byte branch: 0xE0 | 2, 0x80 | 0x16 and 0x80 | 8 give E2 96 88.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

size_t Utf8Character(std::string_view bytes, char32_t& code) {
  if (bytes.empty()) return 0;
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(bytes[i]); };
  size_t length = 0;
  if (byte(0) < 0x80) {
    code = byte(0);
    return 1;
  }
  // 0xC0 and 0xC1 could lead only overlong forms of ASCII, so two-byte sequences need no overlong
  // check further down.
  if (byte(0) >= 0xC2 && byte(0) <= 0xDF) {
    length = 2;
    code = byte(0) & 0x1F;
  } else if (byte(0) >= 0xE0 && byte(0) <= 0xEF) {
    length = 3;
    code = byte(0) & 0x0F;
  } else if (byte(0) >= 0xF0 && byte(0) <= 0xF4) {
    length = 4;
    code = byte(0) & 0x07;
  } else {
    return 0;
  }
  // Must come before the loop, which reads length bytes. From here on code may hold part of a
  // character even when 0 is returned, so the length decides whether it counts.
  if (bytes.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    code = code << 6 | (byte(i) & 0x3F);
  }
  // E0 80 80 would decode to 0 and F4 90 80 80 to 0x110000: their lead bytes pass, and only the
  // finished code point shows them to be wrong.
  const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
  if (overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

int CharacterCells(char32_t code) {
  // The East Asian wide and fullwidth blocks, and the emoji planes' pictographs.
  static constexpr char32_t Wide[][2] = {
      {0x1100, 0x115F}, {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},   {0x2E80, 0x303E},
      {0x3041, 0x33FF}, {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},   {0xA960, 0xA97F},
      {0xAC00, 0xD7A3}, {0xF900, 0xFAFF},   {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},
      {0xFFE0, 0xFFE6}, {0x1F300, 0x1F64F}, {0x1F680, 0x1F6FF}, {0x1F900, 0x1F9FF}, {0x20000, 0x3FFFD},
  };
  // Both ends of a range belong to it. A combining accent is in none and so counts as 1 here.
  for (const auto& range : Wide)
    if (code >= range[0] && code <= range[1]) return 2;
  return 1;
}
