// Whole jobs on awkward inputs: binary bytes after a clean first line, very
// long lines, a missing folder, and an input that changes or goes away while
// the overwrite question is open (after it was counted and opened, before a
// line of it was read).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/headless.h"
#include "dialogs/dialogs.h"
#include "format/job_settings.h"
#include "format/job_start.h"
#include "format/scratch_dir.h"
#include "quality/program_pane.h"
#include "support/screen.h"

namespace {

// A headless backend that can act on the world at the first key the program
// waits for, notes the screen's notice row at every timed wait, and watches
// the progress bar: its clock moves on a little at every look, so the job's
// screen is shown now and then, as on a terminal.
struct HookPlatform final : Platform {
  HeadlessPlatform Inner;
  std::function<void()> AtFirstKeyWait;
  std::vector<std::string> NoticeRows;  // row 11 at every wait
  Console Shown{};
  int MostBlocks = 0;         // full blocks seen on row 25
  bool BlockPastBar = false;  // one in column 79 or 80

  void Present(const Console& con) override {
    Shown = con;
    int blocks = 0;
    for (int col = 1; col <= ScreenCols; ++col)
      if (con.Mem[CellOffset(col, 25)] == 219) {
        ++blocks;
        if (col > 78) BlockPastBar = true;
      }
    MostBlocks = std::max(MostBlocks, blocks);
    Inner.Present(con);
  }
  bool NextEvent(KeyEvent& ev, int timeoutMs) override {
    if (timeoutMs < 0 && AtFirstKeyWait) {
      AtFirstKeyWait();
      AtFirstKeyWait = nullptr;
    }
    return Inner.NextEvent(ev, timeoutMs);
  }
  bool InputWaiting() override { return Inner.InputWaiting(); }
  void SleepMs(uint32_t ms) override {
    NoticeRows.push_back(ScreenRow(Shown, 11));
    Inner.SleepMs(ms);
  }
  // The console looks once per step of the bar and every 64 lines.
  uint64_t NowMs() override { return Inner.Clock += 5; }
  void Tone(uint16_t hertz) override { Inner.Tone(hertz); }
  void ToneOff() override { Inner.ToneOff(); }
  void Bell() override { Inner.Bell(); }
};

struct JobInputs : testing::Test {
  WorkIn here;
  HookPlatform backend;
  Console con;
  Dialogs d;
  IoState io;
  TextFile input, output;
  JobSettings s;

  void SetUp() override {
    InitConsole(con, &backend);
    InitDialogs(d, con);
    SetDefaults(s);
    s.InputFile = "IN.TXT";
    s.OutputFile = "OUT.TXT";
  }
  void Run() {
    RunJob(d, io, input, output, s);
    EXPECT_EQ(input.Mode, FileMode::Closed);
    EXPECT_EQ(output.Mode, FileMode::Closed);
    EXPECT_EQ(io.Pending, 0);
    EXPECT_TRUE(backend.Inner.Keys.empty());
  }
  bool BlockPastBarOrNone() const { return backend.BlockPastBar || backend.MostBlocks > 78; }
  bool NoticeShown(const std::string& text) const {
    for (const std::string& row : backend.NoticeRows)
      if (row.find(text) != std::string::npos) return true;
    return false;
  }
};

// The same text as a plain file would give it, by the reading rules: lines
// end at CR, CR LF or LF, the text ends at the first 26, and a line keeps
// its first 255 characters. Each line comes out ended by CR LF.
std::string AsPlainLines(const std::string& bytes) {
  std::string out, line;
  bool open = false;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\x1A') break;
    if (c == '\r' || c == '\n') {
      out += line.substr(0, 255) + "\r\n";
      line.clear();
      open = false;
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      continue;
    }
    line += c;
    open = true;
  }
  if (open) out += line.substr(0, 255) + "\r\n";
  return out;
}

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

void PrintTo(const InputCase& c, std::ostream* os) { *os << c.Name; }

const InputCase InputCases[] = {
    {"every byte after a clean first line", "clean first line\r\n" + AllOtherBytes() + "\r\nlast\r\n"},
    {"the end mark inside a later line", "clean\r\nbefore\x1A" "after\r\nnever read\r\n"},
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
  const std::string plain = AsPlainLines(c.Bytes);
  ASSERT_FALSE(plain.empty());
  EXPECT_TRUE(ReadBytes("OUT.TXT") == PagesOf(plain)) << ReadBytes("OUT.TXT").size() << " bytes written";
  EXPECT_EQ(ReadBytes("IN.TXT"), c.Bytes);
}

INSTANTIATE_TEST_SUITE_P(Table, AwkwardInput, testing::ValuesIn(InputCases), [](const auto& info) {
  std::string name;
  for (const char* p = info.param.Name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
});

// The end mark as the first byte: a text of no lines, refused as an empty
// file is.
TEST_F(JobInputs, AFileOfOnlyTheEndMarkIsRefusedWithTheNotice) {
  WriteBytes("IN.TXT", "\x1A");
  Run();
  EXPECT_TRUE(NoticeShown("IN.TXT NOT FOUND!"));
  EXPECT_FALSE(std::filesystem::exists("OUT.TXT"));
}

TEST_F(JobInputs, AnInputInAMissingFolderIsRefusedWithTheNotice) {
  s.InputFile = "NOWHERE/IN.TXT";
  Run();
  EXPECT_TRUE(NoticeShown("NOWHERE/IN.TXT NOT FOUND!"));
  EXPECT_FALSE(std::filesystem::exists("OUT.TXT"));
}

// --- The input changes while the overwrite question waits -----------------------

struct ChangeCase {
  const char* Name;
  std::function<void()> Change;  // IN.TXT held the original text when it was counted and opened
  bool ReadsOriginal;            // the job reads the original text; otherwise what IN.TXT holds now
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.Name; }

const std::string Original = NumberedLines(120);

const ChangeCase ChangeCases[] = {
    {"deleted", [] { std::filesystem::remove("IN.TXT"); }, true},
    {"replaced by another file", [] {
       WriteBytes("NEW.TXT", "a new text\r\n");
       std::filesystem::rename("NEW.TXT", "IN.TXT");
     }, true},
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
  PushKey(backend.Inner, 13);  // OVERWRITE
  Run();
  const std::string read = c.ReadsOriginal ? Original : ReadBytes("IN.TXT");
  EXPECT_TRUE(ReadBytes("OUT.TXT") == (read.empty() ? std::string() : PagesOf(read)))
      << ReadBytes("OUT.TXT").size() << " bytes written";
  EXPECT_FALSE(BlockPastBarOrNone()) << backend.MostBlocks << " blocks at most";
  if (read.size() > Original.size()) {
    EXPECT_EQ(backend.MostBlocks, 78);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, InputChanges, testing::ValuesIn(ChangeCases), [](const auto& info) {
  std::string name;
  for (const char* p = info.param.Name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
});

}  // namespace
