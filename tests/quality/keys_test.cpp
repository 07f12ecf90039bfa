// The whole program's keys on a real terminal, where what a person types
// does not always look like a PC keyboard: characters beyond ASCII, Alt
// with any key, Ctrl-S and Ctrl-Q, a paste of thousands of characters.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "quality/program_pane.h"

namespace {

// The form's field 3, Top.Header, on row 6 from column 15.
constexpr int HeaderRow = 6;

std::string Row(Tmux& t, int row) {
  const std::string screen = t.Screen() + "\n";
  size_t at = 0;
  for (int r = 1; r < row && at != std::string::npos; ++r) at = screen.find('\n', at) + 1;
  return screen.substr(at, screen.find('\n', at) - at);
}

// Accented letters share their code page numbers with mouse codes and
// extended keys (u umlaut is "mouse moved down", a umlaut the right button,
// AE Alt-E...): typed, each is refused with the bell and the field stays.
TEST(TypedCharacters, BeyondAsciiAreRefusedAndTheFieldStays) {
  SKIP_WITHOUT_TMUX();
  ProgramPane p;
  ASSERT_TRUE(p.Start());
  ASSERT_TRUE(p.WaitForForm()) << p.T.Screen();
  p.T.Keys({"Tab", "Tab"});
  ASSERT_TRUE(Tmux::WaitFor([&] { return p.T.Query("#{cursor_y}") == "5"; })) << p.T.Screen();
  p.T.Literal("B\u00fccher");
  p.T.Literal("\u00e4\u00c6\u00e1\u00e9\u00c5!");
  ASSERT_TRUE(p.T.WaitForText("Bcher!")) << p.T.Screen();
  EXPECT_EQ(Row(p.T, HeaderRow).substr(0, 20), "Top.Header    Bcher!") << p.T.Screen();
  EXPECT_EQ(p.T.Query("#{cursor_x},#{cursor_y}"), "20,5");
  EXPECT_EQ(p.T.Screen().find("Do it to it?"), std::string::npos);
  EXPECT_EQ(p.T.Screen().find("Erase all entries!"), std::string::npos);
}

// While the terminal is too small for the screen, keys are thrown away: F10
// and Enter typed then ran a whole job nobody saw, and a letter landed in a
// field. Once the screen fits again the form is as it was.
TEST(TooSmallTerminal, KeysTypedMeanwhileAreDropped) {
  SKIP_WITHOUT_TMUX();
  ProgramPane p;
  WriteBytes("IN.TXT", NumberedLines(50));
  ASSERT_TRUE(p.Start());
  ASSERT_TRUE(p.WaitForForm()) << p.T.Screen();
  p.FillNames("IN.TXT", "OUT.TXT");
  ASSERT_TRUE(p.T.WaitForText("OUT.TXT")) << p.T.Screen();
  p.T.Resize(70, 22);
  ASSERT_TRUE(p.T.WaitForText("Terminal too small")) << p.T.Screen();
  p.T.Keys({"F10", "Enter"});
  p.T.Literal("Z");
  p.T.Resize(80, 25);
  ASSERT_TRUE(p.T.WaitForText("Lines/page    60")) << p.T.Screen();
  p.T.Literal("!");
  ASSERT_TRUE(p.T.WaitForText("OUT.TXT!")) << p.T.Screen();
  EXPECT_EQ(p.T.Screen().find('Z'), std::string::npos) << p.T.Screen();
  EXPECT_FALSE(std::filesystem::exists("OUT.TXT"));
}

}  // namespace
