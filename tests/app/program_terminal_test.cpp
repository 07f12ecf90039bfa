// The program itself in a real terminal: a tmux pane runs leaftrim in a
// scratch directory, the tests type into it and read the pane and the files
// back.
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "process/version.h"
#include "support/lines.h"
#include "support/pages.h"
#include "support/program_pane.h"
#include "support/scratch_dir.h"
#include "support/settings_fixture.h"
#include "support/tmux.h"

namespace {

// The three lines the program leaves behind, as they stand in the pane.
const std::string Credits = "LEAFTRIM " + std::string(ProgramVersion) +
                            ", the page formatter for plain text files.\n"
                            "Headers justified, pages numbered, form feeds in place.\n"
                            "Thank you for laying out your text with LEAFTRIM.\n";

// The program ends with 0, the terminal given back, the credits left in it.
void ExpectCleanExit(ProgramPane& pane) {
  int status = -1;
  ASSERT_TRUE(pane.T.WaitForExit(status)) << pane.T.Screen();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Modes(pane.T), "0 0 0");
  const std::string text = pane.T.Screen(true);
  EXPECT_NE(text.find(Credits), std::string::npos) << text;
}

// The form's job from in.txt into out.txt with the top header "Report",
// saved at the exit; the program ends cleanly.
void RunReportJob(ProgramPane& pane) {
  ASSERT_TRUE(pane.WaitForForm()) << pane.T.Screen();
  pane.FillNames("in.txt", "out.txt");
  pane.Type("<Tab>Report");
  ASSERT_TRUE(pane.LeaveForm()) << pane.T.Screen();
  pane.Type(Answer::Yes);
  ASSERT_TRUE(pane.Quit(Answer::Yup)) << pane.T.Screen();
  ExpectCleanExit(pane);
}

// What RunReportJob saves.
const Lines ReportSettings =
    DefaultFileWith({{InputLine, "in.txt"}, {OutputLine, "out.txt"}, {TopHeaderLine, "Report"}});

TEST(ProgramInTerminal, AWholeJobFromStartToExit) {
  SKIP_WITHOUT_TMUX();
  ProgramPane pane;
  WriteBytes("in.txt", "First line\r\nSecond line\r\n");
  ASSERT_TRUE(pane.Start());
  RunReportJob(pane);

  EXPECT_EQ(ReadBytes("out.txt"), DefaultPages({"First line", "Second line"}, "Report"));
  EXPECT_EQ(SplitLines(ReadBytes("leaftrim.dat")), ReportSettings);
}

// The pages for Linux tools: the form names their format on row 23, in
// white, and its job writes the default page in UTF-8 with LF line ends,
// the input's UTF-8 as it came; the settings file keeps its 18 lines in its
// own format, and the two options after them.
TEST(ProgramInTerminal, AJobForLinuxToolsWritesUtf8WithLfLineEnds) {
  SKIP_WITHOUT_TMUX();
  ProgramPane pane;
  WriteBytes("in.txt", "First line\r\nna\xC3\xAFve caf\xC3\xA9\r\n");
  ASSERT_TRUE(pane.Start({.Args = "--encoding=utf-8 --line-ends=lf"}));
  const std::string notice = "Pages: UTF-8, LF line ends";
  ASSERT_TRUE(pane.T.WaitForText(notice)) << pane.T.Screen();
  const std::string hint = "F2 shows the pages   F10 when done";
  EXPECT_NE(pane.T.Screen().find("\n" + hint + std::string(80 - hint.size() - notice.size(), ' ') + notice + "\n"),
            std::string::npos)
      << pane.T.Screen();
  const std::vector<TmuxCell> row = pane.T.Cells(23);
  ASSERT_EQ(row.size(), 80u);
  EXPECT_EQ(row[80 - notice.size()].Fg, 15);
  EXPECT_EQ(row[0].Fg, 7);
  RunReportJob(pane);

  std::string page = LfPagesOf(DefaultPages({"First line", "na\xC3\xAFve caf\xC3\xA9"}, "Report"));
  for (const auto& [cp437, utf8] : {std::pair<std::string, std::string>{"\xB0", "\u2591"}, {"\xC4", "\u2500"}})
    for (size_t at = 0; (at = page.find(cp437, at)) != std::string::npos; at += utf8.size())
      page.replace(at, cp437.size(), utf8);
  EXPECT_EQ(ReadBytes("out.txt"), page);
  Lines saved = ReportSettings;
  for (const char* line : {"encoding=utf-8", "line-ends=lf"}) saved.push_back(line);
  EXPECT_EQ(SplitLines(ReadBytes("leaftrim.dat")), saved) << "lines ended by CR LF";
}

