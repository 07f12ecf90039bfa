/*
 * Encodes and decodes UTF-8 with shifts and masks. One function judges a single character, and the
 * check of a whole text steps on by the length it returns, so the two agree on what is well
 * formed. The code page conversion sends its bytes from 128 up through the encoder.
 */
#include "text/utf8.h"

#include <cstdint>
#include <cstring>

#include "text/code_page.h"

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // U+2591 becomes E2 96 91: its top 4 bits, then two groups of 6.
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
  // C0 and C1 could begin only overlong two-byte forms. Leaving them out here is why the overlong
  // test below has no case for length 2.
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
  // From here on code holds part of a character even when 0 is returned, so a caller must go by
  // the length alone.
  if (bytes.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    code = code << 6 | (byte(i) & 0x3F);
  }
  const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
  if (overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

// Eight bytes at a time while they are ASCII, as most text is; a character
// at a time from the first byte that is not.
bool IsWellFormedUtf8(std::string_view text) {
  constexpr uint64_t HighBits = 0x8080808080808080u;
  size_t i = 0;
  for (uint64_t word; i + 8 <= text.size(); i += 8) {
    std::memcpy(&word, text.data() + i, 8);
    // i stays at the start of this word. All before it is ASCII, so it is a character boundary
    // from which the slower loop can go on.
    if (word & HighBits) break;
  }
  char32_t code = 0;
  while (i < text.size()) {
    const size_t length = Utf8Character(text.substr(i), code);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::string Cp437AsUtf8(std::string_view bytes) {
  std::string utf8;
  // The glyphs of code page 437 lie below U+10000, so three bytes for each is the most that is
  // needed.
  utf8.reserve(bytes.size() * 3);
  for (const char c : bytes) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte < 0x80)
      utf8 += c;
    else
      AppendUtf8(utf8, GlyphOf(byte));
  }
  return utf8;
}
