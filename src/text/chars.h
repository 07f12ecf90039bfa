// Characters and texts as the whole program has them: bytes of code page 437
// (the screen's and the pages' character set), ASCII case, and the limit of
// a short string, the text every setting, title and message is.
#pragma once

#include <cstddef>
#include <cstdint>

// The longest text: one length byte's worth of characters.
constexpr size_t ShortStringMax = 255;

// Code page 437 characters the program draws or writes by name.
enum : uint8_t {
  LightShade = 176,     // the shaded backgrounds, the header divider
  BoxHorizontal = 196,  // the footer divider
  FullBlock = 219,      // the progress bar
  BlackSquare = 254,    // stands in for a character the screen has no cell for
};

// ASCII case: only a-z and A-Z change, as the code page's other letters have
// no case rules of their own.
constexpr char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
