// How many cells of a grid a character takes, as a terminal shows it: the one
// answer the pages' survey, the documents and the preview share.
#pragma once

#include <cstddef>

// 2 for a wide or fullwidth character (the East Asian scripts, most emoji),
// 0 for one drawn on the character before it (a combining mark, a format
// character such as a zero-width space or joiner, a conjoining Hangul vowel
// or final consonant), else 1; a control character too keeps a cell of its
// own. From Unicode's East Asian Width and general categories
// (cell_width_internal.h, made by tools/cell_widths.py), as the C library's
// wcwidth gives them but for the controls and the unassigned code points,
// which it calls unprintable.
inline size_t CellWidth(char32_t ch);

// CellWidth of a character from U+0300 on, where the first that takes no
// single cell is.
size_t CellWidthFromAccents(char32_t ch);

inline size_t CellWidth(char32_t ch) { return ch < 0x300 ? 1 : CellWidthFromAccents(ch); }
