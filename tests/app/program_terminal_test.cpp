// The program itself in a real terminal: a tmux pane runs leaftrim in a
// scratch directory, the tests type into it and read the pane and the files
// back.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "app/version.h"
#include "support/scratch_dir.h"
#include "support/tmux.h"

namespace {

const std::string Leaftrim = std::string(LEAFTRIM_BUILD_DIR) + "/leaftrim";
const char* const FormTitle = "LEAFTRIM - Page Formatter Version";

// Page 1 as the default settings lay it out: three header rows, the divider
// of light shades, two empty lines, the body, fill lines up to 60 lines, the
// bottom header padded to 60 spaces, the divider of box lines, the number on
// the right and the form feed; everything behind a margin of five.
std::string FirstPage(const std::string& topHeader, const std::vector<std::string>& body) {
  const std::string margin(5, ' ');
  std::string page = "\r\n\r\n\r\n";
  int used = 3;
  if (!topHeader.empty()) {
    page += margin + topHeader + std::string(60 - topHeader.size(), ' ') + "\r\n";
    ++used;
  }
  page += margin + std::string(60, '\xB0') + "\r\n\r\n\r\n";
  used += 3;
  for (const std::string& line : body) page += line + "\r\n";
  used += static_cast<int>(body.size());
  for (int fill = used + 3; fill < 60; ++fill) page += "\r\n";
  page += margin + std::string(60, ' ') + "\r\n";
  page += margin + std::string(60, '\xC4') + "\r\n";
  page += margin + std::string(59, ' ') + "1\r\n";
  return page + "\f\r\n";
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  for (size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(text.substr(at, end - at));
  if (at < text.size()) lines.push_back("<no line end> " + text.substr(at));
  return lines;
}

// The three lines the program leaves behind, as they stand in the pane.
const std::string Credits = "LEAFTRIM " + std::string(ProgramVersion) +
                            ", the page formatter for plain text files.\n"
                            "Headers justified, pages numbered, form feeds in place.\n"
                            "Thank you for laying out your text with LEAFTRIM.\n";

std::string Modes(Tmux& t) { return t.Query("#{alternate_on} #{keypad_cursor_flag} #{mouse_any_flag}"); }

// leaftrim in a pane whose current directory is a scratch directory.
struct ProgramPane {
  ScratchDir Dir;
  Tmux T;

  // Starts leaftrim there; extra (options, a redirection) is appended to its
  // command line.
  void Start(const std::string& extra = "") {
    const std::string inDir = "cd " + Tmux::Quote(Dir.Path.string()) + " && exec " + Tmux::Quote(Leaftrim) + extra;
    ASSERT_TRUE(T.Start("sh -c " + Tmux::Quote(inDir)));
    ASSERT_TRUE(T.WaitForText(FormTitle)) << T.Screen();
  }
  // Starts an interactive shell there, with leaftrim on its path.
  void StartShell() {
    const std::string shell = "cd " + Tmux::Quote(Dir.Path.string()) + " && PATH=" + Tmux::Quote(LEAFTRIM_BUILD_DIR) +
                              ":\"$PATH\" PS1='shell> ' exec bash --norc --noprofile -i";
    ASSERT_TRUE(T.Start("sh -c " + Tmux::Quote(shell)));
    ASSERT_TRUE(T.WaitForText("shell>")) << T.Screen();
  }
  // Waits for a question and answers it with keys.
  void Answer(const char* question, const std::vector<std::string>& keys) {
    ASSERT_TRUE(T.WaitForText(question)) << "waiting for " << question << "\n" << T.Screen();
    T.Keys(keys);
  }
  // DOS at "What be next?", then the save question answered with keys.
  void Leave(const std::vector<std::string>& saveKeys) {
    Answer("What be next?", {"Left", "Enter"});
    Answer("Save this stuff?", saveKeys);
  }
  void ExpectCleanExit() {
    int status = -1;
    ASSERT_TRUE(T.WaitForExit(status)) << T.Screen();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Modes(T), "0 0 0");
    const std::string text = T.Screen(true);
    EXPECT_NE(text.find(Credits), std::string::npos) << text;
  }
  // The form's job from in.txt into out.txt with the top header "Report",
  // saved at the exit; the program ends cleanly.
  void RunReportJob() {
    T.Literal("in.txt");
    T.Keys({"Enter"});
    T.Literal("out.txt");
    T.Keys({"Enter"});
    T.Literal("Report");
    T.Keys({"F10"});
    Answer("Do it to it?", {"Enter"});
    Leave({"Enter"});  // YUP
    ExpectCleanExit();
  }
  std::string File(const std::string& name) { return ReadBytes(Dir.File(name)); }
  bool Exists(const std::string& name) { return std::filesystem::exists(Dir.File(name)); }
};

// What RunReportJob saves.
const std::vector<std::string> ReportSettings = {"in.txt", "out.txt", "Report", "176", "", "3", "5", "L", "R",
                                                 "50",     "0",       "1",      "",    "R", "L", "", "196", "60"};

TEST(ProgramInTerminal, AWholeJobFromStartToExit) {
  SKIP_WITHOUT_TMUX();
  ProgramPane pane;
  WriteBytes(pane.Dir.File("in.txt"), "First line\r\nSecond line\r\n");
  pane.Start();
  pane.RunReportJob();

  EXPECT_EQ(pane.File("out.txt"), FirstPage("Report", {"First line", "Second line"}));
  EXPECT_EQ(Lines(pane.File("leaftrim.dat")), ReportSettings);
}

// The pages for Linux tools: the form names their format on row 23, in
// white, and its job writes the default page in UTF-8 with LF line ends,
// the input's UTF-8 as it came; the settings file keeps its own format.
TEST(ProgramInTerminal, AJobForLinuxToolsWritesUtf8WithLfLineEnds) {
  SKIP_WITHOUT_TMUX();
  ProgramPane pane;
  WriteBytes(pane.Dir.File("in.txt"), "First line\r\nna\xC3\xAFve caf\xC3\xA9\r\n");
  pane.Start(" --encoding=utf-8 --line-ends=lf");
  const std::string notice = "Pages: UTF-8, LF line ends";
  ASSERT_TRUE(pane.T.WaitForText(notice)) << pane.T.Screen();
  const std::string hint = "F2 shows the pages before they are written";
  EXPECT_NE(pane.T.Screen().find("\n" + hint + std::string(80 - hint.size() - notice.size(), ' ') + notice + "\n"),
            std::string::npos)
      << pane.T.Screen();
  const std::vector<TmuxCell> row = pane.T.Cells(23);
  ASSERT_EQ(row.size(), 80u);
  EXPECT_EQ(row[80 - notice.size()].Fg, 15);
  EXPECT_EQ(row[0].Fg, 7);
  pane.RunReportJob();

  std::string page = FirstPage("Report", {"First line", "na\xC3\xAFve caf\xC3\xA9"});
  for (const auto& [cp437, utf8] : {std::pair<std::string, std::string>{"\r\n", "\n"}, {"\xB0", "\u2591"}, {"\xC4", "\u2500"}})
    for (size_t at = 0; (at = page.find(cp437, at)) != std::string::npos; at += utf8.size()) page.replace(at, cp437.size(), utf8);
  EXPECT_EQ(pane.File("out.txt"), page);
  EXPECT_EQ(Lines(pane.File("leaftrim.dat")), ReportSettings) << "18 lines ended by CR LF";
}

TEST(ProgramInTerminal, ARefusedInputShowsItsNotFoundNotice) {
  SKIP_WITHOUT_TMUX();
  ProgramPane pane;
  pane.Start();
  pane.T.Literal("gone.txt");
  pane.T.Keys({"Enter"});
  pane.T.Literal("out.txt");
  pane.T.Keys({"F10"});
  pane.Answer("Do it to it?", {"Enter"});
  EXPECT_TRUE(pane.T.WaitForText("gone.txt NOT FOUND!")) << pane.T.Screen();
  pane.Leave({"Right", "Enter"});  // NOPE
  pane.ExpectCleanExit();
  EXPECT_FALSE(pane.Exists("out.txt"));
  EXPECT_FALSE(pane.Exists("leaftrim.dat"));
}

TEST(ProgramInTerminal, AnExistingOutputAnsweredAppendKeepsItsOldLines) {
  SKIP_WITHOUT_TMUX();
  ProgramPane pane;
  WriteBytes(pane.Dir.File("in.txt"), "Only line\r\n");
  WriteBytes(pane.Dir.File("out.txt"), "old contents\r\n");
  pane.Start();
  pane.T.Literal("in.txt");
  pane.T.Keys({"Enter"});
  pane.T.Literal("out.txt");
  pane.T.Keys({"F10"});
  pane.Answer("Do it to it?", {"Enter"});
  pane.Answer("out.txt already exists!", {"Right", "Enter"});  // APPEND
  pane.Leave({"Right", "Enter"});
  pane.ExpectCleanExit();
  EXPECT_EQ(pane.File("out.txt"), "old contents\r\n" + FirstPage("", {"Only line"}));
}

// Run from a shell: afterwards the terminal's settings are those it had
// before, and the credits stand right below the command.
TEST(ProgramInTerminal, LeavesTheTerminalAsItWasWithTheCreditsBelowTheCommand) {
  SKIP_WITHOUT_TMUX();
  ProgramPane pane;
  pane.StartShell();
  pane.T.Literal("stty -g > before; leaftrim; stty -g > after");
  pane.T.Keys({"Enter"});
  ASSERT_TRUE(pane.T.WaitForText(FormTitle)) << pane.T.Screen();
  pane.T.Keys({"F10"});
  pane.Answer("Do it to it?", {"Right", "Enter"});  // NO
  pane.Leave({"Right", "Enter"});
  ASSERT_TRUE(Tmux::WaitFor([&] { return pane.Exists("after"); })) << pane.T.Screen();
  ASSERT_TRUE(pane.T.WaitForText(Credits + "shell>")) << pane.T.Screen();
  const std::string screen = pane.T.Screen();
  EXPECT_NE(screen.find(std::string("shell> stty -g > before; leaftrim; stty -g > after\n") + Credits + "shell>"),
            std::string::npos)
      << screen;
  EXPECT_EQ(Modes(pane.T), "0 0 0");
  EXPECT_FALSE(pane.File("before").empty());
  EXPECT_EQ(pane.File("after"), pane.File("before"));
}

TEST(ProgramInTerminal, RedirectedStandardOutputReceivesThePagesAndNothingElse) {
  SKIP_WITHOUT_TMUX();
  ProgramPane pane;
  WriteBytes(pane.Dir.File("in.txt"), "To standard output\r\n");
  pane.StartShell();
  pane.T.Literal("leaftrim > pages.txt");
  pane.T.Keys({"Enter"});
  ASSERT_TRUE(pane.T.WaitForText(FormTitle)) << pane.T.Screen();
  pane.T.Literal("in.txt");
  pane.T.Keys({"F10"});  // the output name stays empty
  pane.Answer("Do it to it?", {"Enter"});
  pane.Leave({"Right", "Enter"});
  ASSERT_TRUE(pane.T.WaitForText(Credits + "shell>")) << pane.T.Screen();
  EXPECT_NE(pane.T.Screen().find("shell> leaftrim > pages.txt\n" + Credits), std::string::npos)
      << pane.T.Screen();
  EXPECT_EQ(pane.File("pages.txt"), FirstPage("", {"To standard output"}));
}

// Takes what the pipe holds now, one read's worth at most: the bytes read,
// 0 at its end (no writer left), -1 when it is empty for the moment.
ssize_t ReadSome(int fd, std::string& into) {
  char buf[65536];
  const ssize_t n = ::read(fd, buf, sizeof buf);
  if (n > 0) into.append(buf, static_cast<size_t>(n));
  if (n < 0 && errno != EAGAIN) ADD_FAILURE() << "reading the pipe: " << errno;
  return n;
}

// The pages go into a pipe that the test empties only bit by bit, so the job
// waits in the middle with its progress on the two bottom rows.
TEST(ProgramInTerminal, TheProgressBarFollowsTheJob) {
  SKIP_WITHOUT_TMUX();
  ProgramPane pane;
  std::string input;
  for (int i = 0; i < 2000; ++i) input += std::string(200, static_cast<char>('a' + i % 26)) + "\r\n";
  WriteBytes(pane.Dir.File("in.txt"), input);
  const std::string pipe = pane.Dir.File("pages");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const int fd = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  ASSERT_GE(::fcntl(fd, F_SETPIPE_SZ, 65536), 0);
  pane.Start(" > pages");
  pane.T.Literal("in.txt");
  pane.T.Keys({"F10"});
  pane.Answer("Do it to it?", {"Enter"});
  ASSERT_TRUE(Tmux::WaitFor(
      [&] {
        pollfd ready{fd, POLLIN, 0};
        return ::poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN);
      },
      10000))
      << "no pages came\n" << pane.T.Screen();

