#include "command/progress_line.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

#include "process/program_stop.h"
#include "process/stop_signals.h"
#include "support/child_run.h"

namespace {

TEST(ProgressLineText, ShowsThePercentageAndLinesOrLinesAlone) {
  const struct {
    uint64_t Done;
    uint32_t Total;
    const char* Text;
  } cases[] = {
      {0, 1000, "leaftrim: 0% (0 of 1000 lines)"},
      {9, 1000, "leaftrim: 0% (9 of 1000 lines)"},
      {420, 1000, "leaftrim: 42% (420 of 1000 lines)"},
      {999, 1000, "leaftrim: 99% (999 of 1000 lines)"},
      {1000, 1000, "leaftrim: 100% (1000 of 1000 lines)"},
      {1500, 1000, "leaftrim: 100% (1500 of 1000 lines)"},  // the file grew
      {4000000000u, 4294967295u, "leaftrim: 93% (4000000000 of 4294967295 lines)"},
      {0, 0, "leaftrim: 0 lines"},
      {123456, 0, "leaftrim: 123456 lines"},
  };
  for (const auto& c : cases) EXPECT_EQ(ProgressLineText(c.Done, c.Total), c.Text);
}

// A clock the test moves, and what the line wrote.
uint64_t clockMs = 0;
std::vector<std::string> written;
uint64_t TestClock() { return clockMs; }
void TestWrite(std::string_view text) { written.emplace_back(text); }

struct ProgressLineTest : testing::Test {
  ProgressLine line;
  void SetUp() override {
    clockMs = 5000;
    written.clear();
    line.NowMs = TestClock;
    line.Write = TestWrite;
  }
};

TEST_F(ProgressLineTest, DrawsAtMostEveryTenthOfASecondInPlaceAndErasesItself) {
  EXPECT_EQ(line.Begin(1000), ProgressLookLines);
  EXPECT_EQ(line.Tell(64), 128u);
  clockMs += 99;
  EXPECT_EQ(line.Tell(128), 192u);
  EXPECT_TRUE(written.empty());  // not yet a tenth of a second
  clockMs += 1;
  line.Tell(192);
  clockMs += 50;
  line.Tell(256);
  clockMs += 50;
  line.Tell(320);
  line.End(1000);
  const std::string first = "leaftrim: 19% (192 of 1000 lines)", second = "leaftrim: 32% (320 of 1000 lines)";
  EXPECT_EQ(written,
            (std::vector<std::string>{"\r" + first, "\r" + second, "\r" + std::string(second.size(), ' ') + "\r"}));
}

// The line of a count that was not known is shorter: spaces cover the rest
// of the longer line before it, and the erasing covers both.
TEST_F(ProgressLineTest, AShorterLineCoversTheLongerOneBeforeIt) {
  line.Begin(200000);
  clockMs += 100;
  line.Tell(123584);
  line.Total = 0;
  clockMs += 100;
  line.Tell(123648);
  line.End(123700);
  const std::string longer = "leaftrim: 61% (123584 of 200000 lines)", shorter = "leaftrim: 123648 lines";
  const std::string pad(longer.size() - shorter.size(), ' ');
  EXPECT_EQ(written, (std::vector<std::string>{"\r" + longer, "\r" + shorter + pad,
                                               "\r" + std::string(longer.size(), ' ') + "\r"}));
}

TEST_F(ProgressLineTest, AShortJobShowsNothingAndErasesNothing) {
  line.Begin(10);
  clockMs += 30;
  line.Tell(64);
  line.End(70);
  EXPECT_TRUE(written.empty());
}

TEST(QuietProgress, AsksEvery64LinesAndShowsNothing) {
  QuietProgress quiet;
  EXPECT_EQ(quiet.Begin(0), 64u);
  EXPECT_EQ(quiet.Tell(64), 128u);
  EXPECT_EQ(quiet.Tell(130), 192u);
}

// A run-time error in the middle of the job: the line on the terminal goes
// before the message, which starts a clean line.
TEST(ProgressLineOnStandardError, IsErasedBeforeARunTimeErrorMessage) {
  const ChildResult r = RunInChild([] {
    dup2(STDOUT_FILENO, STDERR_FILENO);
    ReportRunTimeErrorsPlainly("leaftrim");
    ProgressLine line;
    line.NowMs = TestClock;
    clockMs = 0;
    line.Begin(1000);
    clockMs = 100;
    line.Tell(640);
    RunTimeError(IoDiskFull, SrcLoc::current(), {"out.txt", ENOSPC});
  });
  const std::string text = "leaftrim: 64% (640 of 1000 lines)";
  EXPECT_EQ(r.Code, 101);
  EXPECT_EQ(r.Out, "\r" + text + "\r" + std::string(text.size(), ' ') + "\r" +
                       "leaftrim: out.txt: No space left on device (error 101)\n");
}

// Both look for a stop signal whenever they are told of progress.
TEST(ProgressSinks, EndTheRunAtAStopSignal) {
  for (bool quiet : {true, false}) {
    const ChildResult r = RunInChild([quiet] {
      InstallStopSignals();
      ProgressLine line;
      QuietProgress silent;
      ProgressSink& sink = quiet ? static_cast<ProgressSink&>(silent) : line;
      sink.Begin(0);
      sink.Tell(64);
      ::raise(SIGINT);
      sink.Tell(128);
      Report("not stopped");
    });
    EXPECT_TRUE(r.Exited) << quiet;
    EXPECT_EQ(r.Code, 128 + SIGINT) << quiet;
    EXPECT_EQ(r.Out, "") << quiet;
  }
}

}  // namespace
