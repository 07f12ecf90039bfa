#include "text/utf8.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>
#include <vector>

#include "text/code_page.h"

namespace {

// The glyphs' UTF-8, against the C library's own conversion.
TEST(Utf8, OfTheUpperHalfMatchesTheSystemCodePage) {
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
TEST(Utf8, CharactersAreThoseTheSystemDecodes) {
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

// Every length of encoding, at its edges, reads back as the character.
TEST(AppendUtf8, EveryLengthReadsBackAsItsCharacter) {
  for (const char32_t c :
       {U'\x01', U'\x7F', U'\x80', U'\x7FF', U'\x800', U'\xFFFD', U'\x10000', U'\x1F600', U'\x10FFFF'}) {
    std::string bytes;
    AppendUtf8(bytes, c);
    char32_t code = 0;
    EXPECT_EQ(Utf8Character(bytes, code), bytes.size()) << static_cast<uint32_t>(c);
    EXPECT_EQ(code, c);
  }
}

}  // namespace
