/*
 * Tests the steps before a job makes pages: asking whether a file can be used, opening the input
 * and looking at its first line, counting its remaining lines, and opening the output. Most tests
 * are tables of bytes and expected results, written to a scratch folder and run through one call.
 * After a look or a count, the tests read on from the same TextFile, because the call must leave
 * the position where it was. Standard input, and an error that ends the process, are tried in a
 * child process whose output or exit code is compared.
 */
#include "format/job_start.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <vector>

#include "files/textfile_reader.h"
#include "files/textfile_writer.h"
#include "settings/job_settings.h"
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
  // The folder is there, but a folder cannot be opened for writing, so existing is not enough.
  EXPECT_FALSE(FileExists(dir.File("folder")));
}

// The form reads its input twice: a FIFO (whose open would wait for a
// writer), a device or a folder is no input for it, and is not opened.
TEST(FileReadable, NeedsARegularFileThatCanBeRead) {
  ScratchDir dir;
  WriteBytes(dir.File("there.txt"), "x\r\n");
  // With only the owner's read permission left, the file must still pass: FileReadable may not ask
  // for write access, as FileExists does.
  std::filesystem::permissions(dir.File("there.txt"), std::filesystem::perms::owner_read);
  std::filesystem::create_directory(dir.File("folder"));
  ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0600), 0);
  // Links are judged by what they lead to: "link" reaches a regular file and passes, "fifo-link"
  // reaches the FIFO and fails, and "dangling" reaches nothing and fails.
  std::filesystem::create_symlink(dir.File("there.txt"), dir.File("link"));
  std::filesystem::create_symlink(dir.File("fifo"), dir.File("fifo-link"));
  std::filesystem::create_symlink(dir.File("nowhere"), dir.File("dangling"));
  const std::pair<std::string, bool> cases[] = {
      {dir.File("there.txt"), true},  {dir.File("link"), true},      {"", false},
      {dir.File("missing"), false},   {dir.File("folder"), false},   {dir.File("fifo"), false},
      {dir.File("fifo-link"), false}, {dir.File("dangling"), false}, {"/dev/null", false},
  };
  for (const auto& [name, readable] : cases) EXPECT_EQ(FileReadable(name), readable) << name;
}

// --- The look at the input ---------------------------------------------------------

struct LookCase {
  const char* Name;
  std::string Bytes;
  InputFault Fault;
  // 0 stands both for no bad character and for a NUL in the line, so it means something only when
  // Fault is FirstLine.
  uint8_t BadChar;
  // Counted from 1, and 0 when the first line has no fault.
  uint16_t BadColumn;
  bool Strip = false;  // for pages that drop a terminal's colour and overstrike
};

// The first bad character wins: "ab\t\x01" gives 9 in column 3, and the 1 after it is not
// reported. With Strip, columns are counted in what is left after the drop: "\x1b[1ma\tb" becomes
// "a\tb", so the tab is in column 2. The NUL case passes its length, 5, because a string made from
// the bare literal would end at the NUL.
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
    {"colour in the first line", "\x1b[1mLS\x1b[0m\r\n", InputFault::FirstLine, 27, 1},
    {"colour in the first line that pages drop", "\x1b[1mLS\x1b[0m(1)\r\n", InputFault::None, 0, 0, true},
    {"a man page's bold that pages drop", "L\bLS\bS(1)  User Commands\r\n", InputFault::None, 0, 0, true},
    {"what stays after the drop is looked at", "\x1b[1ma\tb\r\n", InputFault::FirstLine, 9, 2, true},
};

class LookAtInputTable : public testing::TestWithParam<LookCase> {};

// The look finds the fault and leaves the input at its start: reading it
// afterwards gives every line.
TEST_P(LookAtInputTable, FindsTheFaultAndLeavesTheInputAtItsStart) {
  const LookCase& c = GetParam();
  ScratchDir dir;
  WriteBytes(dir.File("in.txt"), c.Bytes);
  IoState io;
  TextFile input;
  const InputLook look = OpenJobInput(io, input, dir.File("in.txt"), PageEncoding::Cp437, c.Strip);
  EXPECT_EQ(look.Fault, c.Fault);
  EXPECT_EQ(look.BadChar, c.BadChar);
  EXPECT_EQ(look.BadColumn, c.BadColumn);
  // An input with a fault stays open too, so the reading works the same for every case. ReadText
  // takes at most 255 characters and SkipLine drops the rest of the line; without it a longer line
  // would come back as two.
  std::vector<std::string> lines;
  while (!AtEnd(input)) {
    lines.push_back(ReadText(input, 255));
    SkipLine(input);
  }
  EXPECT_EQ(lines, TextLines(c.Bytes));
}

INSTANTIATE_TEST_SUITE_P(Table, LookAtInputTable, testing::ValuesIn(LookCases), ByName());