  // About 430 KB of pages against 64 KB in the pipe and 64 KB in the
  // program's buffer: the job stops many times on the way. Each time the
  // pane has not shown the bar yet, one more pipeful is let through.
  std::string pages;
  auto barShown = [&] {
    const std::string screen = pane.T.Screen();
    const size_t caption = screen.find("\nWe be jammin...");
    if (caption == std::string::npos) return false;
    const std::string bar = screen.substr(screen.find('\n', caption + 1) + 1);
    return bar.find("\u2588") != std::string::npos && bar.find("\u2591") != std::string::npos;
  };
  bool seen = false;
  for (int chunk = 0; chunk < 10 && !seen; ++chunk) {
    seen = Tmux::WaitFor(barShown, 200);
    if (!seen) {
      ASSERT_NE(ReadSome(fd, pages), 0) << "the pages ended before the bar was seen";
    }
  }
  EXPECT_TRUE(seen) << pane.T.Screen();

  ASSERT_TRUE(Tmux::WaitFor(
      [&] {
        while (ReadSome(fd, pages) > 0) {
        }
        return pane.T.Screen().find("What be next?") != std::string::npos;
      },
      10000))
      << pane.T.Screen();
  pane.Leave({"Right", "Enter"});
  pane.ExpectCleanExit();
  while (ReadSome(fd, pages) > 0) {
  }
  ::close(fd);
  size_t feeds = 0;
  for (size_t at = 0; (at = pages.find("\f\r\n", at)) != std::string::npos; at += 3) ++feeds;
  EXPECT_EQ(feeds, 40u);
  EXPECT_EQ(pages.substr(pages.size() - 3), "\f\r\n");
  EXPECT_EQ(pages.find("LEAFTRIM"), std::string::npos);
}

}  // namespace
