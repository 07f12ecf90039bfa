// How many columns a character takes where text is laid out on a grid of
// cells, as a terminal shows it.
#pragma once

#include <cstddef>

// 2 for the wide characters of East Asian scripts and the emoji blocks, 0
// for a combining accent (U+0300 to U+036F) and a zero-width space or joiner
// (U+200B to U+200F), else 1.
size_t ColumnsOf(char32_t ch);

// A combining accent: drawn on the character before it.
constexpr bool IsCombiningAccent(char32_t ch) { return ch >= 0x300 && ch <= 0x36F; }
