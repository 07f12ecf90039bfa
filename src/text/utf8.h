// UTF-8 both ways: a character's bytes, the character a text begins with,
// and whether a text is UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Appends the UTF-8 bytes of a character (at most U+10FFFF).
void AppendUtf8(std::string& out, char32_t glyph);

// The length of the well-formed UTF-8 character that bytes begin with (1 for
// ASCII), with its code point in code; 0 when they begin with none (nothing,
// a stray continuation byte, an overlong form, a surrogate, a sequence cut
// short).
size_t Utf8Character(std::string_view bytes, char32_t& code);

// Whether text is well-formed UTF-8 throughout (ASCII is).
bool IsWellFormedUtf8(std::string_view text);

// Code page 437 bytes as the UTF-8 of their glyphs (text/code_page.h);
// bytes below 128 stay as they are (0 too).
std::string Cp437AsUtf8(std::string_view bytes);
