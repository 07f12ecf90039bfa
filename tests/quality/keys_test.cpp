// The whole program's keys on a real terminal, where what a person types
// does not always look like a PC keyboard: characters beyond ASCII, a paste
// of hundreds of refused characters, keys typed while the terminal is too
// small for the screen or while a notice shows.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/case_name.h"
#include "support/program_pane.h"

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

// A long paste of characters the screen refuses rings the bell for each,
// but the keys after it are not held up behind the bells' tones (150 ms
// each in the form, 140 ms in a question: a 20 KB paste kept the program
// busy for most of an hour, Ctrl-C waiting behind it).
struct PasteCase {
  const char* Name;
  const char* ToPlace;                       // keys from the form's first field
  std::function<bool(ProgramPane&)> Placed;  // they took the program there
  const char* After;                         // keys typed after the paste
  std::function<bool(ProgramPane&)> Done;    // what they did
};

class RefusedPaste : public testing::TestWithParam<PasteCase> {};

TEST_P(RefusedPaste, RingsButDoesNotHoldUpTheKeysAfterIt) {
  SKIP_WITHOUT_TMUX();
  const PasteCase& c = GetParam();
  ProgramPane p;
  ASSERT_TRUE(p.Start());
  ASSERT_TRUE(p.WaitForForm()) << p.T.Screen();
  p.Type(c.ToPlace);
  ASSERT_TRUE(Tmux::WaitFor([&] { return c.Placed(p); })) << p.T.Screen();
  p.T.Literal(std::string(500, 'x'));
  p.Type(c.After);
  EXPECT_TRUE(Tmux::WaitFor([&] { return c.Done(p); })) << p.T.Screen();
  EXPECT_EQ(p.T.Query("#{window_bell_flag}"), "1");
  p.T.Keys({"C-c"});
  int status = -1;
  ASSERT_TRUE(p.T.WaitForExit(status)) << p.T.Screen();
  EXPECT_EQ(status, 130);
  EXPECT_EQ(Modes(p.T), "0 0 0");
}

INSTANTIATE_TEST_SUITE_P(
    Where, RefusedPaste,
    testing::Values(PasteCase{"number_field", "<Tab><Tab><Tab>",  // Divider, row 7
                              [](ProgramPane& p) { return p.T.Query("#{cursor_y}") == "6"; }, "<Tab>",
                              [](ProgramPane& p) { return p.T.Query("#{cursor_y}") == "7"; }},
                    PasteCase{"question", "<F10>",
                              [](ProgramPane& p) { return p.T.Screen().find("Do it to it?") != std::string::npos; },
                              Answer::EditAgain, [](ProgramPane& p) { return p.WaitForForm(); }}),
    ByName());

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

// A key typed while a notice shows is taken by it: Enter typed at "GONE.TXT
// NOT FOUND!" answered the next question, "What be next?", with its RESET,
// and the names typed were gone.
TEST(NoticeOnTerminal, TakesTheKeysTypedWhileItShows) {
  SKIP_WITHOUT_TMUX();
  ProgramPane p;
  ASSERT_TRUE(p.Start());
  ASSERT_TRUE(p.WaitForForm()) << p.T.Screen();
  p.FillNames("GONE.TXT", "OUT.TXT");
  ASSERT_TRUE(p.LeaveForm()) << p.T.Screen();
  p.Type(Answer::Yes);
  ASSERT_TRUE(p.T.WaitForText("GONE.TXT NOT FOUND!")) << p.T.Screen();
  p.Type("<Enter>");
  ASSERT_TRUE(p.Choose("What be next?", Answer::BackToForm)) << p.T.Screen();
  ASSERT_TRUE(p.WaitForForm()) << p.T.Screen();
  EXPECT_NE(p.T.Screen().find("Input file    GONE.TXT"), std::string::npos) << p.T.Screen();
  EXPECT_FALSE(std::filesystem::exists("OUT.TXT"));
}

}  // namespace