// With --encoding=utf-8 the first line is text of this machine: UTF-8,
// tabs and a byte-order mark allowed, control characters not.
struct Utf8LookCase {
  const char* Name;
  std::string Bytes;
  InputFault Fault;
  // For a control character this is its code, so C2 85 gives 0x85; for bytes that are not UTF-8 it
  // is the first byte of the broken sequence, so "ab\xE2\x82" gives 0xE2.
  uint8_t BadChar;
  // Counts characters, not bytes: after the two bytes C3 A9 an escape is in column 2. A byte-order
  // mark counts only past the start: in "a", mark, tab, 1 the bad character is in column 4.
  uint16_t BadColumn;
  bool NotUtf8;
};

// The look ends after 255 bytes, which may fall inside a character: 254 letters and then C3 A9
// leave only C3 in view. That must pass, while a C3 followed by a space within the line is a
// fault.
const Utf8LookCase Utf8LookCases[] = {
    {"a name with an umlaut", "Sebastian Dr\xC3\xB6ge\r\n", InputFault::None, 0, 0, false},
    {"byte-order mark at the start", "\xEF\xBB\xBFtitle\r\n", InputFault::None, 0, 0, false},
    {"byte-order mark at the start is no column", "\xEF\xBB\xBF\x01\r\n", InputFault::FirstLine, 1, 1, false},
    {"tab", "name\tvalue\n", InputFault::None, 0, 0, false},
    {"three and four bytes", "\xE2\x82\xAC 5 \xF0\x9F\x98\x80\n", InputFault::None, 0, 0, false},
    {"plain ASCII", "hello\r\n", InputFault::None, 0, 0, false},
    {"empty first line passes", "\r\n\x01\r\n", InputFault::None, 0, 0, false},
    {"a character cut by the look at 255 bytes", std::string(254, 'a') + "\xC3\xA9\r\n", InputFault::None, 0, 0, false},
    {"form feed", "a\fb\r\n", InputFault::FirstLine, 12, 2, false},
    {"escape after a character of two bytes", "\xC3\xA9\x1B[2J\r\n", InputFault::FirstLine, 27, 2, false},
    {"delete", "abc\x7F\r\n", InputFault::FirstLine, 127, 4, false},
    {"C1 control", "a\xC2\x85\r\n", InputFault::FirstLine, 0x85, 2, false},
    {"code page 437 graphic", "ab\xB0\r\n", InputFault::FirstLine, 0xB0, 3, true},
    {"a character cut short inside the line", "ab\xC3 c\r\n", InputFault::FirstLine, 0xC3, 3, true},
    {"a character cut short at the line's end", "ab\xE2\x82\r\n", InputFault::FirstLine, 0xE2, 3, true},
    {"overlong form", "\xC0\xAF\r\n", InputFault::FirstLine, 0xC0, 1, true},
    {"byte-order mark past the start counts as a character", "a\xEF\xBB\xBF\t\x01", InputFault::FirstLine, 1, 4, false},
};

class LookAtUtf8Input : public testing::TestWithParam<Utf8LookCase> {};

TEST_P(LookAtUtf8Input, PassesUtf8WithoutControlCharacters) {
  const Utf8LookCase& c = GetParam();
  ScratchDir dir;
  WriteBytes(dir.File("in.txt"), c.Bytes);
  IoState io;
  TextFile input;
  const InputLook look = OpenJobInput(io, input, dir.File("in.txt"), PageEncoding::Utf8);
  EXPECT_EQ(look.Fault, c.Fault);
  EXPECT_EQ(look.BadChar, c.BadChar);
  EXPECT_EQ(look.BadColumn, c.BadColumn);
  EXPECT_EQ(look.NotUtf8, c.NotUtf8);
  // One line is enough to show the position, and each case has at least one, so at(0) does not
  // throw.
  EXPECT_EQ(ReadText(input, 255), TextLines(c.Bytes).at(0)) << "left at its start";
}

INSTANTIATE_TEST_SUITE_P(Table, LookAtUtf8Input, testing::ValuesIn(Utf8LookCases), ByName());

