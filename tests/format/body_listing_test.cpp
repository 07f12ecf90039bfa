// The body as a listing: what --strip leaves of terminal colour and
// overstrike, how a line wraps at a width, and the numbers in front.
#include "format/body_listing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/case_name.h"

namespace {

using Lines = std::vector<std::string>;

// A row says that Line, read in the character set Cells, must come out of StrippedLine as Left.
// Cells matters because a backspace takes back one character: the two bytes \xc3\xa9 as Utf8, a
// single byte such as \x82 as Cp437.
struct StripCase {
  const char* Name;
  std::string Line;
  Charset Cells;
  std::string Left;
};

// In the overstrike rows each backspace removes the character before it and the one after it
// stays: B\bB gives B, o\bo gives o, l\bl gives l, and d was never struck, so "Bold" is left.
// Which of the two characters is the underscore makes no difference: _\bu leaves u, and a\b_
// leaves the underscore. Sequences cut off by the line's end go as well, so none of their bytes
// reach the page.
const StripCase StripCases[] = {
    {"SGR colour round a word", "\x1b[1;31mred\x1b[0m text", Charset::Utf8, "red text"},
    {"256 and 24-bit colour, a bare reset", "\x1b[38;5;208ma\x1b[38;2;1;2;3mb\x1b[m", Charset::Utf8, "ab"},
    {"erase to the line's end as grep writes it", "x\x1b[Ky", Charset::Cp437, "xy"},
    {"overstrike bold as man writes it", "B\bBo\bol\bld", Charset::Cp437, "Bold"},
    {"overstrike underline", "_\bu_\bn", Charset::Cp437, "un"},
    {"the last character stays, as col -b leaves it", "a\b_", Charset::Cp437, "_"},
    {"a UTF-8 character struck over is one character", "\xc3\xa9\b\xc3\xa9t\xc3\xa9", Charset::Utf8,
     "\xc3\xa9t\xc3\xa9"},
    {"a code page 437 byte struck over is one byte", "\x82\b\x82", Charset::Cp437, "\x82"},
    {"a backspace at the start goes alone", "\bx", Charset::Cp437, "x"},
    {"a hyperlink's OSC sequences", "\x1b]8;;http://x/\x1b\\link\x1b]8;;\x07.", Charset::Utf8, "link."},
    {"a sequence cut off at the line's end", "ab\x1b[31", Charset::Cp437, "ab"},
    {"a lone escape at the end", "ab\x1b", Charset::Cp437, "ab"},
    {"a two-byte escape", "\x1b(Bab", Charset::Cp437, "ab"},
};

class Strip : public testing::TestWithParam<StripCase> {};

TEST_P(Strip, LeavesThePlainCharacters) {
  const StripCase& c = GetParam();
  // The result may be a view into room, so room has to live until the comparison is done.
  std::string room;
  EXPECT_EQ(StrippedLine(c.Line, c.Cells, room), c.Left);
}

INSTANTIATE_TEST_SUITE_P(Table, Strip, testing::ValuesIn(StripCases), ByName());

// Most lines hold nothing to strip: they are handed on as they are, not
// copied.
TEST(Strip, HandsOnALineWithNothingToStrip) {
  // The accented letter and the tab are there because neither a byte from 128 on nor a tab alone
  // may cause a copy.
  const std::string line = "plain \xc3\xa9 text\twith a tab";
  // Filled beforehand so that any write to it, even clearing it, shows in the last check.
  std::string room = "untouched";
  const std::string_view got = StrippedLine(line, Charset::Utf8, room);
  // Compares addresses, since a copy would hold equal text and pass a comparison of strings.
  EXPECT_EQ(got.data(), line.data());
  EXPECT_EQ(got.size(), line.size());
  EXPECT_EQ(room, "untouched");
}

struct WrapCase {
  const char* Name;
  std::string Text;
  WrapMode Mode;
  size_t Width;
  Charset Cells;
  Lines Pieces;  // each with its indentation
};

// These must stand above WrapCases: objects in one file are initialised in order, and the table's
// rows read both strings. They are one cell short of the width 20 and exactly that width.
const std::string A19(19, 'a'), A20(20, 'a');

// Continuations repeat the line's indentation up to half the width: 15 blanks at width 20 become
// 10. Thirteen blanks and three wide characters take 19 cells, so a fourth, needing 21, moves to
// the next piece. In the broken UTF-8 row 18 letters and three bytes make 21 cells, so the last
// byte moves down. Literals are split before a letter from a to f, because a hex escape would
// swallow it as another digit.
const WrapCase WrapCases[] = {
    {"cut keeps a long line whole", std::string(300, 'x'), WrapMode::Cut, 20, Charset::Cp437, {std::string(300, 'x')}},
    {"a line within the width is one piece", "short line", WrapMode::Word, 20, Charset::Cp437, {"short line"}},
    {"a line of exactly the width is one piece", A20, WrapMode::Char, 20, Charset::Cp437, {A20}},
    {"char breaks at the width",
     "abcdefghijklmnopqrstuvwxy",
     WrapMode::Char,
     20,
     Charset::Cp437,
     {"abcdefghijklmnopqrst", "uvwxy"}},
    {"char keeps the blanks at its break", A19 + "  b", WrapMode::Char, 20, Charset::Cp437, {A19 + " ", " b"}},
    {"word breaks at the last blank before the width",
     "the quick brown fox jumps over",
     WrapMode::Word,
     20,
     Charset::Cp437,
     {"the quick brown fox", "jumps over"}},
    {"word drops the blanks its break falls on",
     "aaaa bbbb cccc dddd     eeee",
     WrapMode::Word,
     20,
     Charset::Cp437,
     {"aaaa bbbb cccc dddd", "eeee"}},
    {"a word wider than the width breaks at it",
     std::string(30, 'x') + " y",
     WrapMode::Word,
     20,
     Charset::Cp437,
     {std::string(20, 'x'), std::string(10, 'x') + " y"}},
    {"trailing blanks after the last word make no piece",
     "aaaa bbbb cccc dddd eeee" + std::string(30, ' '),
     WrapMode::Word,
     20,
     Charset::Cp437,
     {"aaaa bbbb cccc dddd", "eeee"}},
    {"continuations keep the line's indentation",
     "    the quick brown fox jumps over the lazy dog",
     WrapMode::Word,
     20,
     Charset::Cp437,
     {"    the quick brown", "    fox jumps over", "    the lazy dog"}},
    {"indentation up to half the width",
     std::string(15, ' ') + "alpha beta gamma",
     WrapMode::Word,
     20,
     Charset::Cp437,
     {std::string(15, ' ') + "alpha", std::string(10, ' ') + "beta gamma"}},
    {"char indents its continuations too",
     "  abcdefghijklmnopqrstuvwxyz",
     WrapMode::Char,
     20,
     Charset::Cp437,
     {"  abcdefghijklmnopqr", "  stuvwxyz"}},
    {"a wide character never splits",
     A19 + "\xe6\x97\xa5\xe6\x9c\xac",
     WrapMode::Char,
     20,
     Charset::Utf8,
     {A19, "\xe6\x97\xa5\xe6\x9c\xac"}},
    {"wide characters count two cells",
     std::string(13, ' ') + "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe6\x97\xa5",
     WrapMode::Char,
     20,
     Charset::Utf8,
     {std::string(13, ' ') + "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", std::string(10, ' ') + "\xe6\x97\xa5"}},
    {"a mark stays on its character",
     A20 + "\xcc\x81" + "b",
     WrapMode::Char,
     20,
     Charset::Utf8,
     {A20 + "\xcc\x81", "b"}},
    {"UTF-8 letters are one cell each",
     std::string(10, 'a') + "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9" + "bbbbbX",
     WrapMode::Char,
     20,
     Charset::Utf8,
     {std::string(10, 'a') + "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9" + "bbbbb", "X"}},
    {"broken UTF-8 counts a cell a byte",
     std::string(18, 'a') + "\xc3\xa9\xe9",
     WrapMode::Char,
     20,
     Charset::Utf8,
     {std::string(18, 'a') + "\xc3\xa9", "\xe9"}},
    {"a width under 20 is 20", A20 + "b", WrapMode::Char, 5, Charset::Cp437, {A20, "b"}},
};

class Wrap : public testing::TestWithParam<WrapCase> {};

TEST_P(Wrap, MakesThesePieces) {
  const WrapCase& c = GetParam();
  std::vector<BodyPiece> pieces;
  WrapBody(c.Text, c.Cells, c.Mode, c.Width, pieces);
  Lines got;
  // A piece is a place in the text plus a count of blanks, so it is rebuilt here. How the first
  // piece shares its leading blanks between Indent and the text is not checked, only the sum.
  for (const BodyPiece& p : pieces) got.push_back(std::string(p.Indent, ' ') + c.Text.substr(p.From, p.Length));
  EXPECT_EQ(got, c.Pieces);
}

INSTANTIATE_TEST_SUITE_P(Table, Wrap, testing::ValuesIn(WrapCases), ByName());

struct ListCase {
  const char* Name;
  PageFormat Format;
  uint64_t LastLine;
  std::string Text;
  // The left shift, put between the number and the text; it counts as indentation when the line
  // wraps.
  size_t Spaces;
  uint64_t Number;
  Lines Laid;
};

// The width has no effect with WrapMode::Cut, so rows that do not wrap leave it out. A step of 0
// means no number column at all, not a blank one.
PageFormat Listing(uint16_t step, WrapMode wrap = WrapMode::Cut, uint8_t width = DefaultWrapWidth) {
  PageFormat f;
  f.NumberStep = step;
  f.Wrap = wrap;
  f.Width = width;
  return f;
}

// Tab stops are every 8 cells from the text's start, after the number but with the shift counted:
// "a\tb" shifted by 2 has a in cell 2 and b in cell 8, five blanks between them. In the last row
// the tab after 16 letters runs to cell 24, so four of its blanks fill the first piece and four
// open the next.
const ListCase ListCases[] = {
    {"a number and a space", Listing(1), 9, "text", 0, 7, {"7 text"}},
    {"right-aligned in the last number's width", Listing(1), 10, "text", 0, 7, {" 7 text"}},
    {"the last number fills its width", Listing(1), 1000, "text", 0, 1000, {"1000 text"}},
    {"every step-th number shown", Listing(5), 120, "text", 0, 15, {" 15 text"}},
    {"the others blank", Listing(5), 120, "text", 0, 14, {"    text"}},
    {"an empty line gets its number", Listing(1), 3, "", 0, 2, {"2 "}},
    {"the shift after the number", Listing(1), 9, "text", 3, 4, {"4    text"}},
    {"no number without a step",
     Listing(0, WrapMode::Word, 20),
     9,
     "the quick brown fox jumps",
     0,
     1,
     {"the quick brown fox", "jumps"}},
    {"continuations get no number",
     Listing(1, WrapMode::Word, 20),
     12,
     "  the quick brown fox jumps over",
     0,
     3,
     {" 3   the quick brown", "     fox jumps over"}},
    {"the shift is part of the indentation",
     Listing(0, WrapMode::Char, 20),
     1,
     "abcdefghijklmnopqrstuvwxyz",
     2,
     1,
     {"  abcdefghijklmnopqr", "  stuvwxyz"}},
    {"tabs run out from the text's start", Listing(1), 100, "a\tb\tc", 0, 1, {"  1 a       b       c"}},
    {"tabs count with the shift", Listing(0, WrapMode::Word), 1, "a\tb", 2, 1, {"  a     b"}},
    {"a tab's spaces are wrapped as any",
     Listing(0, WrapMode::Char, 20),
     1,
     std::string(16, 'x') + "\ty",
     0,
     1,
     {std::string(16, 'x') + "    ", "    y"}},
};

class List : public testing::TestWithParam<ListCase> {};

TEST_P(List, LaysTheLineOut) {
  const ListCase& c = GetParam();
  // The last line's number is given once, before any line is laid out, so the number column is
  // equally wide for each line.
  BodyLister lister(c.Format, c.LastLine);
  // Returns how many pieces the line made, which bounds the index for Piece; an empty line with a
  // number still makes one, "2 ".
  const size_t n = lister.Lay(c.Text, c.Spaces, c.Number);
  Lines got;
  for (size_t i = 0; i < n; ++i) got.push_back(std::string(lister.Piece(i)));
  EXPECT_EQ(got, c.Laid);
}

INSTANTIATE_TEST_SUITE_P(Table, List, testing::ValuesIn(ListCases), ByName());

}  // namespace
