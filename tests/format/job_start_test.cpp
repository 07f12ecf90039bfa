#include "format/job_start.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "files/textfile_reader.h"
#include "files/textfile_writer.h"
#include "format/job_settings.h"
#include "support/case_name.h"
#include "support/child_run.h"
#include "support/pages.h"
#include "support/scratch_dir.h"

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

// --- The look at the input ---------------------------------------------------------

struct LookCase {
  const char* Name;
  std::string Bytes;
  InputFault Fault;
  uint8_t BadChar;
  uint16_t BadColumn;
};

const LookCase LookCases[] = {
    {"plain text", "hello\r\nworld\r\n", InputFault::None, 0, 0},
    {"empty file", "", InputFault::Empty, 0, 0},
    {"end of text mark first",
     "\x1A"
     "hidden\r\n",
     InputFault::Empty, 0, 0},
    {"empty first line passes", "\r\nsecond\r\n", InputFault::None, 0, 0},
    {"tab in column 2", "a\tb\r\nx\r\n", InputFault::FirstLine, 9, 2},
    {"form feed first", "\fpage\r\n", InputFault::FirstLine, 12, 1},
    {"the first of two", "ab\t\x01\r\n", InputFault::FirstLine, 9, 3},
    {"delete", "abc\x7F", InputFault::FirstLine, 127, 4},
    {"graphic", "\xB0", InputFault::FirstLine, 176, 1},
    {"nul", std::string("a\0b\r\n", 5), InputFault::FirstLine, 0, 2},
    {"only the first 255 characters are looked at", std::string(255, 'a') + "\t\r\n", InputFault::None, 0, 0},
    {"later lines may hold anything", "plain\r\n\t\f\xB0\r\n", InputFault::None, 0, 0},
};

void PrintTo(const LookCase& c, std::ostream* os) { *os << c.Name; }

class LookAtInputTable : public testing::TestWithParam<LookCase> {};

// The look finds the fault and leaves the input at its start: reading it
// afterwards gives every line.
TEST_P(LookAtInputTable, FindsTheFaultAndLeavesTheInputAtItsStart) {
  const LookCase& c = GetParam();
  ScratchDir dir;
  WriteBytes(dir.File("in.txt"), c.Bytes);
  IoState io;
  TextFile input;
  const InputLook look = OpenJobInput(io, input, dir.File("in.txt"));
  EXPECT_EQ(look.Fault, c.Fault);
  EXPECT_EQ(look.BadChar, c.BadChar);
  EXPECT_EQ(look.BadColumn, c.BadColumn);
  std::vector<std::string> lines;
  while (!AtEnd(input)) {
    lines.push_back(ReadText(input, 255));
    SkipLine(input);
  }
  EXPECT_EQ(lines, TextLines(c.Bytes));
}

INSTANTIATE_TEST_SUITE_P(Table, LookAtInputTable, testing::ValuesIn(LookCases), ByName());

// Standard input cannot be read twice: the look must not use up its first
// line.
TEST(OpenJobInput, LooksAtStandardInputWithoutReadingIt) {
  for (const LookCase& c : LookCases) {
    const ChildResult r = RunInChild(
        [] {
          IoState io;
          TextFile input;
          const InputLook look = OpenJobInput(io, input, "");
          std::string got = std::to_string(static_cast<int>(look.Fault)) + ":";
          while (!AtEnd(input)) {
            got += "[" + ReadText(input, 255) + "]";
            SkipLine(input);
          }
          Report(got);
        },
        c.Bytes);
    std::string expected = std::to_string(static_cast<int>(c.Fault)) + ":";
    for (const std::string& line : TextLines(c.Bytes)) expected += "[" + line + "]";
    EXPECT_EQ(r.Out, expected) << c.Name;
  }
}

TEST(OpenJobInput, AnInputThatDoesNotOpenIsMissingWithTheReason) {
  ScratchDir dir;
  std::filesystem::create_directory(dir.File("folder"));
  const struct {
    std::string Name;
    uint16_t Error;
    int SysError;
  } cases[] = {
      {dir.File("missing.txt"), IoFileNotFound, ENOENT},
      {dir.File("nowhere/in.txt"), IoPathNotFound, ENOENT},
      {dir.File("folder"), IoAccessDenied, EISDIR},
  };
  for (const auto& c : cases) {
    IoState io;
    TextFile input;
    const InputLook look = OpenJobInput(io, input, c.Name);
    EXPECT_EQ(look.Fault, InputFault::Missing) << c.Name;
    EXPECT_EQ(look.Error, c.Error) << c.Name;
    EXPECT_EQ(look.SysError, c.SysError) << c.Name;
    EXPECT_EQ(io.Pending, 0) << c.Name;
    EXPECT_TRUE(io.Checks) << c.Name;
    EXPECT_EQ(input.Mode, FileMode::Closed) << c.Name;
  }
}

// --- Opening the output --------------------------------------------------------------

struct OpenOutputCase {
  const char* Name;
  OutputOpen How;
  std::string Old;  // empty: no file
  std::string Expected;
};

void PrintTo(const OpenOutputCase& c, std::ostream* os) { *os << c.Name; }

const OpenOutputCase OpenOutputCases[] = {
    {"create makes a new file", OutputOpen::Create, "", "new\r\n"},
    {"create empties an old one", OutputOpen::Create, "old\r\n", "new\r\n"},
    {"create new makes a new file", OutputOpen::CreateNew, "", "new\r\n"},
    {"append writes after the old text", OutputOpen::Append, "old\r\n", "old\r\nnew\r\n"},
    {"append cuts at a 26 in the tail", OutputOpen::Append,
     "old\r\n\x1A"
     "junk",
     "old\r\nnew\r\n"},
};

class OpenJobOutputTable : public testing::TestWithParam<OpenOutputCase> {};

TEST_P(OpenJobOutputTable, WritesWhereItShould) {
  const OpenOutputCase& c = GetParam();
  ScratchDir dir;
  if (!c.Old.empty()) WriteBytes(dir.File("out.txt"), c.Old);
  IoState io;
  TextFile output;
  BindFile(io, output, dir.File("out.txt"));
  OpenJobOutput(output, c.How);
  PutText(output, "new");
  EndLine(output);
  CloseFile(output);
  EXPECT_EQ(ReadBytes(dir.File("out.txt")), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(Table, OpenJobOutputTable, testing::ValuesIn(OpenOutputCases), ByName());

TEST(OpenJobOutput, CreateNewStopsWhereSomethingIsAndLeavesIt) {
  ScratchDir dir;
  WriteBytes(dir.File("out.txt"), "old\r\n");
  const ChildResult r = RunInChild([&] {
    IoState io;
    TextFile output;
    BindFile(io, output, dir.File("out.txt"));
    OpenJobOutput(output, OutputOpen::CreateNew);
  });
  EXPECT_EQ(r.Code, IoAccessDenied);
  EXPECT_EQ(r.Out.rfind("Runtime error 005 at ", 0), 0u) << r.Out;
  EXPECT_EQ(ReadBytes(dir.File("out.txt")), "old\r\n");
}

}  // namespace
