/*
 * Converts whole texts with one iconv call each; the other functions call Convert with fixed
 * character sets.
 */
#include "support/utf8.h"

#include <iconv.h>

bool Convert(std::string_view text, const char* from, const char* to, std::string& into) {
  const iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  // Four bytes out per byte in leave room: a code page 437 byte needs at most three in UTF-8.
  into.assign(text.size() * 4, '\0');
  char* in = const_cast<char*>(text.data());
  char* out = into.data();
  size_t inLeft = text.size(), outLeft = into.size();
  const size_t done = iconv(cd, &in, &inLeft, &out, &outLeft);
  iconv_close(cd);
  // Cuts the buffer to the bytes written, also when the conversion stopped early.
  into.resize(into.size() - outLeft);
  return done != static_cast<size_t>(-1) && inLeft == 0;
}

bool IsUtf8(std::string_view text) {
  std::string same;
  return Convert(text, "UTF-8", "UTF-8", same);
}

std::string Utf8Of(std::string_view cp437) {
  std::string utf8;
  return Convert(cp437, "IBM437", "UTF-8", utf8) ? utf8 : "<no UTF-8>";
}

std::string Cp437Of(std::string_view utf8) {
  std::string cp437;
  return Convert(utf8, "UTF-8", "IBM437", cp437) ? cp437 : "<no code page 437 text>";
}
