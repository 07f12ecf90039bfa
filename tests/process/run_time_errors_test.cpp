// The run-time errors' messages (process/run_time_errors.h): the place of
// the failing call, the reasons, and the plain message.
#include "process/run_time_errors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <utility>

#include "files/textfile_writer.h"
#include "process/program_stop.h"
#include "process/stop_fixture.h"
#include "support/case_name.h"
#include "support/child_run.h"

namespace {

// Checks the message a run-time error leaves, in its own form and in the plain one. Child
// processes are ended by RunTimeError and their standard error is compared with what Message
// builds from this file's code and the line of the call. The functions behind the plain message
// are then called directly, with no child. The last tests make a write fail in a child and check
// both forms on the real streams.
std::string Message(uint16_t code, int line) {
  char text[64];
  std::snprintf(text, sizeof text, "Runtime error %03u at %04X:%04X.\r\n", static_cast<unsigned>(code),
                static_cast<unsigned>(SourceFileCode(__FILE__)), static_cast<unsigned>(line));
  return text;
}

TEST_F(StopTest, RunTimeErrorNamesItsCallAndExitsWithTheNumber) {
  // The RunTimeError call must stay on the line right below this one; anything put between them,
  // even a comment, makes the expected place wrong.
  const int line = __LINE__ + 1;
  const ChildResult r = RunInChild([] { RunTimeError(IoOutOfMemory); });
  ASSERT_TRUE(r.Exited);
  EXPECT_EQ(r.Code, 203);
  EXPECT_EQ(r.Err, Message(203, line));
}

TEST_F(StopTest, DifferentCallsGiveDifferentPlaces) {
  // The two calls sit on consecutive lines, so the same error 5 must be reported at line and at
  // line + 1.
  const int line = __LINE__ + 1;
  const ChildResult a = RunInChild([] { RunTimeError(5); });
  const ChildResult b = RunInChild([] { RunTimeError(5); });
  EXPECT_EQ(a.Err, Message(5, line));
  EXPECT_EQ(b.Err, Message(5, line + 1));
  // The code follows the file's name and not its folder: composer.cpp gives the same code under
  // either path.
  EXPECT_NE(SourceFileCode("src/format/composer.cpp"), SourceFileCode("src/format/settingsfile.cpp"));
  EXPECT_EQ(SourceFileCode("src/format/composer.cpp"), SourceFileCode("/elsewhere/composer.cpp"));
}

// --- Plain messages --------------------------------------------------------------

struct ReasonCase {
  uint16_t Code;
  // An errno value, or 0 when the system gave no reason and the text must come from Code.
  int SysError;
  const char* Reason;
};

TEST(RunTimeErrorReason, IsTheSystemsWhenThereIsOneElseTheNumbersOwn) {
  const ReasonCase cases[] = {
      {101, ENOSPC, "No space left on device"},
      {5, EACCES, "Permission denied"},
      {2, ENOENT, "No such file or directory"},
      {2, 0, "file not found"},
      {3, 0, "path not found"},
      {4, 0, "too many open files"},
      {5, 0, "access denied"},
      {100, 0, "disk read error"},
      {101, 0, "disk full"},
      {103, 0, "file not open"},
      {104, 0, "file not open for input"},
      {105, 0, "file not open for output"},
      {106, 0, "invalid numeric format"},
      {203, 0, "out of memory"},
  };
  for (const ReasonCase& c : cases) EXPECT_EQ(RunTimeErrorReason(c.Code, c.SysError), c.Reason) << c.Code;
}

TEST(PlainRunTimeErrorMessage, NamesTheProgramTheFileTheReasonAndTheNumber) {
  EXPECT_EQ(PlainRunTimeErrorMessage("leaftrim", 101, {"out.txt", ENOSPC}),
            "leaftrim: out.txt: No space left on device (error 101)");
  // With neither a file nor a system error, the name and its colon drop out and the number's own
  // reason is used.
  EXPECT_EQ(PlainRunTimeErrorMessage("leaftrim", 203, {}), "leaftrim: out of memory (error 203)");
  EXPECT_EQ(PlainRunTimeErrorMessage("prog", 106, {"layout.dat", 0}),
            "prog: layout.dat: invalid numeric format (error 106)");
  // A name too long for the message keeps its start and end, and the
  // message its reason.
  const std::string name = "/start/" + std::string(400, 'n') + "/end.txt";
  // The name has 7 + 400 + 8 = 415 characters and the whole message may have 255, so the cut has
  // to fall among the n's; hence the dots are looked for with n on both sides.
  const std::string cut = PlainRunTimeErrorMessage("leaftrim", 2, {name, ENOENT});
  EXPECT_LE(cut.size(), 255u);
  EXPECT_EQ(cut.rfind("leaftrim: /start/nnn", 0), 0u) << cut;
  EXPECT_NE(cut.find("nnn...nnn"), std::string::npos) << cut;
  EXPECT_NE(cut.find("n/end.txt: No such file or directory (error 2)"), std::string::npos) << cut;
  // Control characters in a name are shown escaped.
  EXPECT_EQ(PlainRunTimeErrorMessage("leaftrim", 2, {"in\ntxt\x1B[2J", ENOENT}),
            "leaftrim: in\\ntxt\\x1B[2J: No such file or directory (error 2)");
}

// A name as a message shows it: no control character reaches the terminal
// raw; other bytes, UTF-8 among them, stay as they are.
TEST(Printable, EscapesControlCharacters) {
  // The length 8 keeps the text after the NUL, and the split literal keeps the 2 out of the hex
  // escape before it. C2 9B is a control character in UTF-8, so both its bytes are escaped, while
  // C2 A0 is not and stays. A backslash is not doubled.
  const std::pair<std::string, std::string> cases[] = {
      {"plain name.txt", "plain name.txt"},
      {"in\ntxt", "in\\ntxt"},
      {"tab\there\r", "tab\\there\\r"},
      {"\x1B]0;title\x07", "\\x1B]0;title\\x07"},
      {std::string("nul\0byte", 8), "nul\\x00byte"},
      {"del\x7F", "del\\x7F"},
      {"C1 \xC2\x9B"
       "2J",
       "C1 \\xC2\\x9B2J"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xC2\xA0", "caf\xC3\xA9 \xE2\x82\xAC \xC2\xA0"},
      {"back\\slash", "back\\slash"},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(Printable(text), shown) << text;
}

// The message goes to standard error, the run-time's own as the plain one,
// and standard output keeps only the pages written to it (`leaftrim >
// pages.txt`).
struct StreamCase {
  const char* Name;
  bool Plain;
  std::string Start, End;  // of the message
};

// The run-time's own message holds a place, so just its start and end are given. The plain one is
// known whole: Start is the full line, and the empty End matches any text.
const StreamCase StreamCases[] = {
    {"the run-time's own", false, "Runtime error 101 at ", ".\r\n"},
    {"reported plainly", true, "leaftrim: /dev/full: No space left on device (error 101)\n", ""},
};

class RunTimeErrorStream : public StopTest, public testing::WithParamInterface<StreamCase> {};

TEST_P(RunTimeErrorStream, IsStandardErrorNotThePages) {
  const StreamCase& c = GetParam();
  const ChildResult r = RunInChild([&] {
    if (c.Plain) ReportRunTimeErrorsPlainly("leaftrim");
    IoState io;
    TextFile f;
    BindFile(io, f, "");
    OpenCreate(f);
    PutText(f, "pages");
    // /dev/full can be opened but refuses every write with ENOSPC. Nothing in this body stops the
    // program itself, so status 101 has to come from that failed write.
    BindFile(io, f, "/dev/full");
    OpenCreate(f);
    PutText(f, "lost");
    CloseFile(f);
  });
  EXPECT_EQ(r.Code, 101);
  EXPECT_EQ(r.Out, "pages");
  EXPECT_EQ(r.Err.rfind(c.Start, 0), 0u) << r.Err;
  EXPECT_TRUE(r.Err.ends_with(c.End)) << r.Err;
  // The first line end must also be the last character, which rules out a second line.
  EXPECT_EQ(r.Err.find('\n'), r.Err.size() - 1) << "one line\n" << r.Err;
}

INSTANTIATE_TEST_SUITE_P(Table, RunTimeErrorStream, testing::ValuesIn(StreamCases), ByName());

}  // namespace
