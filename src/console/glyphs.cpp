/*
 * Maps a code page 437 byte to a drawing piece and a plain ASCII character by table lookup.
 * NarrowGlyphOf splits the byte range: low bytes come from NarrowLow, printable ASCII stands for
 * itself, and high bytes take their character from HighAscii and, for some, a piece on top. The
 * character is filled in even where a piece is set.
 */
#include "console/glyphs.h"

namespace {

using P = LinePiece;
// Piece None makes the character the one to show.
constexpr NarrowGlyph A(char c) { return {P::None, c}; }
constexpr NarrowGlyph L(P p, char c) { return {p, c}; }

// Fallbacks for 0-31 ...
// clang-format off
constexpr NarrowGlyph NarrowLow[32] = {
    A(' '), A('o'), A('o'), A('v'), L(P::Diamond, '*'), A('+'), A('+'), L(P::Bullet, '*'),
    A('#'), A('o'), A('#'), A('m'), A('f'), A('d'), A('d'), A('*'),
    L(P::ArrowRight, '>'), L(P::ArrowLeft, '<'), A('|'), A('!'), A('P'), A('S'), A('_'), A('|'),
    L(P::ArrowUp, '^'), L(P::ArrowDown, 'v'), L(P::ArrowRight, '>'), L(P::ArrowLeft, '<'),
    A('L'), A('-'), L(P::ArrowUp, '^'), L(P::ArrowDown, 'v'),
};
// clang-format on

// ... and for 128-255: letters without their accents, lines as pieces.
constexpr const char* HighAscii =
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--24!<>"
    "###|++++++|+++++"
    "++++-++++++++=++"
    "+++++++++++#####"
    "aBGpSsutFTOd8fen"
    "=+><()/~o..Vn2# ";

// Pieces for 0xB0-0xDF, the shades, lines and blocks.
// clang-format off
constexpr P HighPiece[48] = {
    // 0xB0-0xBF
    P::Shade, P::Shade, P::Shade, P::VLine, P::TeeRight, P::TeeRight, P::TeeRight, P::TopRight,
    P::TopRight, P::TeeRight, P::VLine, P::TopRight, P::BottomRight, P::BottomRight, P::BottomRight, P::TopRight,
    // 0xC0-0xCF
    P::BottomLeft, P::TeeUp, P::TeeDown, P::TeeLeft, P::HLine, P::Cross, P::TeeLeft, P::TeeLeft,
    P::BottomLeft, P::TopLeft, P::TeeUp, P::TeeDown, P::TeeLeft, P::HLine, P::Cross, P::TeeUp,
    // 0xD0-0xDF
    P::TeeUp, P::TeeDown, P::TeeDown, P::BottomLeft, P::BottomLeft, P::TopLeft, P::TopLeft, P::Cross,
    P::Cross, P::BottomRight, P::TopLeft, P::Block, P::Block, P::Block, P::Block, P::Block,
};
// clang-format on

}  // namespace

NarrowGlyph NarrowGlyphOf(uint8_t b) {
  if (b < 32) return NarrowLow[b];
  if (b < 127) return A(static_cast<char>(b));
  if (b == 127) return A('^');
  NarrowGlyph g = A(HighAscii[b - 128]);
  // HighPiece starts at 0xB0 but HighAscii at 0x80, so the same byte has two indexes: 0xC4 is
  // character 68 and piece 20, HLine. The upper bound matches the table's 48 entries.
  if (b >= 0xB0 && b < 0xE0) g.Piece = HighPiece[b - 0xB0];
  if (b == 0xF1) g.Piece = P::PlusMinus;
  if (b == 0xF8) g.Piece = P::Degree;
  if (b == 0xF9 || b == 0xFA) g.Piece = P::Bullet;
  return g;
}
