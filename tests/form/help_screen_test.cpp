// The help: its pages fit the screen and name every field of the form, it
// opens on the page of its topic, turns its pages, and leaves the screen,
// cursor and colours as they were.
#include "form/help_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "support/dialogs_fixture.h"
#include "support/key_script.h"
#include "support/screen.h"

namespace {

std::string Row(std::string text) {
  text.resize(ScreenCols, ' ');
  return text;
}

// The help's text fits its rows: no line wider than the screen, no page
// longer than the rows between the title and the keys.
TEST(HelpPages, FitBetweenTheTitleAndTheKeysRow) {
  ASSERT_FALSE(HelpPages().empty());
  for (size_t page = 0; page < HelpPages().size(); ++page) {
    EXPECT_LE(HelpPages()[page].size(), size_t(ScreenRows - 2)) << "page " << page + 1;
    for (const std::string& line : HelpPages()[page]) EXPECT_LE(line.size(), size_t(ScreenCols)) << line;
  }
}

// Every label of the form and every justify letter is explained somewhere.
TEST(HelpPages, NameEveryFieldAndEveryJustifyLetter) {
  std::string all;
  for (const auto& page : HelpPages())
    for (const std::string& line : page) all += line + "\n";
  for (const char* label : {"Input file", "Output \"", "Top.Header", "Divider", "Sub Header", "Header row",
                            "Header marg", "Justify ...", "Body length", "Lft.control", "Pg.Start", "Pg.Prefix",
                            "Even \"", "Odd justify", "Bot.Header", "ASCII char", "Lines/page"})
    EXPECT_NE(all.find(std::string("  ") + label), std::string::npos) << label;
  for (char letter : std::string("CLRPUDSTN"))
    EXPECT_NE(all.find(std::string("  ") + letter + "  "), std::string::npos) << letter;
  for (const char* divider : {"176 \xB0\xB0", "196 \xC4\xC4", "205 \xCD\xCD", "61 =="})
    EXPECT_NE(all.find(divider), std::string::npos) << divider;
}

struct HelpTest : DialogsTest {};

// The first page's rows as drawn: the title row in the form's colours with
// the page count, a heading in the labels' yellow, text in grey, the keys
// on row 25.
TEST_F(HelpTest, DrawsItsPageInTheFormsStyle) {
  Type("<Esc>");
  ShowHelp(d, HelpTopic::Form);
  ASSERT_EQ(rec.KeyWaits.size(), 1u);
  const Console& shown = rec.KeyWaits[0];
  const std::string count = "page 1 of " + std::to_string(HelpPages().size());
  EXPECT_EQ(RowText(shown, 1), "LEAFTRIM - Help" + std::string(80 - 15 - count.size(), ' ') + count);
  EXPECT_EQ(RowAttrs(shown, 1), std::string(80, '\x70'));
  for (size_t i = 0; i < HelpPages()[0].size(); ++i)
    EXPECT_EQ(RowText(shown, 2 + int(i)), Row(HelpPages()[0][i])) << "row " << 2 + i;
  EXPECT_EQ(RowAttrs(shown, 2), std::string(80, '\x0E')) << "a heading";
  EXPECT_EQ(RowAttrs(shown, 3), std::string(80, '\x07')) << "a line of text";
  EXPECT_EQ(RowText(shown, 25), Row("PgDn PgUp turn the pages of the help     Esc or F1 goes back"));
  EXPECT_EQ(ShapeOfCursor(shown), CursorShape::Hidden);
}

// Where each key goes: the page shown after it, and a beep where it cannot.
struct HelpStep {
  const char* Keys;
  size_t Page;  // from 0; SIZE_MAX: the last
  int Beeps;
};

TEST_F(HelpTest, TurnsItsPagesAndBeepsAtTheEnds) {
  const size_t last = HelpPages().size() - 1;
  ASSERT_GE(last, 2u);
  const HelpStep steps[] = {
      {"<PgUp>", 0, 1}, {"<Up>", 0, 1},    {"<PgDn>", 1, 0}, {"<Down>", 2, 0}, {"<PgUp>", 1, 0},
      {"x", 1, 1},      {"<Enter>", 1, 1}, {"<M129>", 1, 0}, {"<End>", 1, 1},
  };
  for (const HelpStep& step : steps) Type(step.Keys);
  Type("<F1>");
  ShowHelp(d, HelpTopic::Form);
  EXPECT_TRUE(p.Keys.empty());
  ASSERT_EQ(rec.KeyWaits.size(), std::size(steps) + 1);
  for (size_t n = 0; n < std::size(steps); ++n) {
    const std::string want = "page " + std::to_string(steps[n].Page + 1) + " of ";
    EXPECT_NE(RowText(rec.KeyWaits[n + 1], 1).find(want), std::string::npos) << "after " << steps[n].Keys;
    EXPECT_EQ(BeepsOfStep(n), steps[n].Beeps) << "after " << steps[n].Keys;
  }
}

// The preview's help opens on the preview's keys.
TEST_F(HelpTest, ThePreviewsTopicOpensOnThePreviewsKeys) {
  Type("<Esc>");
  ShowHelp(d, HelpTopic::Preview);
  ASSERT_EQ(rec.KeyWaits.size(), 1u);
  const std::string count = std::to_string(HelpPages().size());
  EXPECT_NE(RowText(rec.KeyWaits[0], 1).find("page " + count + " of " + count), std::string::npos);
  bool keys = false;
  for (int row = 2; row <= 24; ++row) keys |= RowText(rec.KeyWaits[0], row) == Row("The preview (F2)");
  EXPECT_TRUE(keys);
}

// Whatever the help showed, the screen, the window, the cursor, its shape
// and the colours come back.
TEST_F(HelpTest, LeavesTheScreenAsItWas) {
  PaintDots();
  SetWindow(con, 3, 4, 60, 20);
  MoveCursor(con, 7, 5);
  SetForeground(con, 14);
  UnderlineCursor(con);
  const Console before = con;
  Type("<PgDn>x<Esc>");
  ShowHelp(d, HelpTopic::Form);
  EXPECT_EQ(std::string(con.Mem, con.Mem + ScreenBytes), std::string(before.Mem, before.Mem + ScreenBytes));
  EXPECT_EQ(WindowOf(con), WindowOf(before));
  EXPECT_EQ(CursorColumn(con), 7);
  EXPECT_EQ(CursorRow(con), 5);
  EXPECT_EQ(con.TextAttr, before.TextAttr);
  EXPECT_EQ(ShapeOfCursor(con), CursorShape::Underline);
}

}  // namespace
