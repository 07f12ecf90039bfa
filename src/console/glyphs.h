// Code page 437 glyphs: what each screen byte looks like on a terminal that
// shows Unicode, and the nearest plain character or line-drawing piece on one
// that does not (a non-UTF-8 locale). Also the way back, for typed characters
// and UTF-8 text (ByteOfGlyph), and UTF-8 both ways (AppendUtf8,
// Utf8Character).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The Unicode character of each byte's glyph; byte 0 shows as a space.
char32_t GlyphOf(uint8_t byte);

// Appends the UTF-8 bytes of a glyph (every glyph is below U+10000).
void AppendUtf8(std::string& out, char32_t glyph);

// The length of the well-formed UTF-8 character that bytes begin with (1 for
// ASCII), with its code point in code; 0 when they begin with none (nothing,
// a stray continuation byte, an overlong form, a surrogate, a sequence cut
// short).
size_t Utf8Character(std::string_view bytes, char32_t& code);

// The byte whose glyph is ch: ASCII 32-126 as they are, the glyphs of 1-31,
// 127 and 128-255 as their bytes; -1 for a character no byte shows (byte 0
// has no glyph of its own, it shows blank).
int ByteOfGlyph(char32_t ch);

// The byte whose glyph is ch, for characters typed on the keyboard: ASCII
// 32-126 as they are, the glyphs of 128-255 as their bytes; -1 for the rest.
int ByteOfTyped(char32_t ch);

// Line-drawing pieces a terminal offers outside Unicode (the curses ACS set).
// Double lines have no pieces of their own there and use the single ones.
enum class LinePiece : uint8_t {
  None, HLine, VLine, TopLeft, TopRight, BottomLeft, BottomRight,
  TeeLeft, TeeRight, TeeDown, TeeUp, Cross,  // TeeLeft: ├, TeeRight: ┤, TeeDown: ┬, TeeUp: ┴
  Shade, Block, Diamond, Bullet, Degree, PlusMinus,
  ArrowLeft, ArrowRight, ArrowUp, ArrowDown,
};

struct NarrowGlyph {
  LinePiece Piece;  // used when not None
  char Ascii;       // otherwise this printable ASCII character
};

// How byte looks without Unicode: ASCII 32-126 as they are, the rest as a
// piece or a look-alike character (never a control character).
NarrowGlyph NarrowGlyphOf(uint8_t byte);