// The program with notices 10 ms a character: the notice comes and goes as
// it does at 150.
const std::string ShortNotices = std::string(LEAFTRIM_BUILD_DIR) + "/short_notices";

TEST(ProgramInTerminal, ARefusedInputShowsItsNotFoundNotice) {
  SKIP_WITHOUT_TMUX();
  ProgramPane pane;
  ASSERT_TRUE(pane.Start({.Program = ShortNotices}));
  ASSERT_TRUE(pane.WaitForForm()) << pane.T.Screen();
  pane.FillNames("gone.txt", "out.txt");
  ASSERT_TRUE(pane.LeaveForm()) << pane.T.Screen();
  pane.Type(Answer::Yes);
  EXPECT_TRUE(pane.T.WaitForText("gone.txt NOT FOUND!")) << pane.T.Screen();
  ASSERT_TRUE(pane.Quit(Answer::Nope)) << pane.T.Screen();
  ExpectCleanExit(pane);
  EXPECT_FALSE(std::filesystem::exists("out.txt"));
  EXPECT_FALSE(std::filesystem::exists("leaftrim.dat"));
}

TEST(ProgramInTerminal, AnExistingOutputAnsweredAppendKeepsItsOldLines) {
  SKIP_WITHOUT_TMUX();
  ProgramPane pane;
  WriteBytes("in.txt", "Only line\r\n");
  WriteBytes("out.txt", "old contents\r\n");
  ASSERT_TRUE(pane.Start());
  ASSERT_TRUE(pane.WaitForForm()) << pane.T.Screen();
  pane.FillNames("in.txt", "out.txt");
  ASSERT_TRUE(pane.LeaveForm()) << pane.T.Screen();
  pane.Type(Answer::Yes);
  ASSERT_TRUE(pane.Choose("out.txt already exists!", Answer::Append)) << pane.T.Screen();
  ASSERT_TRUE(pane.Quit(Answer::Nope)) << pane.T.Screen();
  ExpectCleanExit(pane);
  EXPECT_EQ(ReadBytes("out.txt"), "old contents\r\n" + DefaultPages({"Only line"}));
}

// Run from a shell: afterwards the terminal's settings are those it had
// before, and the credits stand right below the command.
TEST(ProgramInTerminal, LeavesTheTerminalAsItWasWithTheCreditsBelowTheCommand) {
  SKIP_WITHOUT_TMUX();
  ProgramPane pane;
  ASSERT_TRUE(pane.StartShell()) << pane.T.Screen();
  pane.Type("stty -g > before; leaftrim; stty -g > after<Enter>");
  ASSERT_TRUE(pane.WaitForForm()) << pane.T.Screen();
  ASSERT_TRUE(pane.LeaveForm()) << pane.T.Screen();
  pane.Type(Answer::No);
  ASSERT_TRUE(pane.Quit(Answer::Nope)) << pane.T.Screen();
  ASSERT_TRUE(Tmux::WaitFor([&] { return std::filesystem::exists("after"); })) << pane.T.Screen();
  ASSERT_TRUE(pane.T.WaitForText(Credits + "shell>")) << pane.T.Screen();
  const std::string screen = pane.T.Screen();
  EXPECT_NE(screen.find("shell> stty -g > before; leaftrim; stty -g > after\n" + Credits + "shell>"), std::string::npos)
      << screen;
  EXPECT_EQ(Modes(pane.T), "0 0 0");
  EXPECT_FALSE(ReadBytes("before").empty());
  EXPECT_EQ(ReadBytes("after"), ReadBytes("before"));
}

