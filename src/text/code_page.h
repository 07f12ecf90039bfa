// Code page 437, the screen's and the pages' character set, against Unicode:
// the character each byte's glyph is, and the way back, for typed characters
// and for UTF-8 text that holds the glyphs themselves.
#pragma once

#include <cstdint>

// The Unicode character of each byte's glyph; byte 0 shows as a space.
char32_t GlyphOf(uint8_t byte);

// The byte whose glyph is ch: ASCII 32-126 as they are, the glyphs of 1-31,
// 127 and 128-255 as their bytes; -1 for a character no byte shows (byte 0
// has no glyph of its own, it shows blank).
int ByteOfGlyph(char32_t ch);

// The byte whose glyph is ch, for characters typed on the keyboard: ASCII
// 32-126 as they are, the glyphs of 128-255 as their bytes; -1 for the rest.
int ByteOfTyped(char32_t ch);
