#include "format/job_start.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <string>

#include "format/scratch_dir.h"

namespace {

TEST(FileExists, NeedsANameAndAFileThatOpensForReadingAndWriting) {
  ScratchDir dir;
  WriteBytes(dir.File("there.txt"), "x\r\n");
  std::filesystem::create_directory(dir.File("folder"));

  EXPECT_TRUE(FileExists(dir.File("there.txt")));
  EXPECT_FALSE(FileExists(""));
  EXPECT_FALSE(FileExists(dir.File("missing.txt")));
  EXPECT_FALSE(FileExists(dir.File("nowhere/there.txt")));
  EXPECT_FALSE(FileExists(dir.File("folder")));
}

struct CountCase {
  const char* Name;
  std::string Bytes;
  uint32_t Lines;
};

const CountCase CountCases[] = {
    {"empty file", "", 0},
    {"one line", "hello\r\n", 1},
    {"last line without line end", "a\r\nb", 2},
    {"empty first line passes", "\r\nsecond\r\n", 2},
    {"empty lines count", "\r\n\r\n\r\n", 3},
    {"lf line ends", "a\nb\nc\n", 3},
    {"cr line ends", "a\rb\r", 2},
    {"first line space to tilde", " ~az09!\r\nx\r\n", 2},
    {"tab in first line", "a\tb\r\nx\r\n", 0},
    {"form feed in first line", "\fpage\r\n", 0},
    {"delete in first line", "a\x7F\r\n", 0},
    {"graphic in first line", "\xB0\xB0\r\n", 0},
    {"nul in first line", std::string("a\0b\r\n", 5), 0},
    {"later lines may hold anything", "plain\r\n\t\f\xB0\r\n", 2},
    {"only the first 255 characters are looked at", std::string(255, 'a') + "\t\r\nx\r\n", 2},
    {"end of text mark ends the count", "a\r\nb\r\n\x1A" "c\r\nd\r\n", 2},
    {"end of text mark at the start", "\x1A" "a\r\n", 0},
};

void PrintTo(const CountCase& c, std::ostream* os) { *os << c.Name; }

class CountInputLinesTable : public testing::TestWithParam<CountCase> {};

TEST_P(CountInputLinesTable, CountsOrRefuses) {
  ScratchDir dir;
  WriteBytes(dir.File("in.txt"), GetParam().Bytes);
  IoState io;
  EXPECT_EQ(CountInputLines(io, dir.File("in.txt")), GetParam().Lines);
  EXPECT_EQ(io.Pending, 0);
  EXPECT_TRUE(io.Checks);
}

INSTANTIATE_TEST_SUITE_P(Table, CountInputLinesTable, testing::ValuesIn(CountCases), [](const auto& info) {
  std::string name;
  for (const char* p = info.param.Name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
});

// The first look takes the open's error instead of stopping.
TEST(CountInputLines, AnUnopenableInputCountsNoLinesAndLeavesNoError) {
  ScratchDir dir;
  std::filesystem::create_directory(dir.File("folder"));
  IoState io;
  for (const std::string& name : {dir.File("missing.txt"), dir.File("folder")}) {
    EXPECT_EQ(CountInputLines(io, name), 0u) << name;
    EXPECT_EQ(io.Pending, 0) << name;
    EXPECT_TRUE(io.Checks);
  }
}

TEST(CountInputLines, CountsPast16Bits) {
  ScratchDir dir;
  std::string bytes;
  for (int i = 0; i < 65536; ++i) bytes += "line\r\n";
  WriteBytes(dir.File("a.txt"), bytes);
  WriteBytes(dir.File("b.txt"), bytes + "one more\r\n");
  IoState io;
  EXPECT_EQ(CountInputLines(io, dir.File("a.txt")), 65536u);
  EXPECT_EQ(CountInputLines(io, dir.File("b.txt")), 65537u);
}

// A read error in the first look stays pending; the counting pass's open
// then stops the program with it. Reading the start of a process's memory
// fails on Linux (nothing is mapped at address 0).
TEST(CountInputLinesDeath, AnErrorOfTheFirstLookStopsAtTheNextTest) {
  EXPECT_EXIT(
      {
        dup2(STDERR_FILENO, STDOUT_FILENO);  // the stop's message, where the check can see it
        IoState io;
        CountInputLines(io, "/proc/self/mem");
      },
      testing::ExitedWithCode(IoDiskRead), "Runtime error 100 at ");
}

}  // namespace
