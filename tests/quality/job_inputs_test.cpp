// Whole jobs on awkward inputs: binary bytes after a clean first line, very
// long lines, a missing folder, and an input that changes or goes away while
// the overwrite question is open (after it was counted and opened, before a
// line of it was read).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/headless.h"
#include "dialogs/dialogs.h"
#include "support/case_name.h"
#include "support/job_fixture.h"
#include "support/pages.h"
#include "support/scratch_dir.h"

namespace {

// Passes everything on to the fixture's recording backend; acts on the
// world at the first key the program waits for, and watches the progress
// bar: its clock moves on a little at every look, so the job's screen is
// shown now and then, as on a terminal.
struct HookPlatform final : Platform {
  explicit HookPlatform(RecordingPlatform& rec) : Rec(rec) {}
  RecordingPlatform& Rec;
  std::function<void()> AtFirstKeyWait;
  int MostBlocks = 0;         // full blocks seen on row 25
  bool BlockPastBar = false;  // one in column 79 or 80

  void Present(const Console& con) override {
    int blocks = 0;
    for (int col = 1; col <= ScreenCols; ++col)
      if (con.Mem[CellOffset(col, 25)] == 219) {
        ++blocks;
        if (col > 78) BlockPastBar = true;
      }
    MostBlocks = std::max(MostBlocks, blocks);
    Rec.Present(con);
  }
  bool NextEvent(KeyEvent& ev, int timeoutMs) override {
    if (timeoutMs < 0 && AtFirstKeyWait) {
      AtFirstKeyWait();
      AtFirstKeyWait = nullptr;
    }
    return Rec.NextEvent(ev, timeoutMs);
  }
  bool InputWaiting() override { return Rec.InputWaiting(); }
  void SleepMs(uint32_t ms) override { Rec.SleepMs(ms); }
  // The console looks once per step of the bar and every 64 lines.
  uint64_t NowMs() override { return Rec.Inner.Clock += 5; }
  void Tone(uint16_t hertz) override { Rec.Tone(hertz); }
  void ToneOff() override { Rec.ToneOff(); }
  void Bell() override { Rec.Bell(); }
};

struct JobInputs : JobTest {
  HookPlatform backend{rec};

  void SetUp() override {
    JobTest::SetUp();
    InitConsole(con, &backend);
    InitDialogs(d, con);
  }
  bool BlockPastBarOrNone() const { return backend.BlockPastBar || backend.MostBlocks > 78; }
};

// Every byte but the line ends, 26 and the form feed, in one line.
std::string AllOtherBytes() {
  std::string bytes;
  for (int b = 0; b < 256; ++b)
    if (b != 10 && b != 13 && b != 26 && b != 12) bytes += static_cast<char>(b);
  return bytes;
}

std::string Noise(size_t n) {
  std::mt19937 rng(20260101);
  std::string bytes(n, '\0');
  for (char& c : bytes) c = static_cast<char>(rng() & 0xFF);
  // 26 would end the text within its first few hundred bytes.
  for (char& c : bytes)
    if (c == '\x1A') c = 'Z';
  return bytes;
}

struct InputCase {
  const char* Name;
  std::string Bytes;
};

const InputCase InputCases[] = {
    {"every byte after a clean first line", "clean first line\r\n" + AllOtherBytes() + "\r\nlast\r\n"},
    {"the end mark inside a later line",
     "clean\r\nbefore\x1A"
     "after\r\nnever read\r\n"},
    {"a megabyte of noise after a clean first line", "clean first line\n" + Noise(1 << 20)},
    {"lines of 10000 characters", std::string(10000, 'a') + "\r\n" + std::string(10000, 'b') + "\n" +
                                      std::string(10000, 'c') + "\r" + std::string(10000, 'd')},
    {"a line longer than the read buffer", "short\r\n" + std::string(200000, 'x') + "\r\nafter\r\n"},
    {"one line without a line end", "only line"},
};

struct AwkwardInput : JobInputs, testing::WithParamInterface<InputCase> {};

// The job lays out the same pages as for the plain file that the reading
// rules make of the input.
TEST_P(AwkwardInput, GivesThePagesOfItsPlainLines) {
  const InputCase& c = GetParam();
  WriteBytes("IN.TXT", c.Bytes);
  Run();
  ASSERT_FALSE(TextLines(c.Bytes).empty());
  EXPECT_TRUE(ReadBytes("OUT.TXT") == PagesOf(c.Bytes)) << ReadBytes("OUT.TXT").size() << " bytes written";
  EXPECT_EQ(ReadBytes("IN.TXT"), c.Bytes);
}

INSTANTIATE_TEST_SUITE_P(Table, AwkwardInput, testing::ValuesIn(InputCases), ByName());

// The end mark as the first byte: a text of no lines, refused as an empty
// file is.
TEST_F(JobInputs, AFileOfOnlyTheEndMarkIsRefusedWithTheNotice) {
  WriteBytes("IN.TXT", "\x1A");
  Run();
  EXPECT_EQ(Notices(), std::vector<std::string>{"IN.TXT: THE INPUT IS EMPTY"});
  EXPECT_FALSE(std::filesystem::exists("OUT.TXT"));
}

TEST_F(JobInputs, AnInputInAMissingFolderIsRefusedWithTheNotice) {
  s.InputFile = "NOWHERE/IN.TXT";
  Run();
  EXPECT_EQ(Notices(), std::vector<std::string>{"NOWHERE/IN.TXT NOT FOUND!"});
  EXPECT_FALSE(std::filesystem::exists("OUT.TXT"));
}

// --- The input changes while the overwrite question waits -----------------------

struct ChangeCase {
  const char* Name;
  std::function<void()> Change;  // IN.TXT held the original text when it was counted and opened
  bool ReadsOriginal;            // the job reads the original text; otherwise what IN.TXT holds now
};

const std::string Original = NumberedLines(120);

const ChangeCase ChangeCases[] = {
    {"deleted", [] { std::filesystem::remove("IN.TXT"); }, true},
    {"replaced by another file",
     [] {
       WriteBytes("NEW.TXT", "a new text\r\n");
       std::filesystem::rename("NEW.TXT", "IN.TXT");
     },
     true},
    {"emptied", [] { ::truncate("IN.TXT", 0); }, false},
    {"cut to a few lines", [] { ::truncate("IN.TXT", 100); }, false},
    {"grown to ten times its lines", [] { WriteBytes("IN.TXT", NumberedLines(1200)); }, false},
};

struct InputChanges : JobInputs, testing::WithParamInterface<ChangeCase> {};

// The job reads the file it opened, as it is when the pages are composed:
// whatever that is, the job ends normally with the pages of what it read
// (none when nothing is left), and the bar never runs past its end.
TEST_P(InputChanges, WhileTheOverwriteQuestionWaits) {
  const ChangeCase& c = GetParam();
  WriteBytes("IN.TXT", Original);
  WriteBytes("OUT.TXT", "old pages\r\n");
  backend.AtFirstKeyWait = c.Change;
  PushKey(p, 13);  // OVERWRITE
  Run();
  const std::string read = c.ReadsOriginal ? Original : ReadBytes("IN.TXT");
  EXPECT_TRUE(ReadBytes("OUT.TXT") == PagesOf(read)) << ReadBytes("OUT.TXT").size() << " bytes written";
  EXPECT_FALSE(BlockPastBarOrNone()) << backend.MostBlocks << " blocks at most";
  if (read.size() > Original.size()) {
    EXPECT_EQ(backend.MostBlocks, 78);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, InputChanges, testing::ValuesIn(ChangeCases), ByName());

}  // namespace
