// The cells a character takes: the characters the views once disagreed on,
// and every code point against the C library's wcwidth in a UTF-8 locale.
#include "text/cell_width.h"

#include <gtest/gtest.h>
#include <locale.h>
#include <wchar.h>

#include <cstdio>

#include "support/case_name.h"

namespace {

struct WidthCase {
  const char* Name;
  char32_t Ch;
  size_t Cells;
};

const WidthCase WidthCases[] = {
    {"ASCII", U'a', 1},
    {"a control character keeps its cell", U'\x01', 1},
    {"a C1 control keeps its cell", U'\u0085', 1},
    {"a Latin letter with its accent", U'\u00e9', 1},
    {"the soft hyphen", U'\u00ad', 1},
    {"a box-drawing line", U'\u2500', 1},
    {"a combining acute accent", U'\u0301', 0},
    {"a combining mark past the accents' block", U'\u20d7', 0},
    {"an enclosing circle", U'\u20dd', 0},
    {"a zero-width space", U'\u200b', 0},
    {"a zero-width joiner", U'\u200d', 0},
    {"a conjoining Hangul vowel", U'\u1161', 0},
    {"a Hangul initial consonant", U'\u1100', 2},
    {"a Hangul syllable", U'\uac00', 2},
    {"a CJK ideograph", U'\u65e5', 2},
    {"a fullwidth letter", U'\uff21', 2},
    {"a halfwidth katakana", U'\uff76', 1},
    {"a pictograph of the extended-A block", U'\U0001FA90', 2},
    {"a squared katakana", U'\U0001F201', 2},
    {"a kana of the supplement", U'\U0001B000', 2},
    {"a Tangut ideograph", U'\U00017000', 2},
    {"an emoji", U'\U0001F600', 2},
    {"an ideograph of plane 2", U'\U00020000', 2},
    {"a reserved ideograph of plane 3", U'\U0003FFFD', 2},
    {"an unassigned code point", U'\u0378', 1},
    {"the last code point", U'\U0010FFFF', 1},
};

class CellWidths : public testing::TestWithParam<WidthCase> {};

TEST_P(CellWidths, AreTheCellsATerminalGives) { EXPECT_EQ(CellWidth(GetParam().Ch), GetParam().Cells); }

INSTANTIATE_TEST_SUITE_P(Table, CellWidths, testing::ValuesIn(WidthCases), ByName());

// Where the C library reads a character at all, its width is ours; where it
// calls one unprintable (-1, or 0 for the NUL it ends strings with), the cell
// model still gives it a cell: a control character and the line and
// paragraph separators keep one, and an unassigned code point takes one, or
// two in the blocks Unicode keeps for ideographs to come. The table is as old
// as the C library's Unicode (tools/cell_widths.py); a newer C library
// differs on what was assigned since.
TEST(CellWidth, IsTheCLibrarysWcwidthSaveForWhatItCallsUnprintable) {
  const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
  if (utf8 == locale_t{}) GTEST_SKIP() << "no C.UTF-8 locale here";
  const locale_t before = uselocale(utf8);
  const auto reservedWide = [](char32_t c) {
    return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0x20000 && c <= 0x2FFFD) || (c >= 0x30000 && c <= 0x3FFFD);
  };
  int differences = 0;
  for (char32_t c = 0; c <= 0x10FFFF && differences < 20; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;  // no character: UTF-8 holds none of them
    const int theirs = wcwidth(static_cast<wchar_t>(c));
    const size_t ours = CellWidth(c);
    char hex[16];
    std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(c));
    if (theirs < 0 || c == 0) {
      const bool ok = ours == 1 || (ours == 2 && reservedWide(c));
      EXPECT_TRUE(ok) << hex << ": unprintable to the C library, " << ours << " cells here";
      differences += !ok;
    } else {
      EXPECT_EQ(ours, static_cast<size_t>(theirs)) << hex;
      differences += ours != static_cast<size_t>(theirs);
    }
  }
  uselocale(before);
  freelocale(utf8);
}

}  // namespace
