// `leaftrim --run` in a tmux pane: the progress line on a terminal, and none
// where standard error is redirected or --quiet is given; signals in the
// middle of the pages and while the program is stuck in a write.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "settings/job_settings.h"
#include "support/case_name.h"
#include "support/program_pane.h"
#include "support/settings_fixture.h"

namespace {

// The folder of a run: IN.TXT of many lines, the FIFO OUT.FIFO the pages go
// to (so the test sets the job's pace), and layout.dat naming both.
struct CommandPane : testing::Test {
  ProgramPane P;
  const std::string Text = NumberedLines(30000);
  std::unique_ptr<FifoReader> Pages;
  bool InShell = false;

  void SetUp() override {
    WriteBytes("IN.TXT", Text);
    JobSettings s = Defaults();
    s.InputFile = "IN.TXT";
    s.OutputFile = "OUT.FIFO";
    WriteSettingsFile(s, "layout.dat");
    ASSERT_EQ(::mkfifo("OUT.FIFO", 0666), 0);
  }

  // Starts the program with these arguments after "--run layout.dat
  // --overwrite" (the FIFO exists), then opens the FIFO's reading end. In a
  // shell, which then writes "[status N]" where the cursor is and stays: the
  // screen keeps what the program left on it (a pane that ends shows tmux's
  // own notice over its last line).
  testing::AssertionResult Start(const std::string& more, bool inShell = false,
                                 const std::string& program = LeaftrimProgram) {
    const std::string command = Tmux::Quote(program) + " --run layout.dat --overwrite " + more;
    InShell = inShell;
    if (!P.T.Start(inShell ? "sh -c " + Tmux::Quote(command + "; echo \"[status $?]\"; exec sleep 100000") : command))
      return testing::AssertionFailure() << "tmux did not start";
    Pages = std::make_unique<FifoReader>("OUT.FIFO");
    if (Pages->Fd < 0) return testing::AssertionFailure() << "cannot read OUT.FIFO";
    return testing::AssertionSuccess();
  }

  bool LineShown() { return P.T.Screen().find("leaftrim:") != std::string::npos; }

  // The rest of the pages read; the program ends with 0, having written them
  // all.
  testing::AssertionResult EndsWithAllThePages() {
    if (!Pages->ReadToEnd(20000)) return testing::AssertionFailure() << "the pages do not end";
    int status = -1;
    if (InShell ? !P.T.WaitForText("[status 0]") : !P.T.WaitForExit(status) || status != 0)
      return testing::AssertionFailure() << "no exit with 0 (" << status << "):\n" << P.T.Screen();
    if (Pages->Got != PagesOf(Text)) return testing::AssertionFailure() << Pages->Got.size() << " bytes of pages";
    return testing::AssertionSuccess();
  }

