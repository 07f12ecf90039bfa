// How code page 437 looks on a terminal that does not show Unicode (a
// non-UTF-8 locale): the nearest plain character or line-drawing piece of
// each byte. The glyphs themselves, and UTF-8, are text/code_page.h and
// text/utf8.h.
#pragma once

#include <cstdint>

// Line-drawing pieces a terminal offers outside Unicode (the curses ACS set).
// Double lines have no pieces of their own there and use the single ones.
enum class LinePiece : uint8_t {
  None,
  HLine,
  VLine,
  TopLeft,
  TopRight,
  BottomLeft,
  BottomRight,
  TeeLeft,
  TeeRight,
  TeeDown,
  TeeUp,
  Cross,  // TeeLeft: ├, TeeRight: ┤, TeeDown: ┬, TeeUp: ┴
  Shade,
  Block,
  Diamond,
  Bullet,
  Degree,
  PlusMinus,
  ArrowLeft,
  ArrowRight,
  ArrowUp,
  ArrowDown,
};

struct NarrowGlyph {
  LinePiece Piece;  // used when not None
  char Ascii;       // otherwise this printable ASCII character
};

// How byte looks without Unicode: ASCII 32-126 as they are, the rest as a
// piece or a look-alike character (never a control character).
NarrowGlyph NarrowGlyphOf(uint8_t byte);
