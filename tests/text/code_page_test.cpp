#include "text/code_page.h"

#include <gtest/gtest.h>
#include <iconv.h>

namespace {

TEST(CodePage, ControlBytesAndTheHouseHaveTheirPictures) {
  struct {
    uint8_t Byte;
    char32_t Glyph;
  } const cases[] = {
      {0, U' '},         {1, U'\u263A'},    {7, U'\u2022'},    {8, U'\u25D8'},    {10, U'\u25D9'}, {13, U'\u266A'},
      {27, U'\u2190'},   {31, U'\u25BC'},   {32, U' '},        {'A', U'A'},       {126, U'~'},     {127, U'\u2302'},
      {0xC9, U'\u2554'}, {0xB0, U'\u2591'}, {0xDB, U'\u2588'}, {0xFF, U'\u00A0'},
  };
  for (const auto& c : cases) EXPECT_EQ(GlyphOf(c.Byte), c.Glyph) << "byte " << int(c.Byte);
}

// The upper half, against the C library's own code page 437 table.
TEST(CodePage, UpperHalfMatchesTheSystemCodePage) {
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

TEST(CodePage, TypedCharactersFindTheirBytes) {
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
TEST(CodePage, EveryGlyphLeadsBackToItsByte) {
  for (int b = 1; b < 256; ++b) EXPECT_EQ(ByteOfGlyph(GlyphOf(static_cast<uint8_t>(b))), b) << "byte " << b;
  EXPECT_EQ(ByteOfGlyph(U'\u2022'), 7);  // the bullet
  EXPECT_EQ(ByteOfGlyph(U'\u2302'), 127);
  EXPECT_EQ(ByteOfGlyph(U'\u4E00'), -1);
  EXPECT_EQ(ByteOfGlyph(U'\u20AC'), -1);  // the euro sign: no cell
  EXPECT_EQ(ByteOfGlyph(9), -1);          // a tab is no glyph
}

}  // namespace