// Standard input cannot be read twice: the look must not use up its first
// line.
TEST(OpenJobInput, LooksAtStandardInputWithoutReadingIt) {
  for (const LookCase& c : LookCases) {
    // Each case needs a standard input of its own, so each gets a child fed with the case's bytes;
    // the empty file name makes OpenJobInput take standard input.
    const ChildResult r = RunInChild(
        [&c] {
          IoState io;
          TextFile input;
          const InputLook look = OpenJobInput(io, input, "", PageEncoding::Cp437, c.Strip);
          std::string got = std::to_string(static_cast<int>(look.Fault)) + ":";
          while (!AtEnd(input)) {
            // The brackets tell an empty line from no line: "\r\nsecond\r\n" gives "[][second]"
            // after the colon, an empty input nothing.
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

// The count is made in the job's own open and goes back where it began:
// what is read after it is what a fresh open reads from there, a Ctrl-Z's
// end and a buffer's worth of lines included.
struct OpenCountCase {
  const char* Name;
  std::string Bytes;
  int Skipped;  // lines read before the count
  // Only the lines from the current position on: three lines with one skipped count as 2.
  uint32_t Lines;
};

std::string ManyLines(int n) {
  std::string bytes;
  for (int i = 0; i < n; ++i) bytes += "line " + std::to_string(i) + "\r\n";
  return bytes;
}

// The literal with the Ctrl-Z is split because c is a hex digit and would be taken into the \x1A
// escape. The 40000 lines come to 468890 bytes, so the count has to refill the buffer and then
// find its way back.
const OpenCountCase OpenCountCases[] = {
    {"from the first line", "a\r\nb\r\nc\r\n", 0, 3},
    {"from a line read", "a\r\nb\r\nc\r\n", 1, 2},
    {"a last line without its end", "a\r\nb", 0, 2},
    {"a Ctrl-Z ends the count",
     "a\r\nb\r\n\x1A"
     "c\r\n",
     0, 2},
    {"more than a buffer holds", ManyLines(40000), 0, 40000},
};

// Uses the input up: afterwards it stands at its end.
std::vector<std::string> RestOf(TextFile& in) {
  std::vector<std::string> lines;
  while (!AtEnd(in)) {
    lines.push_back(ReadText(in, 255));
    SkipLine(in);
  }
  return lines;
}

class CountOpenLinesTable : public testing::TestWithParam<OpenCountCase> {};

TEST_P(CountOpenLinesTable, CountsAndReadsOnFromWhereItBegan) {
  const OpenCountCase& c = GetParam();
  ScratchDir dir;
  WriteBytes(dir.File("in.txt"), c.Bytes);
  IoState io;
  TextFile in, fresh;
  // Both files are opened and moved on alike, but only "in" is counted, so "fresh" shows what
  // reading on would give without a count.
  for (TextFile* f : {&in, &fresh}) {
    BindFile(io, *f, dir.File("in.txt"));
    OpenRead(*f);
    for (int i = 0; i < c.Skipped; ++i) SkipLine(*f);
  }
  // The count has to come before RestOf, which leaves no lines to count.
  EXPECT_EQ(CountOpenLines(in), c.Lines);
  EXPECT_EQ(RestOf(in), RestOf(fresh));
  CloseFile(in);
  CloseFile(fresh);
  // Opening, counting, reading and closing must leave no error waiting in the shared IoState.
  EXPECT_EQ(io.Pending, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, CountOpenLinesTable, testing::ValuesIn(OpenCountCases), ByName());

TEST(OpenJobInput, AnInputThatDoesNotOpenOrReadIsMissingWithTheReason) {
  ScratchDir dir;
  std::filesystem::create_directory(dir.File("folder"));
  // The system's error alone does not tell the first two cases apart: both are ENOENT, and only
  // Error says whether the file or its folder is missing.
  const struct {
    std::string Name;
    uint16_t Error;
    int SysError;
  } cases[] = {
      {dir.File("missing.txt"), IoFileNotFound, ENOENT},
      {dir.File("nowhere/in.txt"), IoPathNotFound, ENOENT},
      {dir.File("folder"), IoAccessDenied, EISDIR},
      // It opens, but nothing is mapped at the start of a process's memory.
      {"/proc/self/mem", IoDiskRead, EIO},
  };
  for (const auto& c : cases) {
    IoState io;
    TextFile input;
    const InputLook look = OpenJobInput(io, input, c.Name);
    EXPECT_EQ(look.Fault, InputFault::Missing) << c.Name;
    EXPECT_EQ(look.Error, c.Error) << c.Name;
    EXPECT_EQ(look.SysError, c.SysError) << c.Name;
    // The reason is handed over in the InputLook, not left in the IoState: nothing is pending and
    // checks are on, so the caller's next file operation starts without the old error.
    EXPECT_EQ(io.Pending, 0) << c.Name;
    EXPECT_TRUE(io.Checks) << c.Name;
    // This holds for /proc/self/mem too, which had opened before its read failed, so the failed
    // look has to close it again.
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

// In the last case the 26 is at offset 5. It goes together with "junk", and the new line begins at
// that offset; behind a mark left in place, the new text would be past the end for a reader that
// stops there.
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
  // Closed before the bytes are compared, so that text still held in the buffer is in the file.
  CloseFile(output);
  EXPECT_EQ(ReadBytes(dir.File("out.txt")), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(Table, OpenJobOutputTable, testing::ValuesIn(OpenOutputCases), ByName());

TEST(OpenJobOutput, CreateNewStopsWhereSomethingIsAndLeavesIt) {
  ScratchDir dir;
  WriteBytes(dir.File("out.txt"), "old\r\n");
  // The failed open ends the process with a runtime error, so it has to happen in a child or it
  // would take the test program with it.
  const ChildResult r = RunInChild([&] {
    IoState io;
    TextFile output;
    BindFile(io, output, dir.File("out.txt"));
    OpenJobOutput(output, OutputOpen::CreateNew);
  });
  EXPECT_EQ(r.Code, IoAccessDenied);
  // rfind with position 0 asks only whether the text begins so; what follows "at" is left open.
  EXPECT_EQ(r.Err.rfind("Runtime error 005 at ", 0), 0u) << r.Err;
  EXPECT_EQ(ReadBytes(dir.File("out.txt")), "old\r\n");
}

}  // namespace
