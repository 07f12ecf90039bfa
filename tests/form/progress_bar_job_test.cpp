// The form's bar while a job runs: what the screen shows at each step of a
// real job, and what is left of the bar at its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "console/headless.h"
#include "form/progress_bar.h"
#include "format/composer.h"
#include "format/job_start.h"
#include "settings/job_settings.h"
#include "support/scratch_dir.h"
#include "support/screen.h"
#include "support/settings_fixture.h"

namespace {

std::string Rep(size_t n, char c = ' ') { return std::string(n, c); }
std::string Left60(const std::string& t) { return t + Rep(60 - t.size()); }

// Composes input (in file form) with s and the bar on con, and gives the
// pages.
std::string PagesWithBar(Console& con, const JobSettings& s, const std::string& input, uint32_t total) {
  ScratchDir dir;
  WriteBytes(dir.File("in.txt"), input);
  IoState io;
  TextFile in, out;
  std::string pages;
  OpenJobInput(io, in, dir.File("in.txt"));
  OpenInMemory(io, out, &pages);
  ProgressBar bar(con);
  ComposePages(s, PageFormat{}, in, out, total, bar);
  return pages;
}

// The text of count lines that read line, each with its CR LF.
std::string LinesText(int count, const std::string& line) {
  std::string text;
  for (int i = 0; i < count; ++i) text += line + "\r\n";
  return text;
}

TEST(ProgressBar, ClearsTheBottomRowsAndLeavesTheRestOfTheScreen) {
  JobSettings s = Defaults();
  HeadlessPlatform platform;
  Console before, con;
  InitConsole(before, &platform);
  InitConsole(con, &platform);
  PagesWithBar(con, s, "a\r\nb\r\n", 2);
  for (int col = 1; col <= 80; ++col) {
    for (int row : {24, 25}) EXPECT_EQ(con.Mem[CellOffset(col, row)], ' ') << col << "," << row;
  }
  EXPECT_EQ(std::memcmp(con.Mem, before.Mem, CellOffset(1, 24)), 0);
}

// A backend whose clock moves 40 ms at every look, so the console shows the
// screen at every chance it gets; it records the bar it was shown, and the
// two rows of each frame.
struct BarRecorder final : Platform {
  uint64_t Clock = 0;
  std::vector<int> Bars;
  std::vector<std::pair<std::string, std::string>> Frames;  // rows 24 and 25
  void Present(const Console& con) override {
    int cells = 0;
    while (cells < 80 && con.Mem[CellOffset(cells + 1, 25)] == 219) ++cells;
    Bars.push_back(cells);
    Frames.emplace_back(RowText(con, 24), RowText(con, 25));
  }
  bool NextEvent(KeyEvent&, int) override { return false; }
  bool InputWaiting() override { return false; }
  void SleepMs(uint32_t) override {}
  uint64_t NowMs() override { return Clock += 40; }
  void Tone(uint16_t) override {}
  void ToneOff() override {}
  void Bell() override {}
};

// The bars rec was shown while a job of total lines with s ran.
BarRecorder BarsOfAJob(const JobSettings& s, const std::string& input, uint32_t total) {
  BarRecorder rec;
  Console con;
  InitConsole(con, &rec);
  PagesWithBar(con, s, input, total);
  return rec;
}

// The start shows the caption and the empty bar at once, and the end's
// clearing is left to the next wait; in between the screen is shown at every
// step of the bar, at the line that makes it, and every 64 lines while the
// bar stands still.
constexpr size_t StartPresents = 1, EndPresents = 0;

// The bars those presents show for a job of total lines: done * width / total
// rounded half up, at each line where it changes or that is a multiple of 64.
std::vector<int> BarsShown(uint32_t total) {
  const int width = total <= 78 ? static_cast<int>(total) : 78;
  std::vector<int> bars;
  int shown = 0;
  for (uint32_t done = 1; done <= total; ++done) {
    const int bar = static_cast<int>(std::floor(done * double(width) / total + 0.5));
    if (bar != shown || done % 64 == 0) bars.push_back(bar);
    shown = bar;
  }
  return bars;
}

std::vector<int> BodyBars(const BarRecorder& rec) {
  if (rec.Bars.size() < StartPresents + EndPresents) return {};
  return std::vector<int>(rec.Bars.begin() + StartPresents, rec.Bars.end() - EndPresents);
}

TEST(ProgressBar, ShowsEveryStepOfTheBarAsItHappens) {
  JobSettings s = Defaults();
  for (uint32_t total : {10u, 200u, 1000u})
    EXPECT_EQ(BodyBars(BarsOfAJob(s, LinesText(static_cast<int>(total), "line"), total)), BarsShown(total)) << total;
}

// Every frame the job shows is whole: the caption stands with the bar from
// the first one on (the first showed row 24 cleared and no caption, and
// stayed so while the output blocked).
TEST(ProgressBar, ShowsOnlyWholeFramesOfCaptionAndBar) {
  JobSettings s = Defaults();
  const BarRecorder rec = BarsOfAJob(s, LinesText(300, "line"), 300);
  ASSERT_FALSE(rec.Frames.empty());
  const std::string caption = Left60("We be jammin...") + Rep(20);
  for (size_t i = 0; i < rec.Frames.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    EXPECT_EQ(rec.Frames[i].first, caption);
    EXPECT_EQ(rec.Frames[i].second.substr(0, 78), Rep(rec.Bars[i], '\xDB') + Rep(78 - rec.Bars[i], '\xB0'));
  }
}

// The bar counts on past 65535 lines: 39 cells halfway, 78 at the end.
TEST(ProgressBar, InputsPast65535LinesKeepTheBar) {
  JobSettings s = Defaults();
  EXPECT_EQ(BodyBars(BarsOfAJob(s, LinesText(70000, "l"), 70000)), BarsShown(70000));
}

// The count comes before the job reads the input: for one that grew or
// shrank meanwhile, the bar stays within the width of the count.
TEST(ProgressBar, AnInputThatChangedSinceItsCountKeepsTheBarWithinItsWidth) {
  JobSettings s = Defaults();
  for (const int now : {20, 130}) {
    const BarRecorder rec = BarsOfAJob(s, LinesText(now, "line"), 60);
    ASSERT_FALSE(rec.Bars.empty());
    EXPECT_LE(*std::max_element(rec.Bars.begin(), rec.Bars.end()), 60) << now;
  }
}

}  // namespace
