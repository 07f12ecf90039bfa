// The preview in a real terminal: F2 on a loaded job shows page 1 as the
// job writes it, PgDn and End go on, Esc brings the form back, and nothing
// is written; in colour, in a locale without UTF-8 and on a terminal
// without colours.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quality/pane_checks.h"
#include "support/case_name.h"
#include "support/settings_fixture.h"
#include "text/code_page.h"
#include "text/utf8.h"

namespace {

// The settings file of the job: IN.TXT into OUT.TXT, a top header, the
// other values the defaults.
const std::string SettingsText =
    Join(DefaultFileWith({{InputLine, "IN.TXT"}, {OutputLine, "OUT.TXT"}, {TopHeaderLine, "Monthly report"}}));

// A line of the pages as a UTF-8 terminal shows it: each byte's glyph, the
// blanks at the end cut (tmux hands back no trailing blanks).
std::string Shown(const std::string& line) {
  std::string text;
  for (unsigned char byte : line) AppendUtf8(text, GlyphOf(byte));
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

std::vector<std::string> Rows(const std::string& screen) {
  std::vector<std::string> rows;
  size_t from = 0;
  for (size_t at; (at = screen.find('\n', from)) != std::string::npos; from = at + 1)
    rows.push_back(screen.substr(from, at - from));
  rows.push_back(screen.substr(from));
  rows.resize(25);
  return rows;
}

struct PaneCase {
  const char* Name;
  const char* Term;
  std::string Env;
  bool Extra;  // the terminal is described in ExtraTerminfo
  int Steps;   // 16 colours, or 0: the monochrome display
  bool Utf8;
};

class PreviewInAPane : public testing::TestWithParam<PaneCase> {};

TEST_P(PreviewInAPane, ShowsPageOneAsTheJobWritesItAndMovesOn) {
  SKIP_WITHOUT_TMUX();
  const PaneCase& c = GetParam();
  std::string env = c.Env;
  if (c.Extra) {
    if (ExtraTerminfo().empty()) GTEST_SKIP() << "tic cannot compile the test terminal here";
    env += " TERMINFO=" + Tmux::Quote(ExtraTerminfo());
  }
  ProgramPane p;
  WriteBytes("leaftrim.dat", SettingsText);
  WriteBytes("IN.TXT", NumberedLines(130));
  const auto files = FolderFiles();
  const ProgramResult job = RunProgram({"--run", "leaftrim.dat", "-o", "-"});
  ASSERT_EQ(job.Code, 0) << job.Err;
  std::vector<std::string> page;
  for (size_t from = 0; page.size() < 24; from = job.Out.find("\r\n", from) + 2)
    page.push_back(job.Out.substr(from, job.Out.find("\r\n", from) - from));

  ASSERT_TRUE(p.Start({.Term = c.Term, .Env = env}));
  ASSERT_TRUE(p.T.WaitForText("Load old data?")) << p.T.Screen();
  p.Type(Answer::Yes);
  ASSERT_TRUE(p.WaitForForm()) << p.T.Screen();
  p.T.Keys({"F2"});
  ASSERT_TRUE(p.T.WaitForText("Preview IN.TXT: page 1 of 3, no. 1, line 1 col 1")) << p.T.Screen();

  const std::vector<std::string> rows = Rows(p.T.Screen());
  for (size_t i = 0; i < page.size(); ++i) {
    const std::string& line = page[i];
    const bool ascii = line.find_first_of("\xB0\xC4") == std::string::npos;
    if (c.Utf8 || ascii) {
      EXPECT_EQ(rows[i + 1], Shown(line)) << "row " << i + 2;
    }
  }
  // Row 6 is the divider of light shades; rows 5 and 6 are layout, row 9 the
  // body's first line.
  const std::vector<TmuxCell> divider = p.T.Cells(6);
  ASSERT_GT(divider.size(), 10u);
  EXPECT_EQ(divider[5].Text, c.Utf8 ? "\u2591" : "a");
  EXPECT_EQ(divider[5].LineSet, !c.Utf8);
  ExpectLook(p.T.Cells(1).at(0), c.Steps, 0x70, "status row");
  ExpectLook(p.T.Cells(5).at(5), c.Steps, 0x0B, "top header");
  ExpectLook(divider[5], c.Steps, 0x0B, "divider");
  ExpectLook(p.T.Cells(9).at(0), c.Steps, 0x07, "body line");

  p.T.Keys({"NPage"});
  ASSERT_TRUE(p.T.WaitForText("page 2 of 3, no. 2")) << p.T.Screen();
  EXPECT_EQ(Rows(p.T.Screen())[8], "line 51 of the input");
  p.T.Keys({"End"});
  ASSERT_TRUE(p.T.WaitForText("page 3 of 3, no. 3")) << p.T.Screen();
  EXPECT_EQ(Rows(p.T.Screen())[8], "line 101 of the input");
  p.T.Keys({"Escape"});
  ASSERT_TRUE(p.WaitForForm()) << p.T.Screen();
  EXPECT_EQ(Rows(p.T.Screen())[2], "Input file    IN.TXT");

  ASSERT_TRUE(p.LeaveForm()) << p.T.Screen();
  p.Type(Answer::No);
  ASSERT_TRUE(p.QuitWithoutSaving()) << p.T.Screen();
  int status = -1;
  ASSERT_TRUE(p.T.WaitForExit(status)) << p.T.Screen();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Modes(p.T), "0 0 0");
  EXPECT_EQ(FolderFiles(), files) << "no output, no settings file written";
}

INSTANTIATE_TEST_SUITE_P(Terms, PreviewInAPane,
                         testing::Values(PaneCase{"colour", "tmux-256color", "", false, 16, true},
                                         PaneCase{"C locale", "tmux-256color", "LC_ALL=C", false, 16, false},
                                         PaneCase{"no colours", "leaftrim-mono", "", true, 0, true}),
                         ByName());

// As everywhere in the program: a terminal made too small shows its notice
// and drops the keys typed meanwhile, the preview comes back as it was once
// the screen fits, and Ctrl-C ends the program there with 130, leaving the
// terminal clean.
TEST(PreviewInAPane, KeepsUpWithAResizeAndEndsOnCtrlC) {
  SKIP_WITHOUT_TMUX();
  ProgramPane p;
  WriteBytes("IN.TXT", NumberedLines(130));
  ASSERT_TRUE(p.Start());
  ASSERT_TRUE(p.WaitForForm()) << p.T.Screen();
  p.T.Literal("IN.TXT");
  p.T.Keys({"F2"});
  ASSERT_TRUE(p.T.WaitForText("Preview IN.TXT: page 1 of 3")) << p.T.Screen();
  p.T.Resize(70, 22);
  ASSERT_TRUE(p.T.WaitForText("Terminal too small")) << p.T.Screen();
  p.T.Keys({"NPage"});
  p.T.Resize(80, 25);
  ASSERT_TRUE(p.T.WaitForText("Preview IN.TXT: page 1 of 3")) << p.T.Screen();
  EXPECT_EQ(Rows(p.T.Screen())[7], "line 1 of the input") << "the page key typed meanwhile is dropped";
  p.T.Keys({"NPage"});
  ASSERT_TRUE(p.T.WaitForText("page 2 of 3")) << p.T.Screen();
  p.T.Keys({"C-c"});
  int status = -1;
  ASSERT_TRUE(p.T.WaitForExit(status)) << p.T.Screen();
  EXPECT_EQ(status, 130);
  EXPECT_EQ(Modes(p.T), "0 0 0");
}

// A UTF-8 job's characters on a terminal that shows them: each line holds
// one after an a, then dashes to the screen's last column and a #; a wide
// character takes two cells and a mark none, so each line reads as it is,
// its # in the last column, nothing drawn over the right half of a wide
// character, the accent on its letter.
TEST(PreviewInAPane, ShowsAUtf8JobsCharactersInTheCellsTheyTake) {
  SKIP_WITHOUT_TMUX();
  ProgramPane p;
  const std::pair<std::string, size_t> characters[] = {
      {"\xC3\xA9", 1},         {"\xE6\x97\xA5", 2},     {"\xEA\xB0\x80", 2},     {"\xEF\xBC\xA1", 2},
      {"\xF0\x9F\x98\x80", 2}, {"\xF0\x9F\xAA\x90", 2}, {"\xF0\x9F\x88\x81", 2}, {"\xF0\x9B\x80\x80", 2},
      {"\xF0\x97\x80\x80", 2}, {"\xCC\x81", 0},         {"\xE2\x80\x8B", 0}};
  std::vector<std::string> lines;
  std::string input;
  for (const auto& [ch, cells] : characters) {
    lines.push_back("a" + ch + std::string(80 - 2 - cells, '-') + "#");
    input += lines.back() + "\r\n";
  }
  WriteBytes("IN.TXT", input);
  ASSERT_TRUE(p.Start({.Args = "--encoding=utf-8"}));
  ASSERT_TRUE(p.WaitForForm()) << p.T.Screen();
  p.T.Literal("IN.TXT");
  p.T.Keys({"F2"});
  ASSERT_TRUE(p.T.WaitForText("Preview IN.TXT: page 1 of 1")) << p.T.Screen();
  const std::vector<std::string> rows = Rows(p.T.Screen());
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(rows[7 + i], lines[i]) << "row " << 8 + i;
  p.T.Keys({"C-c"});
  int status = -1;
  ASSERT_TRUE(p.T.WaitForExit(status)) << p.T.Screen();
}

}  // namespace
