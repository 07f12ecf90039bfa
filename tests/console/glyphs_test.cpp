#include "console/glyphs.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>
#include <vector>

namespace {

TEST(Glyphs, ControlBytesAndTheHouseHaveTheirPictures) {
  struct {
    uint8_t Byte;
    char32_t Glyph;
  } const cases[] = {
      {0, U' '},          {1, U'\u263A'},  {7, U'\u2022'},  {8, U'\u25D8'},  {10, U'\u25D9'},
      {13, U'\u266A'},    {27, U'\u2190'}, {31, U'\u25BC'}, {32, U' '},      {'A', U'A'},
      {126, U'~'},        {127, U'\u2302'}, {0xC9, U'\u2554'}, {0xB0, U'\u2591'}, {0xDB, U'\u2588'},
      {0xFF, U'\u00A0'},
  };
  for (const auto& c : cases) EXPECT_EQ(GlyphOf(c.Byte), c.Glyph) << "byte " << int(c.Byte);
}

// The upper half, against the C library's own code page 437 table.
TEST(Glyphs, UpperHalfMatchesTheSystemCodePage) {
  iconv_t cd = iconv_open("UTF-32LE", "IBM437");
  if (cd == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "iconv has no IBM437 here";
  for (int b = 0x80; b <= 0xFF; ++b) {
    char in = static_cast<char>(b);
    char32_t out = 0;
    char* ip = &in;
    char* op = reinterpret_cast<char*>(&out);
    size_t il = 1, ol = sizeof out;
    ASSERT_NE(iconv(cd, &ip, &il, &op, &ol), static_cast<size_t>(-1)) << b;
    EXPECT_EQ(GlyphOf(static_cast<uint8_t>(b)), out) << "byte " << b;
  }
  iconv_close(cd);
}

// The glyphs' UTF-8, against the C library's own conversion.
TEST(Glyphs, Utf8OfTheUpperHalfMatchesTheSystemCodePage) {
  iconv_t cd = iconv_open("UTF-8", "IBM437");
  if (cd == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "iconv has no IBM437 here";
  for (int b = 0x20; b <= 0xFF; ++b) {
    if (b == 0x7F) continue;  // iconv keeps it a control character
    char in = static_cast<char>(b), out[8] = {};
    char* ip = &in;
    char* op = out;
    size_t il = 1, ol = sizeof out;
    ASSERT_NE(iconv(cd, &ip, &il, &op, &ol), static_cast<size_t>(-1)) << b;
    std::string mine;
    AppendUtf8(mine, GlyphOf(static_cast<uint8_t>(b)));
    EXPECT_EQ(mine, std::string(out, op)) << "byte " << b;
  }
  iconv_close(cd);
}

// The UTF-8 character a text begins with, against the C library's own
// decoding: every byte and pair of bytes, and the three- and four-byte forms
// around the edges of what is well formed (overlong forms, surrogates, past
// U+10FFFF, a continuation that is none, one cut short).
TEST(Glyphs, Utf8CharactersAreThoseTheSystemDecodes) {
  iconv_t cd = iconv_open("UTF-32LE", "UTF-8");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  // The one character the system reads in text, or none (0).
  const auto system = [&](const std::string& text) -> char32_t {
    char32_t out[2] = {};
    char* ip = const_cast<char*>(text.data());
    char* op = reinterpret_cast<char*>(out);
    size_t il = text.size(), ol = sizeof out;
    const size_t done = iconv(cd, &ip, &il, &op, &ol);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    return done != static_cast<size_t>(-1) && il == 0 && ol == sizeof out[0] ? out[0] : 0;
  };
  std::vector<std::string> texts;
  for (int a = 0; a < 256; ++a) {
    texts.push_back(std::string(1, static_cast<char>(a)));
    for (int b = 0; b < 256; ++b) texts.push_back({static_cast<char>(a), static_cast<char>(b)});
  }
  for (const int a : {0xE0, 0xE1, 0xEC, 0xED, 0xEE, 0xEF, 0xF0, 0xF1, 0xF4, 0xF5})
    for (int b = 0x70; b < 0xD0; ++b)
      for (const int c : {0x41, 0x80, 0xBF, 0xC0}) {
        texts.push_back({static_cast<char>(a), static_cast<char>(b), static_cast<char>(c)});
        texts.push_back({static_cast<char>(a), static_cast<char>(b), static_cast<char>(c), '\x80'});
        texts.push_back({static_cast<char>(a), static_cast<char>(b), static_cast<char>(c), 'z'});
      }
  for (const std::string& text : texts) {
    char32_t code = 0;
    const size_t length = Utf8Character(text, code);
    std::string hex;
    for (const char c : text) hex += " " + std::to_string(static_cast<uint8_t>(c));
    if (length > 0) {
      ASSERT_LE(length, text.size()) << hex;
      EXPECT_EQ(system(text.substr(0, length)), code) << hex;
      if (code == 0) {
        EXPECT_EQ(text[0], '\0') << hex;
      }
    } else {
      for (size_t n = 1; n <= text.size(); ++n) EXPECT_EQ(system(text.substr(0, n)), 0u) << hex << " (" << n << ")";
    }
  }
  char32_t code = 0;
  EXPECT_EQ(Utf8Character("", code), 0u);
  iconv_close(cd);
}

TEST(Glyphs, TypedCharactersFindTheirBytes) {
  for (int b = 32; b < 256; ++b) {
    if (b == 127) continue;
    EXPECT_EQ(ByteOfTyped(GlyphOf(static_cast<uint8_t>(b))), b);
  }
  EXPECT_EQ(ByteOfTyped(U'\u00E9'), 0x82);  // é
  EXPECT_EQ(ByteOfTyped(U'\u4E00'), -1);
  EXPECT_EQ(ByteOfTyped(U'\u263A'), -1);  // a control byte's picture is not a typed character
  EXPECT_EQ(ByteOfTyped(10), -1);
}

// The way back from a glyph, for text that holds the characters themselves:
// every byte but the blank 0 is found from its glyph, the control bytes'
// pictures too.
TEST(Glyphs, EveryGlyphLeadsBackToItsByte) {
  for (int b = 1; b < 256; ++b) EXPECT_EQ(ByteOfGlyph(GlyphOf(static_cast<uint8_t>(b))), b) << "byte " << b;
  EXPECT_EQ(ByteOfGlyph(U'\u2022'), 7);  // the bullet
  EXPECT_EQ(ByteOfGlyph(U'\u2302'), 127);
  EXPECT_EQ(ByteOfGlyph(U'\u4E00'), -1);
  EXPECT_EQ(ByteOfGlyph(U'\u20AC'), -1);  // the euro sign: no cell
  EXPECT_EQ(ByteOfGlyph(9), -1);           // a tab is no glyph
}

TEST(Glyphs, WithoutUnicodeLinesBecomePiecesAndTheRestPlainCharacters) {
  for (int b = 0; b < 256; ++b) {
    const NarrowGlyph g = NarrowGlyphOf(static_cast<uint8_t>(b));
    EXPECT_TRUE(g.Ascii >= 32 && g.Ascii < 127) << "byte " << b;
  }
  struct {
    uint8_t Byte;
    LinePiece Piece;
    char Ascii;
  } const cases[] = {
      {0xC9, LinePiece::TopLeft, '+'},     {0xDA, LinePiece::TopLeft, '+'},
      {0xBB, LinePiece::TopRight, '+'},    {0xC8, LinePiece::BottomLeft, '+'},
      {0xBC, LinePiece::BottomRight, '+'}, {0xCD, LinePiece::HLine, '='},
      {0xC4, LinePiece::HLine, '-'},       {0xBA, LinePiece::VLine, '|'},
      {0xC3, LinePiece::TeeLeft, '+'},     {0xB4, LinePiece::TeeRight, '+'},
      {0xC2, LinePiece::TeeDown, '+'},     {0xC1, LinePiece::TeeUp, '+'},
      {0xCE, LinePiece::Cross, '+'},       {0xB1, LinePiece::Shade, '#'},
      {0xDB, LinePiece::Block, '#'},       {0x1A, LinePiece::ArrowRight, '>'},
      {0x82, LinePiece::None, 'e'},        {0x41, LinePiece::None, 'A'},
      {0xE1, LinePiece::None, 'B'},        {0xF8, LinePiece::Degree, 'o'},
  };
  for (const auto& c : cases) {
    const NarrowGlyph g = NarrowGlyphOf(c.Byte);
    EXPECT_EQ(g.Piece, c.Piece) << "byte " << int(c.Byte);
    EXPECT_EQ(g.Ascii, c.Ascii) << "byte " << int(c.Byte);
  }
}

}  // namespace
