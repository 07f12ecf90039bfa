/*
 * Checks how four colour arguments and the display kind become the eight values in d.Colors, and
 * how the low bytes of SetCursorShape's arguments reach the console's cursor lines. The colour
 * cases form a table run through one test, which picks the display with Start before it sets the
 * colours. A zero argument selects that display's default pair, whatever an earlier box left
 * behind.
 */
#include "dialogs/colour_scheme.h"

#include <gtest/gtest.h>

#include <array>

#include "support/case_name.h"
#include "support/dialogs_fixture.h"

namespace {

using ColourScheme = DialogsTest;

struct ChoiceColorsCase {
  const char* Name;
  bool mono;
  uint8_t box, title, option, highlight;
  ChoiceColors expect;
};

class ChoiceColorsTest : public DialogsTest, public testing::WithParamInterface<ChoiceColorsCase> {};

TEST_P(ChoiceColorsTest, DefaultsOfTheDisplayKindAndNonZeroArguments) {
  const ChoiceColorsCase& c = GetParam();
  Start(c.mono);
  d.Colors = ChoiceColors{1, 2, 3, 4, 5, 6, 7, 8};  // left over from an earlier box
  SetChoiceColors(d, c.box, c.title, c.option, c.highlight);
  const ChoiceColors& g = d.Colors;
  EXPECT_EQ(
      (std::array{g.BoxFore, g.BoxBack, g.TitleFore, g.TitleBack, g.OptionFore, g.OptionBack, g.HighFore, g.HighBack}),
      (std::array{c.expect.BoxFore, c.expect.BoxBack, c.expect.TitleFore, c.expect.TitleBack, c.expect.OptionFore,
                  c.expect.OptionBack, c.expect.HighFore, c.expect.HighBack}));
}

// A nonzero box, title or option becomes the foreground over background 0, but a nonzero highlight
// becomes the background under foreground 0. With box 12 and highlight 3 in colour, the box pair
// 14, 9 turns into 12, 0 and the highlight pair 0, 7 into 0, 3.
INSTANTIATE_TEST_SUITE_P(
    ColourScheme, ChoiceColorsTest,
    testing::Values(ChoiceColorsCase{"ColourDefaults", false, 0, 0, 0, 0, {14, 9, 14, 9, 14, 9, 0, 7}},
                    ChoiceColorsCase{"MonoDefaults", true, 0, 0, 0, 0, {0, 7, 0, 7, 0, 7, 15, 0}},
                    ChoiceColorsCase{"ColourBoxAndHighlight", false, 12, 0, 0, 3, {12, 0, 14, 9, 14, 9, 0, 3}},
                    ChoiceColorsCase{"MonoBoxAndHighlight", true, 12, 0, 0, 3, {12, 0, 0, 7, 0, 7, 0, 3}},
                    ChoiceColorsCase{"TitleAndOption", false, 0, 5, 6, 0, {14, 9, 5, 0, 6, 0, 0, 7}}),
    ByName());

TEST_F(ColourScheme, CursorShape) {
  SetCursorShape(d, 0, 0);
  EXPECT_EQ(con.CursorStart, 32);  // bit 5: no cursor
  SetCursorShape(d, 0, 13);
  EXPECT_EQ(con.CursorStart, 0);
  EXPECT_EQ(con.CursorEnd, 13);
  // Only the low bytes reach the scan lines.
  SetCursorShape(d, 0x0106, 0x0207);
  EXPECT_EQ(con.CursorStart, 6);
  EXPECT_EQ(con.CursorEnd, 7);
}

}  // namespace
