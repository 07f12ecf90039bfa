// The screen in a real terminal larger than it: centred, centred again
// after a resize, the help over the form and the form back; the preview
// filling a tall pane, and a UTF-8 job's characters in it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "settings/job_settings.h"
#include "support/program_pane.h"
#include "support/program_run.h"
#include "support/scratch_dir.h"
#include "support/settings_fixture.h"
#include "support/tmux.h"

namespace {

std::vector<std::string> PaneLines(Tmux& t) {
  std::vector<std::string> lines;
  std::istringstream in(t.Screen());
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

const std::string TitleStart = "LEAFTRIM - Page Formatter Version";

// The form's title row stands at (left, top), from 0, with nothing above it
// or to its left; the cursor waits in field 1 (column 15 of row 3).
bool FormAt(Tmux& t, int left, int top) {
  const std::vector<std::string> lines = PaneLines(t);
  if (int(lines.size()) <= top + 2) return false;
  for (int r = 0; r < top; ++r)
    if (!lines[size_t(r)].empty()) return false;
  const std::string& title = lines[size_t(top)];
  if (title.compare(0, size_t(left) + TitleStart.size(), std::string(size_t(left), ' ') + TitleStart) != 0)
    return false;
  return lines[size_t(top) + 2].compare(0, size_t(left) + 10, std::string(size_t(left), ' ') + "Input file") == 0 &&
         t.Query("#{cursor_x} #{cursor_y}") == std::to_string(left + 14) + " " + std::to_string(top + 2);
}

// 160x50: 40 columns and 12 rows on each side, the odd row below. A resize
// centres it again; too small a terminal gets its notice at the top left,
// and the screen comes back centred when it fits again.
TEST(ScreenInTerminal, IsCentredAndCentredAgainAfterAResize) {
  SKIP_WITHOUT_TMUX();
  ProgramPane pane;
  ASSERT_TRUE(pane.T.Start(Tmux::Quote(LeaftrimProgram), "tmux-256color", 160, 50));
  ASSERT_TRUE(Tmux::WaitFor([&] { return FormAt(pane.T, 40, 12); })) << pane.T.Screen();
  pane.T.Resize(101, 31);
  ASSERT_TRUE(Tmux::WaitFor([&] { return FormAt(pane.T, 10, 3); })) << pane.T.Screen();
  pane.T.Resize(70, 20);
  ASSERT_TRUE(pane.T.WaitForText("Terminal too small: need 80x25, have 70x20")) << pane.T.Screen();
  EXPECT_EQ(PaneLines(pane.T).at(0), "Terminal too small: need 80x25, have 70x20");
  pane.T.Resize(80, 25);
  ASSERT_TRUE(Tmux::WaitFor([&] { return FormAt(pane.T, 0, 0); })) << pane.T.Screen();
  ASSERT_TRUE(pane.LeaveForm()) << pane.T.Screen();
  pane.Type(Answer::No);
  ASSERT_TRUE(pane.QuitWithoutSaving()) << pane.T.Screen();
}

// F1 and back in a centred screen: the help where the form was, then the
// form with the typed text and the cursor where they were.
TEST(ScreenInTerminal, F1ShowsTheHelpAndEscBringsTheFormBack) {
  SKIP_WITHOUT_TMUX();
  ProgramPane pane;
  ASSERT_TRUE(pane.T.Start(Tmux::Quote(LeaftrimProgram), "tmux-256color", 120, 40));
  ASSERT_TRUE(Tmux::WaitFor([&] { return FormAt(pane.T, 20, 7); })) << pane.T.Screen();
  pane.Type("in.txt<Left><F1>");
  ASSERT_TRUE(pane.T.WaitForText(std::string(20, ' ') + "LEAFTRIM - Help")) << pane.T.Screen();
  EXPECT_NE(pane.T.Screen().find("Lft.control   shifts every line of the text"), std::string::npos);
  pane.Type("<Esc>");
  ASSERT_TRUE(Tmux::WaitFor([&] {
    const std::vector<std::string> lines = PaneLines(pane.T);
    return lines.size() > 9 && lines[9] == std::string(20, ' ') + "Input file    in.txt" &&
           pane.T.Query("#{cursor_x} #{cursor_y}") == "39 9";
  })) << pane.T.Screen();
  ASSERT_TRUE(pane.LeaveForm()) << pane.T.Screen();
  pane.Type(Answer::No);
  ASSERT_TRUE(pane.QuitWithoutSaving()) << pane.T.Screen();
}

}  // namespace

namespace {

std::vector<std::string> TextLinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
  }
  return lines;
}