  // Reads the pages slowly for about half a second, watching the screen.
  bool LineShownWhileReadingSlowly() {
    bool seen = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    Pages->ReadSlowlyUntil([&] {
      seen = seen || LineShown();
      return std::chrono::steady_clock::now() >= until;
    });
    return seen;
  }
};

// The shell's status line, as the cursor found it after the program: alone
// on its row when the progress line was erased.
std::string RowOf(const std::string& screen, const std::string& text) {
  const size_t at = screen.find(text);
  if (at == std::string::npos) return "<" + text + " not on the screen>";
  const size_t from = screen.rfind('\n', at) == std::string::npos ? 0 : screen.rfind('\n', at) + 1;
  return screen.substr(from, screen.find('\n', at) - from);
}

TEST_F(CommandPane, ShowsThePercentageOnATerminalAndErasesIt) {
  SKIP_WITHOUT_TMUX();
  ASSERT_TRUE(Start("", true));
  ASSERT_TRUE(Pages->ReadSlowlyUntil([&] { return P.T.Screen().find("% (") != std::string::npos; })) << P.T.Screen();
  EXPECT_NE(P.T.Screen().find(" of 30000 lines)"), std::string::npos) << P.T.Screen();
  ASSERT_TRUE(EndsWithAllThePages());
  EXPECT_EQ(RowOf(P.T.Screen(), "[status 0]"), "[status 0]") << P.T.Screen();
}

// Standard input is not counted in advance: the line shows lines alone.
TEST_F(CommandPane, ShowsLinesAloneForStandardInput) {
  SKIP_WITHOUT_TMUX();
  ASSERT_TRUE(Start("-i - < IN.TXT", true));
  ASSERT_TRUE(Pages->ReadSlowlyUntil([&] { return P.T.Screen().find(" lines") != std::string::npos; })) << P.T.Screen();
  EXPECT_EQ(P.T.Screen().find('%'), std::string::npos) << P.T.Screen();
  ASSERT_TRUE(EndsWithAllThePages());
  EXPECT_EQ(RowOf(P.T.Screen(), "[status 0]"), "[status 0]") << P.T.Screen();
}

TEST_F(CommandPane, ShowsNothingWithQuiet) {
  SKIP_WITHOUT_TMUX();
  ASSERT_TRUE(Start("--quiet"));
  EXPECT_FALSE(LineShownWhileReadingSlowly()) << P.T.Screen();
  ASSERT_TRUE(EndsWithAllThePages());
}

TEST_F(CommandPane, WritesNothingToARedirectedStandardError) {
  SKIP_WITHOUT_TMUX();
  ASSERT_TRUE(Start("2> ERR.TXT"));
  EXPECT_FALSE(LineShownWhileReadingSlowly()) << P.T.Screen();
  ASSERT_TRUE(EndsWithAllThePages());
  EXPECT_EQ(ReadBytes("ERR.TXT"), "");
}

// The pages go to the terminal the line would be drawn on: no line over
// them, however long the job takes (the input comes slowly here).
TEST_F(CommandPane, ShowsNothingWhenThePagesGoToTheSameTerminal) {
  SKIP_WITHOUT_TMUX();
  ASSERT_EQ(::mkfifo("IN.FIFO", 0666), 0);
  ASSERT_TRUE(Start("-i IN.FIFO -o -", true));
  const int producer = ::open("IN.FIFO", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(producer, 0);
  bool seen = false;
  for (size_t at = 0, part = Text.size() / 8; at < Text.size(); at += part) {
    const std::string piece = Text.substr(at, part);
    ASSERT_EQ(::write(producer, piece.data(), piece.size()), static_cast<ssize_t>(piece.size()));
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    seen = seen || LineShown();
  }
  ::close(producer);
  ASSERT_TRUE(P.T.WaitForText("[status 0]")) << P.T.Screen();
  EXPECT_FALSE(seen) << P.T.Screen();
}

// --- Signals ------------------------------------------------------------------------

struct SignalCase {
  const char* Name;
  int Signal;
  const char* More;  // more arguments
};

const SignalCase SignalCases[] = {
    {"sigint with the progress line", SIGINT, ""},
    {"sigterm quiet", SIGTERM, "--quiet"},
    {"sighup with standard error redirected", SIGHUP, "2>/dev/null"},
};

struct SignalDuringARun : CommandPane, testing::WithParamInterface<SignalCase> {};

// The run stops after the line it is writing; what it had written, held
// back text included, reaches the reader: a start of the pages that ends
// with a whole line.
TEST_P(SignalDuringARun, EndsWith128PlusTheSignalAndWritesOutWhatItHeld) {
  const SignalCase& c = GetParam();
  SKIP_WITHOUT_TMUX();
  ASSERT_TRUE(Start(c.More));
  ASSERT_TRUE(Pages->ReadSlowlyUntil([&] { return Pages->Got.size() > 100000; }));
  const size_t before = Pages->Got.size();
  ASSERT_EQ(::kill(P.T.Pid(), c.Signal), 0);
  ASSERT_TRUE(Pages->ReadToEnd(10000));
  int status = -1;
  ASSERT_TRUE(P.T.WaitForExit(status)) << P.T.Screen();
  EXPECT_EQ(status, 128 + c.Signal);
  const std::string full = PagesOf(Text), &got = Pages->Got;
  EXPECT_GT(got.size(), before);
  EXPECT_LT(got.size(), full.size());
  EXPECT_TRUE(got == full.substr(0, got.size())) << "the output is not the start of the pages";
  EXPECT_EQ(got.substr(got.size() - 2), "\r\n");
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalDuringARun, testing::ValuesIn(SignalCases), ByName());

// A pipeline killed whole: the signal reaches the program while it waits for
// more input, and the producer's death then ends that input, so the job
// comes to its end as if done. The status is still the signal's. SIGALRM
// from outside is one of these signals.
class SignalThenInputEnds : public CommandPane, public testing::WithParamInterface<SignalCase> {};

TEST_P(SignalThenInputEnds, EndsWith128PlusTheSignal) {
  const SignalCase& c = GetParam();
  SKIP_WITHOUT_TMUX();
  ASSERT_EQ(::mkfifo("IN.FIFO", 0666), 0);
  ASSERT_TRUE(Start("-i IN.FIFO " + std::string(c.More)));
  const int producer = ::open("IN.FIFO", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(producer, 0);
  // Half the text, written while the pages are read, so neither pipe stops
  // the other; then the program waits for more.
  const std::string half = Text.substr(0, Text.size() / 2);
  bool written = false;
  std::thread feed([&] { written = ::write(producer, half.data(), half.size()) == static_cast<ssize_t>(half.size()); });
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(700);
  const bool read = Pages->ReadUntil([&] { return std::chrono::steady_clock::now() >= until; });
  feed.join();
  ASSERT_TRUE(read && written);
  // The pages are read on meanwhile: the program is to wait for its input,
  // not for its output.
  ASSERT_EQ(::kill(P.T.Pid(), c.Signal), 0);
  const auto after = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
  ASSERT_TRUE(Pages->ReadUntil([&] { return std::chrono::steady_clock::now() >= after; }));
  ::close(producer);
  ASSERT_TRUE(Pages->ReadToEnd(10000));
  int status = -1;
  ASSERT_TRUE(P.T.WaitForExit(status)) << P.T.Screen();
  EXPECT_EQ(status, 128 + c.Signal);
  ASSERT_GT(Pages->Got.size(), 2u);
  EXPECT_EQ(Pages->Got.substr(Pages->Got.size() - 2), "\r\n");
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalThenInputEnds,
                         testing::Values(SignalCase{"sigint quiet", SIGINT, "--quiet"},
                                         SignalCase{"sigterm with the progress line", SIGTERM, ""},
                                         SignalCase{"sigalrm quiet", SIGALRM, "--quiet"}),
                         ByName());

// Nobody reads the pages: once the pipe is full the program waits in its
// write and cannot look for signals. The signal still ends it, by the stop's
// alarm (the program with a short one), and the pipe keeps the pages written
// so far.
TEST_F(CommandPane, ASignalEndsARunStuckInAWrite) {
  SKIP_WITHOUT_TMUX();
  ASSERT_TRUE(Start("--quiet", false, LeaftrimQuickStop));
  ASSERT_GT(Pages->Size, 0);
  int held = 0;
  ASSERT_TRUE(Tmux::WaitFor([&] { return ::ioctl(Pages->Fd, FIONREAD, &held) == 0 && held == Pages->Size; }))
      << held << " of " << Pages->Size << " bytes in the pipe";
  ASSERT_EQ(::kill(P.T.Pid(), SIGTERM), 0);
  int status = -1;
  ASSERT_TRUE(P.T.WaitForExit(status, 10000)) << P.T.Screen();
  EXPECT_EQ(status, 128 + SIGTERM);
  ASSERT_TRUE(Pages->ReadToEnd(5000));
  const std::string full = PagesOf(Text);
  EXPECT_GE(Pages->Got.size(), static_cast<size_t>(Pages->Size));
  EXPECT_TRUE(Pages->Got == full.substr(0, Pages->Got.size())) << "the output is not the start of the pages";
}

}  // namespace