TEST(ProgramInTerminal, RedirectedStandardOutputReceivesThePagesAndNothingElse) {
  SKIP_WITHOUT_TMUX();
  ProgramPane pane;
  WriteBytes("in.txt", "To standard output\r\n");
  ASSERT_TRUE(pane.StartShell()) << pane.T.Screen();
  pane.Type("leaftrim > pages.txt<Enter>");
  ASSERT_TRUE(pane.WaitForForm()) << pane.T.Screen();
  pane.T.Literal("in.txt");  // the output name stays empty
  ASSERT_TRUE(pane.LeaveForm()) << pane.T.Screen();
  pane.Type(Answer::Yes);
  ASSERT_TRUE(pane.Quit(Answer::Nope)) << pane.T.Screen();
  ASSERT_TRUE(pane.T.WaitForText(Credits + "shell>")) << pane.T.Screen();
  EXPECT_NE(pane.T.Screen().find("shell> leaftrim > pages.txt\n" + Credits), std::string::npos) << pane.T.Screen();
  EXPECT_EQ(ReadBytes("pages.txt"), DefaultPages({"To standard output"}));
}

// A run-time error's message is for the user, not for the pages: it stands
// on the terminal below the command, once the screen is given back, and the
// file the pages go to holds none of it.
TEST(ProgramInTerminal, ARunTimeErrorIsShownOnTheTerminalNotPutInThePages) {
  SKIP_WITHOUT_TMUX();
  ProgramPane pane;
  ASSERT_TRUE(pane.StartShell()) << pane.T.Screen();
  pane.Type("leaftrim > pages.txt; echo \"[status $?]\"<Enter>");
  ASSERT_TRUE(pane.WaitForForm()) << pane.T.Screen();
  pane.T.Literal("/proc/self/mem");  // it opens, and its first read fails: error 100
  ASSERT_TRUE(pane.LeaveForm()) << pane.T.Screen();
  pane.Type(Answer::Yes);
  ASSERT_TRUE(pane.T.WaitForText("[status 100]")) << pane.T.Screen();
  const std::string screen = pane.T.Screen();
  EXPECT_NE(screen.find("shell> leaftrim > pages.txt; echo \"[status $?]\"\nRuntime error 100 at "), std::string::npos)
      << screen;
  EXPECT_EQ(Modes(pane.T), "0 0 0");
  EXPECT_EQ(ReadBytes("pages.txt"), "");
}

// The pages go into a pipe that the test empties only bit by bit, so the job
// waits in the middle with its progress on the two bottom rows.
TEST(ProgramInTerminal, TheProgressBarFollowsTheJob) {
  SKIP_WITHOUT_TMUX();
  ProgramPane pane;
  std::string input;
  for (int i = 0; i < 2000; ++i) input += std::string(200, static_cast<char>('a' + i % 26)) + "\r\n";
  WriteBytes("in.txt", input);
  ASSERT_EQ(::mkfifo("pages", 0600), 0);
  FifoReader pages("pages");  // there before the shell's redirection, which waits for a reader
  ASSERT_GE(pages.Fd, 0);
  ASSERT_TRUE(pane.Start({.Args = "> pages"}));
  ASSERT_TRUE(pane.WaitForForm()) << pane.T.Screen();
  pane.T.Literal("in.txt");
  ASSERT_TRUE(pane.LeaveForm()) << pane.T.Screen();
  pane.Type(Answer::Yes);

  // About 430 KB of pages against 64 KB in the pipe and 64 KB in the
  // program's buffer: read slowly, the job stops many times on the way.
  auto barShown = [&] {
    const std::string screen = pane.T.Screen();
    const size_t caption = screen.find("\nWe be jammin...");
    if (caption == std::string::npos) return false;
    const std::string bar = screen.substr(screen.find('\n', caption + 1) + 1);
    return bar.find("\u2588") != std::string::npos && bar.find("\u2591") != std::string::npos;
  };
  EXPECT_TRUE(pages.ReadSlowlyUntil(barShown)) << pane.T.Screen();

  ASSERT_TRUE(pages.ReadUntil([&] { return pane.T.Screen().find("What be next?") != std::string::npos; }))
      << pane.T.Screen();
  ASSERT_TRUE(pane.Quit(Answer::Nope)) << pane.T.Screen();
  ExpectCleanExit(pane);
  ASSERT_TRUE(pages.ReadToEnd(5000));
  size_t feeds = 0;
  for (size_t at = 0; (at = pages.Got.find("\f\r\n", at)) != std::string::npos; at += 3) ++feeds;
  EXPECT_EQ(feeds, 40u);
  EXPECT_EQ(pages.Got.substr(pages.Got.size() - 3), "\f\r\n");
  EXPECT_EQ(pages.Got.find("LEAFTRIM"), std::string::npos);
}

}  // namespace
