// The choice box in a real terminal: the box, its shaded background and the
// highlight as the pane shows them, and the answer the keys give.
#include <string>
#include <vector>

#include "support/case_name.h"
#include "support/tmux.h"

namespace {

const std::string Demo = std::string(LEAFTRIM_BUILD_DIR) + "/choice_box_demo";

// "Your pick?" (which holds no option's text, or its row would count as the
// options row) over "ONE   TWO   THREE": the longer text has 17 characters,
// so the box window is columns 27-53 and the frame columns 28-52, rows 9-16;
// the options start in column 32 of row 14.
constexpr int OptionColumn[] = {32, 38, 44};

void StartDemo(Tmux& t) {
  ASSERT_TRUE(t.Start(Tmux::Quote(Demo)));
  ASSERT_TRUE(t.WaitForText("Your pick?")) << t.Screen();
}

// The option (1-3) drawn black on grey, or 0 when none is.
int Highlighted(Tmux& t) {
  const std::vector<TmuxCell> row = t.Cells(14);
  int found = 0;
  for (int n = 1; n <= 3; ++n) {
    const size_t at = OptionColumn[n - 1] - 1;
    if (at < row.size() && row[at].Fg == 0 && row[at].Bg == 7) found = found ? -1 : n;
  }
  return found;
}

TEST(ChoiceBoxInTerminal, ShowsTheBoxOnItsShadedBackgroundWithTheFirstOptionLit) {
  SKIP_WITHOUT_TMUX();
  Tmux t;
  StartDemo(t);
  const std::string screen = t.Screen();
  std::vector<std::string> rows;
  for (size_t at = 0, end; at < screen.size(); at = end + 1) {
    end = screen.find('\n', at);
    if (end == std::string::npos) end = screen.size();
    rows.push_back(screen.substr(at, end - at));
  }
  ASSERT_GE(rows.size(), 16u) << screen;
  std::string shades, right;
  for (int i = 0; i < 26; ++i) shades += "\u2591";
  right = shades + "\u2591";
  std::string line;
  for (int i = 0; i < 23; ++i) line += "\u2550";
  // The text behind the box is covered by the shading, row 1 included.
  EXPECT_EQ(rows[0].find("Text behind"), std::string::npos) << screen;
  EXPECT_EQ(rows[0].substr(0, shades.size()), shades) << screen;
  EXPECT_EQ(rows[8], shades + " \u2554" + line + "\u2557 " + right) << screen;
  EXPECT_EQ(rows[10], shades + " \u2551      Your pick?       \u2551 " + right) << screen;
  EXPECT_EQ(rows[13], shades + " \u2551   ONE   TWO   THREE   \u2551 " + right) << screen;
  EXPECT_EQ(rows[15], shades + " \u255A" + line + "\u255D " + right) << screen;

  const std::vector<TmuxCell> top = t.Cells(1);
  ASSERT_FALSE(top.empty());
  EXPECT_EQ(top[0].Fg, 9);  // light red on black
  EXPECT_EQ(top[0].Bg, 0);
  const std::vector<TmuxCell> options = t.Cells(14);
  ASSERT_GE(options.size(), 53u);
  EXPECT_EQ(options[27].Fg, 11);  // the frame yellow on blue
  EXPECT_EQ(options[27].Bg, 4);
  EXPECT_EQ(options[OptionColumn[1] - 1].Fg, 11);
  EXPECT_EQ(options[OptionColumn[1] - 1].Bg, 4);
  EXPECT_EQ(Highlighted(t), 1);
}

struct KeysCase {
  const char* Name;
  std::vector<std::string> Keys;  // the last one ends the question
  int LitBeforeLast;
  int Choice;
};

class ChoiceBoxKeys : public testing::TestWithParam<KeysCase> {};

TEST_P(ChoiceBoxKeys, MoveTheHighlightAndGiveTheChosenOption) {
  SKIP_WITHOUT_TMUX();
  const KeysCase& c = GetParam();
  Tmux t;
  StartDemo(t);
  for (size_t i = 0; i + 1 < c.Keys.size(); ++i) t.Keys({c.Keys[i]});
  EXPECT_TRUE(Tmux::WaitFor([&] { return Highlighted(t) == c.LitBeforeLast; })) << Highlighted(t);
  t.Keys({c.Keys.back()});
  int status = -1;
  ASSERT_TRUE(t.WaitForExit(status)) << t.Screen();
  EXPECT_EQ(status, 0);
  const std::string text = t.Screen(true);
  EXPECT_NE(text.find("choice " + std::to_string(c.Choice) + "\n"), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ChoiceBoxKeys,
    testing::Values(KeysCase{"enter", {"Enter"}, 1, 1}, KeysCase{"right", {"Right", "Enter"}, 2, 2},
                    KeysCase{"left_wraps_to_the_last", {"Left", "Enter"}, 3, 3},
                    KeysCase{"right_wraps_to_the_first", {"Right", "Right", "Right", "Enter"}, 1, 1},
                    KeysCase{"right_then_left", {"Right", "Right", "Left", "Enter"}, 2, 2},
                    KeysCase{"escape", {"Right", "Escape"}, 2, 0}),
    ByName());

}  // namespace
