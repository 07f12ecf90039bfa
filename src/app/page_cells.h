// What a page line looks like on the screen: its code page 437 cells, or its
// characters as themselves for a terminal that shows any character.
#pragma once

#include <string>
#include <string_view>

#include "format/page_format.h"

// The screen cells of one page line: each byte as its code page 437
// character, a tab as spaces up to the next multiple of 8 columns, as a
// printer or a pager shows it. With Utf8 (a UTF-8 job's pages), each UTF-8
// character is the code page 437 character of its glyph where there is one
// (é, ░, ─, •), else one BlackSquare; a byte that is no part of a UTF-8
// character stands for itself.
// With wideTwice, a wide character without one (CJK, emoji) is two squares,
// as many cells as it takes shown as itself.
std::string LineCells(std::string_view line, PageEncoding encoding, bool wideTwice = false);

// The characters of a page line cell for cell as LineCells(line, encoding,
// true) counts them: each as itself, a wide one followed by 0 for its right
// half, a code page 437 byte as its glyph.
std::u32string LineCharacters(std::string_view line, PageEncoding encoding);
