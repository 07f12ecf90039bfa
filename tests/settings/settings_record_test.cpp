#include "settings/settings_record.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/case_name.h"
#include "support/scratch_dir.h"
#include "support/settings_fixture.h"

namespace {

std::string WriteToBytes(const JobSettings& s) {
  ScratchDir dir;
  WriteSettingsFile(s, dir.File("leaftrim.dat"));
  return ReadBytes(dir.File("leaftrim.dat"));
}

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
  s.SubHeader = "\xB3 box \xC4";
  s.HeaderRows = 0;
  s.HeaderMargin = 50;
  s.OddJustify = "C";
  s.EvenJustify = "n";
  s.BodyLength = 70;
  s.LeftControl = -12;
  s.PageStart = 65535;
  s.PagePrefix = "Page ";
  s.OddNumberJustify = 'S';
  s.EvenNumberJustify = 'x';
  s.BotHeader = std::string(255, 'b');
  s.FootDivider = 33;
  s.LinesPerPage = 0;

  const std::string bytes = WriteToBytes(s);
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
    JobSettings s = Previous();
    ReadFromBytes(Join(file, end), s);
    EXPECT_EQ(s, expected) << "line ends " << testing::PrintToString(std::string(end));
  }
}

INSTANTIATE_TEST_SUITE_P(Table, SettingsFileRead, testing::ValuesIn(ReadCases), ByName());

TEST(SettingsFileDeath, ANumberLineThatIsNoNumberStopsWithError106) {
  Lines file = DefaultFile;
  file[5] = "3x";
  ScratchDir dir;  // made here: the stopped child cleans up nothing
  WriteBytes(dir.File("leaftrim.dat"), Join(file));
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
