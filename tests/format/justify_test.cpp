/*
 * Tests Justify, which changes a text in place according to a mode letter, a fill character and a
 * width. A table runs each case twice, with the letter as given and in lower case, and expects the
 * same text both times. One more test centres a text to 255, the largest width a uint8_t can hold.
 */
#include "format/justify.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "support/case_name.h"

namespace {

std::string Rep(size_t n, char c = ' ') { return std::string(n, c); }

struct JustifyCase {
  const char* Name;
  char Mode;
  // C, L, P and R use both fill and width, S and T only the fill, N only the width, U and D
  // neither.
  char Fill;
  uint8_t Width;
  std::string Text;
  std::string Expected;
};

// Centring "abc" in 60 leaves 57 spaces: 28 go left and the odd one makes 29 on the right. C, L
// and R trim spaces whatever the fill is: "7 " with fill 0 and width 5 becomes "00007". Text
// longer than the width is trimmed but not cut. L keeps a text that is one single space, where S
// empties it. N gives one NUL even for width 0.
const JustifyCase Cases[] = {
    {"centre two", 'C', ' ', 60, "ab", Rep(29) + "ab" + Rep(29)},
    {"centre odd difference goes right", 'C', ' ', 60, "abc", Rep(28) + "abc" + Rep(29)},
    {"centre drops leading spaces only", 'C', ' ', 60, "  ab  ", Rep(28) + "ab  " + Rep(28)},
    {"centre with another fill", 'C', '*', 7, "ab", "**ab***"},
    {"centre empty", 'C', '.', 60, "", Rep(60, '.')},
    {"centre too long keeps all", 'C', ' ', 60, " " + Rep(70, 'x'), Rep(70, 'x')},
    {"left", 'L', ' ', 60, "  ab  ", "ab  " + Rep(56)},
    {"left single space kept", 'L', '.', 60, " ", " " + Rep(59, '.')},
    {"left empty", 'L', '-', 60, "", Rep(60, '-')},
    {"left too long keeps all", 'L', ' ', 60, "  " + Rep(70, 'x'), Rep(70, 'x')},
    {"pad keeps leading spaces", 'P', '.', 8, "  ab", "  ab...."},
    {"pad empty", 'P', ' ', 60, "", Rep(60)},
    {"pad too long untouched", 'P', ' ', 60, Rep(70, 'x') + " ", Rep(70, 'x') + " "},
    {"right", 'R', ' ', 60, "  ab  ", Rep(56) + "  ab"},
    {"right with another fill", 'R', '0', 5, "7 ", "00007"},
    {"right empty", 'R', ' ', 60, "", Rep(60)},
    {"right too long drops trailing spaces", 'R', ' ', 60, Rep(70, 'x') + "  ", Rep(70, 'x')},
    {"upper", 'U', ' ', 60, "ab Cd-z\x82", "AB CD-Z\x82"},
    {"upper empty", 'U', ' ', 60, "", ""},
    {"lower", 'D', ' ', 60, "AB cD-Z\x90", "ab cd-z\x90"},
    {"lower empty", 'D', ' ', 60, "", ""},
    {"strip leading fill", 'S', '*', 60, "**a*b**", "a*b**"},
    {"strip leading single space", 'S', ' ', 60, " ", ""},
    {"strip leading all fill", 'S', '*', 60, "****", ""},
    {"strip leading empty", 'S', ' ', 60, "", ""},
    {"strip trailing fill", 'T', '*', 60, "**a*b**", "**a*b"},
    {"strip trailing all fill", 'T', ' ', 60, "   ", ""},
    {"strip trailing empty", 'T', ' ', 60, "", ""},
    {"null", 'N', ' ', 60, "ab", Rep(60, '\0')},
    {"null empty", 'N', 'x', 60, "", Rep(60, '\0')},
    {"null width 0", 'N', ' ', 0, "ab", Rep(1, '\0')},
    {"no mode leaves text", 'X', ' ', 60, "  ab  ", "  ab  "},
    {"digit is no mode", '1', ' ', 60, "ab", "ab"},
    {"control character is no mode", '\r', ' ', 60, " ab", " ab"},
};

class JustifyModes : public testing::TestWithParam<JustifyCase> {};

TEST_P(JustifyModes, CapitalAndSmallLetterGiveTheSameLayout) {
  const JustifyCase& c = GetParam();
  std::string upper = c.Text;
  Justify(static_cast<uint8_t>(c.Mode), static_cast<uint8_t>(c.Fill), c.Width, upper);
  EXPECT_EQ(upper, c.Expected);

  std::string lower = c.Text;
  // Justify overwrites its argument, so this run starts from a new copy. The digit and the control
  // character have no small form and simply run twice.
  Justify(static_cast<uint8_t>(std::tolower(static_cast<unsigned char>(c.Mode))), static_cast<uint8_t>(c.Fill), c.Width,
          lower);
  EXPECT_EQ(lower, c.Expected);
}

INSTANTIATE_TEST_SUITE_P(Table, JustifyModes, testing::ValuesIn(Cases), ByName());

// The widest text a setting holds stays within its limit when centred.
TEST(Justify, CentreToTheFullWidthStaysWithinTheLimit) {
  std::string text = "x";
  Justify('C', ' ', 255, text);
  EXPECT_EQ(text.size(), 255u);
  // The 254 fill characters split evenly, 127 on each side, so x stands at index 127.
  EXPECT_EQ(text.find('x'), 127u);
}

}  // namespace
