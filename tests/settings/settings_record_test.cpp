/*
 * Checks how a settings record is written to its 18-line file and read back, and how the option
 * lines after the 18 are handed over. Two helpers carry a record to bytes and bytes to a record
 * through a scratch file. The table tests edit the lines of the default file, make the matching
 * change to the default record and compare it with what was read. Records read into mostly start
 * as Previous() rather than the defaults, so that a field the reader leaves alone shows up as a
 * difference. A number that does not read ends the process, so that case runs in a child.
 */
#include "settings/settings_record.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "settings/settings_file.h"
#include "support/case_name.h"
#include "support/scratch_dir.h"
#include "support/settings_fixture.h"

namespace {

// Goes through the call that takes a path, then fetches the raw bytes, so the line ends are
// compared too.
std::string WriteToBytes(const JobSettings& s) {
  ScratchDir dir;
  WriteSettingsFile(s, dir.File("leaftrim.dat"));
  return ReadBytes(dir.File("leaftrim.dat"));
}

// The steps keep the order bind, open, read, close. What s holds beforehand matters: an empty
// header letter line leaves the old letter in place, so callers choose the starting record with
// care.
void ReadFromBytes(const std::string& bytes, JobSettings& s) {
  ScratchDir dir;
  WriteBytes(dir.File("leaftrim.dat"), bytes);
  IoState io;
  TextFile f;
  BindFile(io, f, dir.File("leaftrim.dat"));
  OpenRead(f);
  ReadSettingsRecord(f, s);
  CloseFile(f);
}

TEST(SettingsFile, DefaultsAreWrittenLineByLineAndReadBack) {
  EXPECT_EQ(WriteToBytes(Defaults()), Join(DefaultFile));
  EXPECT_EQ(WriteToBytes(Previous()), Join(PreviousFile));
  JobSettings s = Previous();
  ReadFromBytes(Join(DefaultFile), s);
  EXPECT_EQ(s, Defaults());
}

TEST(SettingsFile, OtherValuesSurviveTheRoundTrip) {
  JobSettings s;
  s.InputFile = "REPORT.TXT";
  s.OutputFile = "";
  s.TopHeader = "  Annual report, draft  ";
  s.Divider = 255;
  // Bytes above 127 that are not valid UTF-8 must come back unchanged as well.
  s.SubHeader = "\xB3 box \xC4";
  s.HeaderRows = 0;
  s.HeaderMargin = 50;
  s.OddJustify = "C";
  s.EvenJustify = "n";
  s.BodyLength = 70;
  s.LeftControl = -12;
  // The largest value that fits in 16 bits; one more would wrap to 0 when read.
  s.PageStart = 65535;
  s.PagePrefix = "Page ";
  s.OddNumberJustify = 'S';
  s.EvenNumberJustify = 'x';
  s.BotHeader = std::string(255, 'b');
  s.FootDivider = 33;
  s.LinesPerPage = 0;

  const std::string bytes = WriteToBytes(s);
  // Three neighbouring lines pin the order and the plain decimal form: the sign of -12 is kept,
  // 65535 is not written as -1, and the space at the end of the prefix stays.
  EXPECT_NE(bytes.find("\r\n-12\r\n65535\r\nPage \r\n"), std::string::npos) << bytes;
  JobSettings back = Previous();
  ReadFromBytes(bytes, back);
  EXPECT_EQ(back, s);
}

struct ReadCase {
  const char* Name;
  std::function<void(Lines&)> EditFile;
  std::function<void(JobSettings&)> Expect;  // applied to the defaults
};

// Numbers wrap to the width of their field: 300 is 256 + 44 and gives 44, $1F4 is 500 and gives
// 0xF4, 70000 - 65536 gives 4464. An empty number line is skipped, so with f[16] empty the foot
// divider takes the 60 of the next line and the lines per page find the file at its end and get 0.
// The letters P and C expected in some cases are those of Previous(), which an empty or absent
// header letter line does not replace.
const ReadCase ReadCases[] = {
    {"header letter of two characters", [](Lines& f) { f[7] = "CX"; }, [](JobSettings& s) { s.OddJustify = "CX"; }},
    {"header letter takes at most two", [](Lines& f) { f[8] = "CXY"; }, [](JobSettings& s) { s.EvenJustify = "CX"; }},
    {"empty header letter keeps the letter", [](Lines& f) { f[7] = "", f[8] = ""; },
     [](JobSettings& s) { s.OddJustify = "P", s.EvenJustify = "C"; }},
    {"empty page number letter gives CR", [](Lines& f) { f[13] = ""; },
     [](JobSettings& s) { s.OddNumberJustify = 13; }},
    {"page number letter is the first character", [](Lines& f) { f[14] = "Cq"; },
     [](JobSettings& s) { s.EvenNumberJustify = 'C'; }},
    {"8-bit numbers keep the low 8 bits", [](Lines& f) { f[5] = "300", f[3] = "-1", f[16] = "$1F4"; },
     [](JobSettings& s) { s.HeaderRows = 44, s.Divider = 255, s.FootDivider = 0xF4; }},
    {"left control keeps the low 16 bits", [](Lines& f) { f[10] = "70000"; },
     [](JobSettings& s) { s.LeftControl = 4464; }},
    {"left control negative", [](Lines& f) { f[10] = "-12"; }, [](JobSettings& s) { s.LeftControl = -12; }},
    {"page start keeps the low 16 bits", [](Lines& f) { f[11] = "65537", f[6] = "+7"; },
     [](JobSettings& s) { s.PageStart = 1, s.HeaderMargin = 7; }},
    {"numbers with spaces around them", [](Lines& f) { f[9] = "  42 "; }, [](JobSettings& s) { s.BodyLength = 42; }},
    {"long text keeps 255 characters", [](Lines& f) { f[2] = std::string(300, 't'); },
     [](JobSettings& s) { s.TopHeader = std::string(255, 't'); }},
    {"empty number line takes the next line's number", [](Lines& f) { f[16] = ""; },
     [](JobSettings& s) { s.FootDivider = 60, s.LinesPerPage = 0; }},
    {"17 lines", [](Lines& f) { f.pop_back(); }, [](JobSettings& s) { s.LinesPerPage = 0; }},
    {"7 lines",
     [](Lines& f) {
       f.resize(7);
       f[0] = "IN.TXT";
     },
     [](JobSettings& s) {
       s.InputFile = "IN.TXT";
       s.OddJustify = "P";
       s.EvenJustify = "C";
       s.BodyLength = 0;
       s.PageStart = 0;
       s.OddNumberJustify = 26;
       s.EvenNumberJustify = 26;
       s.FootDivider = 0;
       s.LinesPerPage = 0;
     }},
    {"empty file", [](Lines& f) { f.clear(); },
     [](JobSettings& s) {
       // Starts over from a blank record, since not even the first lines are there to give the
       // default values.
       s = JobSettings{};
       s.OddJustify = "P";
       s.EvenJustify = "C";
       s.OddNumberJustify = 26;
       s.EvenNumberJustify = 26;
     }},
};

class SettingsFileRead : public testing::TestWithParam<ReadCase> {};

TEST_P(SettingsFileRead, StoresWhatTheLinesHold) {
  Lines file = DefaultFile;
  GetParam().EditFile(file);
  JobSettings expected = Defaults();
  GetParam().Expect(expected);
  // Every line end a text file may use reads the same.
  for (const char* end : {"\r\n", "\r", "\n"}) {
    // Made anew for every line end, so one round cannot pass on values that an earlier one read.
    JobSettings s = Previous();
    ReadFromBytes(Join(file, end), s);
    EXPECT_EQ(s, expected) << "line ends " << testing::PrintToString(std::string(end));
  }
}

INSTANTIATE_TEST_SUITE_P(Table, SettingsFileRead, testing::ValuesIn(ReadCases), ByName());

// --- The option lines after the 18 -------------------------------------------

struct OptionLinesCase {
  const char* Name;
  Lines After;                     // the lines after those of the defaults
  std::vector<OptionLine> Expect;  // what both readers give
  bool Utf8Texts = false;          // a text=utf-8 marks the texts
};

// The last field says that the line has an equals sign; a line without one is built by hand in the
// table, with false. Lines count from 1 over the whole file, so the first after the settings is
// 19.
OptionLine Option(uint32_t line, const char* name, const char* value) { return {line, name, value, true}; }

// Lines that yield no option still take a number: with blanks on 19 and 21, the options are on 20
// and 22. The 255-character limit covers the whole line, so "n=" leaves room for 253 of the 300
// characters.
const OptionLinesCase OptionLinesCases[] = {
    {"none", {}, {}},
    {"one", {"encoding=utf-8"}, {Option(19, "encoding", "utf-8")}},
    {"several in their order",
     {"format=pdf", "paper=letter", "line-ends=lf"},
     {Option(19, "format", "pdf"), Option(20, "paper", "letter"), Option(21, "line-ends", "lf")}},
    {"spaces around name and value are left out", {"  paper 	=  a4 "}, {Option(19, "paper", "a4")}},
    {"an empty value", {"format="}, {Option(19, "format", "")}},
    {"the value is all after the first equals sign", {"top=a=b"}, {Option(19, "top", "a=b")}},
    {"blank lines are passed but counted",
     {"", "format=ps", "   ", "paper=a4"},
     {Option(20, "format", "ps"), Option(22, "paper", "a4")}},
    {"a line without an equals sign is given whole", {"Hello there"}, {{19, "Hello there", "", false}}},
    {"a line is read up to 255 characters", {"n=" + std::string(300, 'v')}, {{19, "n", std::string(253, 'v'), true}}},
    {"text=utf-8 marks the texts and is no option line",
     {"format=pdf", "text=utf-8"},
     {Option(19, "format", "pdf")},
     true},
    {"text=UTF8 too", {"text = UTF8"}, {}, true},
    {"a text line of another value is handed on", {"text=latin1"}, {Option(19, "text", "latin1")}},
};

class OptionLinesRead : public testing::TestWithParam<OptionLinesCase> {};

// The form's reader and the checked one give the same lines, on every line
// end, and leave the 18 settings as a file without them gives them.
TEST_P(OptionLinesRead, GiveTheLinesAfterTheSettingsWithTheirNumbers) {
  const OptionLinesCase& c = GetParam();
  Lines file = DefaultFile;
  file.insert(file.end(), c.After.begin(), c.After.end());
  for (const char* end : {"\r\n", "\n"}) {
    ScratchDir dir;
    WriteBytes(dir.File("l.dat"), Join(file, end));
    IoState io;
    TextFile f;
    JobSettings s = Previous();
    std::vector<OptionLine> lines;
    JobSettings expected = Defaults();
    expected.Utf8Texts = c.Utf8Texts;
    // Starting from the opposite value proves that the read sets the mark both ways, also to false
    // when no text=utf-8 line is there.
    s.Utf8Texts = !c.Utf8Texts;  // the file says which
    ReadSettingsFile(io, f, dir.File("l.dat"), s, &lines);
    EXPECT_EQ(s, expected);
    EXPECT_EQ(lines, c.Expect) << "the form's read";
    JobSettings checked = Previous();
    checked.Utf8Texts = !c.Utf8Texts;
    std::vector<OptionLine> checkedLines;
    // The checked reader returns a message, which is empty when it accepts the file.
    EXPECT_EQ(ReadCheckedSettingsFile(io, f, dir.File("l.dat"), checked, &checkedLines), "");
    EXPECT_EQ(checked, expected);
    EXPECT_EQ(checkedLines, c.Expect) << "the checked read";
    // A reader that asks for none reads the 18 as before.
    JobSettings plain = Previous();
    ReadSettingsFile(io, f, dir.File("l.dat"), plain);
    // Compared with the defaults and not with expected, which carries the Utf8Texts of the case:
    // without a list to fill, the lines after the 18 change nothing.
    EXPECT_EQ(plain, Defaults());
  }
}

INSTANTIATE_TEST_SUITE_P(Table, OptionLinesRead, testing::ValuesIn(OptionLinesCases), ByName());

// The number reader passes an empty number line to the next one, so the
// form's read takes its settings from 19 lines; the option lines after them
// are still named by the line they are on.
TEST(OptionLines, AreNumberedByTheirLineAfterAnEmptyNumberLine) {
  Lines file = DefaultFile;
  file.insert(file.begin() + FootDividerLine, "");
  file.push_back("format=pdf");
  ScratchDir dir;
  WriteBytes(dir.File("l.dat"), Join(file));
  IoState io;
  TextFile f;
  JobSettings s = Previous();
  std::vector<OptionLine> lines;
  ReadSettingsFile(io, f, dir.File("l.dat"), s, &lines);
  EXPECT_EQ(lines, std::vector<OptionLine>{Option(20, "format", "pdf")});
}

TEST(OptionLines, AreWrittenAfterTheSettingsAndReadBack) {
  // The line numbers are 0 because the writer places options by their order in the list; the read
  // below gives them their real numbers.
  const std::vector<OptionLine> options = {Option(0, "encoding", "utf-8"), Option(0, "format", "pdf")};
  ScratchDir dir;
  IoState io;
  TextFile f;
  BindFile(io, f, dir.File("l.dat"));
  OpenCreate(f);
  JobSettings utf8 = Previous();
  // The literal is split because a hex escape takes in every hex digit that follows: "\x9Fe" would
  // be read as one escape, not as a byte and the letter e.
  utf8.TopHeader =
      "Gr\xC3\xB6\xC3\x9F"
      "e \xE2\x80\x94";
  utf8.Utf8Texts = true;
  WriteSettingsRecord(f, utf8, options);
  CloseFile(f);
  Lines expected = PreviousFile;
  expected[TopHeaderLine] = utf8.TopHeader;
  expected.push_back("text=utf-8");
  expected.push_back("encoding=utf-8");
  expected.push_back("format=pdf");
  EXPECT_EQ(ReadBytes(dir.File("l.dat")), Join(expected));
  // Starts as the defaults here because the file holds the previous values.
  JobSettings s = Defaults();
  std::vector<OptionLine> back;
  ReadSettingsFile(io, f, dir.File("l.dat"), s, &back);
  EXPECT_EQ(s, utf8);
  EXPECT_EQ(back, (std::vector<OptionLine>{Option(20, "encoding", "utf-8"), Option(21, "format", "pdf")}));
}

TEST(SettingsFileDeath, ANumberLineThatIsNoNumberStopsWithError106) {
  Lines file = DefaultFile;
  // Begins with a digit, so a reader that stopped at the first bad character and kept the 3 would
  // fail the test.
  file[5] = "3x";
  ScratchDir dir;  // made here: the stopped child cleans up nothing
  WriteBytes(dir.File("leaftrim.dat"), Join(file));
  // The block runs in a child process, as the read is expected to end it. The test checks the exit
  // code and the text on stderr, and fails if the block returns.
  EXPECT_EXIT(
      {
        IoState io;
        TextFile f;
        BindFile(io, f, dir.File("leaftrim.dat"));
        OpenRead(f);
        JobSettings s = Previous();
        ReadSettingsRecord(f, s);
      },
      testing::ExitedWithCode(106), "Runtime error 106 at ");
}

}  // namespace