// In a pane of 70 rows the preview shows a 60-line page whole, below its
// status row, as the job writes it (--run, with the same settings, the
// pages in UTF-8 as the pane shows them).
TEST(ScreenInTerminal, ThePreviewInATallPaneShowsTheWholePageAsTheJobWritesIt) {
  SKIP_WITHOUT_TMUX();
  ProgramPane pane;
  std::string text;
  for (int i = 1; i <= 80; ++i) text += "Line number " + std::to_string(i) + "\n";
  WriteBytes("in.txt", text);
  JobSettings s = Defaults();
  s.InputFile = "in.txt";
  s.TopHeader = "Tall";
  s.BotHeader = "Foot";
  WriteSettingsFile(s, "job.dat");
  const ProgramResult run =
      RunProgram({"--run", "job.dat", "-i", "in.txt", "-o", "-", "--encoding=utf-8", "--line-ends=lf"});
  ASSERT_TRUE(run.Exited && run.Code == 0) << run.Err;
  std::vector<std::string> page = TextLinesOf(run.Out.substr(0, run.Out.find('\f')));
  ASSERT_EQ(page.size(), 60u);

  WriteSettingsFile(s, "leaftrim.dat");
  ASSERT_TRUE(pane.T.Start(Tmux::Quote(LeaftrimProgram) + " --encoding=utf-8", "tmux-256color", 80, 70));
  ASSERT_TRUE(pane.Choose("Load old data?", Answer::Yes)) << pane.T.Screen();
  ASSERT_TRUE(Tmux::WaitFor([&] { return pane.T.Screen().find("in.txt") != std::string::npos; })) << pane.T.Screen();
  pane.Type("<F2>");
  ASSERT_TRUE(pane.T.WaitForText("Preview in.txt: page 1 of 2")) << pane.T.Screen();
  const std::vector<std::string> shown = PaneLines(pane.T);
  ASSERT_GE(shown.size(), 61u) << pane.T.Screen();
  for (size_t i = 0; i < page.size(); ++i) EXPECT_EQ(shown[i + 1], page[i]) << "line " << i + 1;
  pane.Type("q");
  ASSERT_TRUE(Tmux::WaitFor([&] { return pane.T.Screen().find("Preview") == std::string::npos; }));
  ASSERT_TRUE(pane.LeaveForm()) << pane.T.Screen();
  pane.Type(Answer::No);
  ASSERT_TRUE(pane.QuitWithoutSaving()) << pane.T.Screen();
}

// A UTF-8 job's Greek and CJK text shows as itself in the preview.
TEST(ScreenInTerminal, ThePreviewShowsGreekAndCjkAsThemselves) {
  SKIP_WITHOUT_TMUX();
  ProgramPane pane;
  WriteBytes("in.txt",
             "Proof\n\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC "
             "\xE4\xB8\xAD\xE6\x96\x87 text\n");
  ASSERT_TRUE(pane.Start({.Args = "--encoding=utf-8"}));
  ASSERT_TRUE(pane.WaitForForm()) << pane.T.Screen();
  pane.Type("in.txt<F2>");
  ASSERT_TRUE(pane.T.WaitForText("Preview in.txt")) << pane.T.Screen();
  ASSERT_TRUE(pane.T.WaitForText("\nΕλληνικά 中文 text\n")) << pane.T.Screen();
  pane.Type("<Esc>");
  ASSERT_TRUE(pane.WaitForForm()) << pane.T.Screen();
  ASSERT_TRUE(pane.LeaveForm()) << pane.T.Screen();
  pane.Type(Answer::No);
  ASSERT_TRUE(pane.QuitWithoutSaving()) << pane.T.Screen();
}

}  // namespace

namespace {

// A resize while the preview shows lays its pages out for the new size at
// once: grown to 70 rows, the pane shows the whole page.
TEST(ScreenInTerminal, ThePreviewFollowsAResize) {
  SKIP_WITHOUT_TMUX();
  ProgramPane pane;
  std::string text;
  for (int i = 1; i <= 50; ++i) text += "Body " + std::to_string(i) + "\n";
  WriteBytes("in.txt", text);
  ASSERT_TRUE(pane.T.Start(Tmux::Quote(LeaftrimProgram), "tmux-256color", 90, 40));
  ASSERT_TRUE(Tmux::WaitFor([&] { return FormAt(pane.T, 5, 7); })) << pane.T.Screen();
  pane.Type("in.txt<F2>");
  ASSERT_TRUE(pane.T.WaitForText("Preview in.txt: page 1 of 1")) << pane.T.Screen();
  EXPECT_EQ(pane.T.Screen().find("Body 50"), std::string::npos) << "39 rows do not show the page's end";
  pane.T.Resize(90, 70);
  ASSERT_TRUE(Tmux::WaitFor([&] {
    const std::vector<std::string> lines = PaneLines(pane.T);
    return lines.size() >= 61 && lines[56] == "Body 50" && lines[60].find("1") != std::string::npos;
  })) << pane.T.Screen();
  // Down to the screen's size and up again: centred, then the view again.
  pane.T.Resize(80, 25);
  ASSERT_TRUE(pane.T.WaitForText("Preview in.txt: page 1 of 1")) << pane.T.Screen();
  ASSERT_TRUE(Tmux::WaitFor([&] { return PaneLines(pane.T).size() == 25; })) << pane.T.Screen();
  pane.T.Resize(90, 70);
  ASSERT_TRUE(Tmux::WaitFor([&] {
    const std::vector<std::string> lines = PaneLines(pane.T);
    return lines.size() >= 61 && lines[0].rfind("Preview in.txt", 0) == 0 && lines[56] == "Body 50";
  })) << pane.T.Screen();
  pane.Type("q");
  ASSERT_TRUE(Tmux::WaitFor([&] {
    const std::vector<std::string> lines = PaneLines(pane.T);
    return lines.size() > 24 && lines[22].rfind(std::string(5, ' ') + TitleStart, 0) == 0 &&
           lines[24] == std::string(5, ' ') + "Input file    in.txt";
  })) << pane.T.Screen();
  ASSERT_TRUE(pane.LeaveForm()) << pane.T.Screen();
  pane.Type(Answer::No);
  ASSERT_TRUE(pane.QuitWithoutSaving()) << pane.T.Screen();
}

}  // namespace
