/*
 * Checks how job settings become a text file and come back, and how the load and save questions
 * treat that file. The record tests go through WriteToBytes and ReadFromBytes with no screen, and
 * a table edits lines of DefaultFile and states what a read must then store. The later tests queue
 * the keys first and then call LoadSettings or SaveSettings, with a scratch directory as the
 * current one because the settings file is named relative to it. Cases that stop the program run
 * in a child process.
 */
#include "format/settings_file.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "dialogs/dialogs_fixture.h"
#include "format/scratch_dir.h"
#include "support/child_run.h"
#include "support/screen.h"

namespace {

using Lines = std::vector<std::string>;

// The settings file of the defaults, line by line.
const Lines DefaultFile = {"", "", "", "176", "", "3", "5", "L", "R", "50", "0", "1", "", "R", "L", "", "196", "60"};

// The end follows every line, the last one included, so an empty list gives an empty file.
std::string Join(const Lines& lines, const std::string& end = "\r\n") {
  std::string bytes;
  for (const std::string& l : lines) bytes += l + end;
  return bytes;
}

// The result is built before dir is destroyed, so the file is still there to be read.
std::string WriteToBytes(const JobSettings& s) {
  ScratchDir dir;
  IoState io;
  TextFile f;
  BindFile(io, f, dir.File("leaftrim.dat"));
  OpenCreate(f);
  WriteSettingsRecord(f, s);
  CloseFile(f);
  return ReadBytes(dir.File("leaftrim.dat"));
}

// s goes in filled and is changed in place, so a setting the read leaves alone keeps the caller's
// value.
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

// A record that differs from the defaults in every setting, so a read that
// misses one shows.
JobSettings Previous() {
  JobSettings s;
  s.InputFile = "OLD.IN";
  s.OutputFile = "OLD.OUT";
  s.TopHeader = "old top";
  s.Divider = 1;
  s.SubHeader = "old sub";
  s.HeaderRows = 9;
  s.HeaderMargin = 9;
  // The read table counts on these two letters: a header letter line that is empty or missing
  // leaves P and C in place.
  s.OddJustify = "P";
  s.EvenJustify = "C";
  s.BodyLength = 9;
  s.LeftControl = 9;
  s.PageStart = 9;
  s.PagePrefix = "old";
  s.OddNumberJustify = 'P';
  s.EvenNumberJustify = 'C';
  s.BotHeader = "old bot";
  s.FootDivider = 1;
  s.LinesPerPage = 9;
  return s;
}

JobSettings Defaults() {
  JobSettings s;
  SetDefaults(s);
  return s;
}

// Each direction is compared with DefaultFile, so a mistake made the same way in writing and
// reading still fails.
TEST(SettingsFile, DefaultsAreWrittenLineByLineAndReadBack) {
  EXPECT_EQ(WriteToBytes(Defaults()), Join(DefaultFile));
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
  // Finds LeftControl, PageStart and PagePrefix as one run of bytes: the sign is written, 65535
  // stays unsigned and the blank after Page is not trimmed.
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

// Indexes count from 0: f[7] and f[8] are the header letters, f[13] and f[14] the page number
// letters. Numbers wrap by width: 300 - 256 gives 44, -1 gives 255, $1F4 is 500 in hex and 500 -
// 256 gives 0xF4, and 70000 - 65536 gives 4464. An empty f[16] is passed over in search of a
// number, so FootDivider takes the 60 of f[17] and LinesPerPage meets the end of the file, which
// reads as 0.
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
       // Indexes 0 to 6 stay, so the file ends after HeaderMargin and eleven settings are read
       // past the end.
       f.resize(7);
       f[0] = "IN.TXT";
     },
     [](JobSettings& s) {
       s.InputFile = "IN.TXT";
       // Past the end, header letters keep their old value, numbers become 0, texts become empty
       // and page number letters become 26, not the 13 of an empty line. LeftControl, PagePrefix
       // and BotHeader are not listed because their defaults are already 0 or empty.
       s.OddJustify = "P";
       s.EvenJustify = "C";
       s.BodyLength = 0;
       s.PageStart = 0;
       s.OddNumberJustify = 26;
       s.EvenNumberJustify = 26;
       s.FootDivider = 0;
       s.LinesPerPage = 0;
     }},
    {"empty file",
     [](Lines& f) { f.clear(); },
     [](JobSettings& s) {
       s = JobSettings{};
       s.OddJustify = "P";
       s.EvenJustify = "C";
       s.OddNumberJustify = 26;
       s.EvenNumberJustify = 26;
     }},
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.Name; }

