/*
 * Checks that NarrowGlyphOf turns a byte into something drawable without Unicode. A sweep over all
 * byte values demands a printable ASCII character from each, then a table of chosen bytes pins the
 * exact line piece and fallback character.
 */
#include "console/glyphs.h"

#include <gtest/gtest.h>

namespace {

TEST(Glyphs, WithoutUnicodeLinesBecomePiecesAndTheRestPlainCharacters) {
  // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
  for (int b = 0; b < 256; ++b) {
    const NarrowGlyph g = NarrowGlyphOf(static_cast<uint8_t>(b));
    EXPECT_TRUE(g.Ascii >= 32 && g.Ascii < 127) << "byte " << b;
  }
  struct {
    uint8_t Byte;
    LinePiece Piece;
    char Ascii;
  } const cases[] = {
      {0xC9, LinePiece::TopLeft, '+'},    {0xDA, LinePiece::TopLeft, '+'},     {0xBB, LinePiece::TopRight, '+'},
      {0xC8, LinePiece::BottomLeft, '+'}, {0xBC, LinePiece::BottomRight, '+'}, {0xCD, LinePiece::HLine, '='},
      {0xC4, LinePiece::HLine, '-'},      {0xBA, LinePiece::VLine, '|'},       {0xC3, LinePiece::TeeLeft, '+'},
      {0xB4, LinePiece::TeeRight, '+'},   {0xC2, LinePiece::TeeDown, '+'},     {0xC1, LinePiece::TeeUp, '+'},
      {0xCE, LinePiece::Cross, '+'},      {0xB1, LinePiece::Shade, '#'},       {0xDB, LinePiece::Block, '#'},
      {0x1A, LinePiece::ArrowRight, '>'}, {0x82, LinePiece::None, 'e'},        {0x41, LinePiece::None, 'A'},
      {0xE1, LinePiece::None, 'B'},       {0xF8, LinePiece::Degree, 'o'},
  };
  for (const auto& c : cases) {
    const NarrowGlyph g = NarrowGlyphOf(c.Byte);
    // The cast prints the byte as a number, where a streamed uint8_t would appear as a raw
    // character.
    EXPECT_EQ(g.Piece, c.Piece) << "byte " << int(c.Byte);
    EXPECT_EQ(g.Ascii, c.Ascii) << "byte " << int(c.Byte);
  }
}

}  // namespace