class SettingsFileRead : public testing::TestWithParam<ReadCase> {};

// The read starts from Previous but the expectation from Defaults, so a skipped setting fails
// unless the row says that it keeps the old value.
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

// Test names may hold only letters, digits and underscores, so "17 lines" becomes 17_lines. Two
// rows must not end up with the same name.
INSTANTIATE_TEST_SUITE_P(Table, SettingsFileRead, testing::ValuesIn(ReadCases), [](const auto& info) {
  std::string name;
  for (const char* p = info.param.Name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
});

TEST(SettingsFileDeath, ANumberLineThatIsNoNumberStopsWithError106) {
  Lines file = DefaultFile;
  // Starts with a digit, so a read that takes the 3 and ignores the rest fails too.
  file[5] = "3x";
  ScratchDir dir;  // made here: the stopped child cleans up nothing
  WriteBytes(dir.File("leaftrim.dat"), Join(file));
  EXPECT_EXIT(
      {
        dup2(STDERR_FILENO, STDOUT_FILENO);  // the stop's message, where the check can see it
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

// --- Loading and saving after the questions -------------------------------------

namespace {

// Answers to a choice box: E Enter, X Esc, > Right.
void PushAnswer(HeadlessPlatform& p, std::string_view keys) {
  // The keys must be queued before the box opens. A letter other than these three adds no key.
  for (char k : keys) {
    if (k == 'E') PushKey(p, 13);
    if (k == 'X') PushKey(p, 27);
    if (k == '>') PushScan(p, ScanRight);
  }
}

std::set<std::string> DirListing() {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(".")) names.insert(e.path().filename().string());
  return names;
}

// Members are destroyed in reverse order, so the files and io go before here, which then leaves
// the directory and removes it.
struct SettingsTest : DialogsTest {
  WorkIn here;
  IoState io;
  TextFile input, output;

  // The question asked at the first key read: title row and options row.
  std::string Asked(int row) const {
    // front() on an empty list is undefined, so a text that no check looks for is returned and
    // shows up in the failure message.
    if (rec.KeyWaits.empty()) return "<no question asked>";
    return ScreenRow(rec.KeyWaits.front(), row);
  }
};

struct LoadCase {
  const char* Name;
  const char* Keys;
  bool Loads;
};

// The box opens on its first choice, so Enter alone means YES and one step right means NO. Esc
// declines from either one.
const LoadCase LoadCases[] = {
    {"YES", "E", true},
    {"NO", ">E", false},
    {"Esc", "X", false},
    {"Esc after moving to NO", ">X", false},
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.Name; }

// SettingsTest is a fixture already, so the parameter comes through WithParamInterface;
// TestWithParam would add a second testing::Test base.
struct LoadAnswer : SettingsTest, testing::WithParamInterface<LoadCase> {};

TEST_P(LoadAnswer, ReadsTheFileOnlyForYesAndClearsTheScreenAlways) {
  const LoadCase& c = GetParam();
  WriteBytes(SettingsFileName, Join(DefaultFile));
  JobSettings s = Previous();
  PushAnswer(p, c.Keys);
  LoadSettings(d, io, input, s);

  EXPECT_NE(Asked(11).find("Load old data?"), std::string::npos) << Asked(11);
  EXPECT_NE(Asked(14).find("YES   NO"), std::string::npos) << Asked(14);
  EXPECT_TRUE(p.Keys.empty());
  EXPECT_EQ(s, c.Loads ? Defaults() : Previous());
  // Whatever the answer, the window is the full 80 by 25 screen again and each cell is a blank
  // with attribute 7, so nothing of the box remains.
  EXPECT_EQ(WindowOf(con), (Win{1, 1, 80, 25}));
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(ScreenRow(con, row), std::string(80, ' ')) << "row " << row;
    EXPECT_EQ(RowAttrs(con, row), std::string(80, '\x07')) << "row " << row;
  }
  EXPECT_EQ(input.Mode, FileMode::Closed);
  EXPECT_EQ(ReadBytes(SettingsFileName), Join(DefaultFile));
}

INSTANTIATE_TEST_SUITE_P(Table, LoadAnswer, testing::ValuesIn(LoadCases), [](const auto& info) {
  std::string name;
  for (const char* p = info.param.Name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
});

struct SaveCase {
  const char* Name;
  const char* Keys;
  bool OldFile;  // a settings file is there before
  bool Saves;
};

const SaveCase SaveCases[] = {
    {"YUP over an old file", "E", true, true},
    {"YUP without a file", "E", false, true},
    {"NOPE", ">E", true, false},
    {"NOPE without a file", ">E", false, false},
    {"Esc", "X", true, false},
};

void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.Name; }

struct SaveAnswer : SettingsTest, testing::WithParamInterface<SaveCase> {};

TEST_P(SaveAnswer, WritesTheFileOnlyForYup) {
  const SaveCase& c = GetParam();
  const std::string old = Join(DefaultFile);
  if (c.OldFile) WriteBytes(SettingsFileName, old);
  PushAnswer(p, c.Keys);
  // Previous differs from the defaults in the old file, so kept bytes and newly saved bytes cannot
  // be confused.
  SaveSettings(d, io, output, Previous());

  EXPECT_NE(Asked(11).find("Save this stuff?"), std::string::npos) << Asked(11);
  EXPECT_NE(Asked(14).find("YUP   NOPE"), std::string::npos) << Asked(14);
  EXPECT_TRUE(p.Keys.empty());
  EXPECT_EQ(output.Mode, FileMode::Closed);
  // Nothing else is left in the folder, such as the file written first.
  if (c.Saves || c.OldFile) {
    EXPECT_EQ(DirListing(), std::set<std::string>{SettingsFileName});
    // WriteToBytes works in a scratch directory of its own, so computing the expected bytes adds
    // nothing to this folder.
    EXPECT_EQ(ReadBytes(SettingsFileName), c.Saves ? WriteToBytes(Previous()) : old);
  } else {
    EXPECT_TRUE(DirListing().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Table, SaveAnswer, testing::ValuesIn(SaveCases), [](const auto& info) {
  std::string name;
  for (const char* p = info.param.Name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
});

TEST_F(SettingsTest, DefaultsSavedAndLoadedBack) {
  PushAnswer(p, "E");  // YUP
  SaveSettings(d, io, output, Defaults());
  EXPECT_EQ(ReadBytes(SettingsFileName), Join(DefaultFile));
  JobSettings s = Previous();
  PushAnswer(p, "E");  // YES
  LoadSettings(d, io, input, s);
  EXPECT_EQ(s, Defaults());
}

TEST_F(SettingsTest, ASaveKeepsTheOldFilesPermissions) {
  namespace fs = std::filesystem;
  WriteBytes(SettingsFileName, "old\r\n");
  // This is mode 0640. A new file under the common umask 022 would get 0644, so a save that does
  // not carry the old mode over shows.
  fs::permissions(SettingsFileName, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  PushAnswer(p, "E");
  SaveSettings(d, io, output, Defaults());
  EXPECT_EQ(ReadBytes(SettingsFileName), Join(DefaultFile));
  EXPECT_EQ(fs::status(SettingsFileName).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(SettingsTest, AFirstSaveGetsThePermissionsOfANewFile) {
  namespace fs = std::filesystem;
  // A file created with 0666 becomes 0640 under 027. The umask belongs to the whole process, so it
  // is put back before the checks.
  const mode_t was = umask(027);
  PushAnswer(p, "E");
  SaveSettings(d, io, output, Defaults());
  umask(was);
  EXPECT_EQ(fs::status(SettingsFileName).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// A save that cannot write every line stops the program and leaves the old
// settings file as it was. The child may make files of 20 bytes at most.
TEST_F(SettingsTest, AFailedSaveKeepsTheOldFile) {
  const std::string old = Join(DefaultFile);
  WriteBytes(SettingsFileName, old);
  PushAnswer(p, "E");
  JobSettings s = Defaults();
  s.TopHeader = "a header that makes the file longer";
  const ChildResult r = RunInChild([&] {
    signal(SIGXFSZ, SIG_IGN);  // the write fails instead of killing the process
    // The default record alone takes 54 bytes and the header adds 35, so the write is sure to pass
    // the limit. The limit ends with the child, and the parent can still write.
    const rlimit limit{20, 20};
    setrlimit(RLIMIT_FSIZE, &limit);
    SaveSettings(d, io, output, s);
  });
  EXPECT_TRUE(r.Exited);
  EXPECT_EQ(r.Code, IoDiskFull);
  // rfind from position 0 can match only at the start, so nothing may be printed before the
  // message.
  EXPECT_EQ(r.Out.rfind("Runtime error 101 at ", 0), 0u) << r.Out;
  EXPECT_EQ(ReadBytes(SettingsFileName), old);
  EXPECT_EQ(DirListing(), std::set<std::string>{SettingsFileName});
}

// As root every file may be written, so this runs as an unprivileged user: a
// settings file that may not be written is not replaced by the save.
TEST_F(SettingsTest, AReadOnlySettingsFileStopsTheSave) {
  namespace fs = std::filesystem;
  fs::permissions(here.Dir.Path, fs::perms::all);  // the user may make files here
  WriteBytes(SettingsFileName, "old\r\n");
  fs::permissions(SettingsFileName, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  PushAnswer(p, "E");
  const ChildResult r = RunUnprivileged([&] {
    // If this user can write the file anyway, or cannot write to the folder, a refusal would prove
    // nothing, so a special exit code tells the parent to skip.
    if (access(SettingsFileName, W_OK) == 0 || access(".", W_OK) != 0) _exit(ChildCannotSetUp);
    SaveSettings(d, io, output, Defaults());
  });
  if (r.Exited && r.Code == ChildCannotSetUp) GTEST_SKIP() << "cannot run as an unprivileged user here";
  EXPECT_TRUE(r.Exited);
  EXPECT_EQ(r.Code, IoAccessDenied);
  EXPECT_EQ(r.Out.rfind("Runtime error 005 at ", 0), 0u) << r.Out;
  EXPECT_EQ(ReadBytes(SettingsFileName), "old\r\n");
  EXPECT_EQ(DirListing(), std::set<std::string>{SettingsFileName});
}

TEST_F(SettingsTest, ABadNumberStopsTheLoadWithError106) {
  Lines file = DefaultFile;
  file[9] = "fifty";
  WriteBytes(SettingsFileName, Join(file));
  PushAnswer(p, "E");
  JobSettings s = Defaults();
  // The bad line is BodyLength. Error 106 ends the process that reads it, so the load runs in a
  // child and the parent checks its exit code and output.
  const ChildResult r = RunInChild([&] { LoadSettings(d, io, input, s); });
  EXPECT_TRUE(r.Exited);
  EXPECT_EQ(r.Code, IoBadNumber);
  EXPECT_EQ(r.Out.rfind("Runtime error 106 at ", 0), 0u) << r.Out;
}

}  // namespace
