#include "form/settings_questions.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <set>
#include <string>
#include <vector>

#include "settings/settings_file.h"
#include "support/case_name.h"
#include "support/child_run.h"
#include "support/job_fixture.h"
#include "support/key_script.h"
#include "support/scratch_dir.h"
#include "support/screen.h"
#include "support/settings_fixture.h"

// Loading and saving after the questions, through the job's two files.

namespace {

struct SettingsTest : JobTest {};

struct LoadCase {
  const char* Name;
  const char* Keys;
  bool Loads;
};

const LoadCase LoadCases[] = {
    {"YES", "<Enter>", true},
    {"NO", "<Right><Enter>", false},
    {"Esc", "<Esc>", false},
    {"Esc after moving to NO", "<Right><Esc>", false},
};

struct LoadAnswer : SettingsTest, testing::WithParamInterface<LoadCase> {};

TEST_P(LoadAnswer, ReadsTheFileOnlyForYesAndClearsTheScreenAlways) {
  const LoadCase& c = GetParam();
  WriteBytes(SettingsFileName, Join(DefaultFile));
  s = Previous();
  PushScript(p, c.Keys);
  LoadSettings(d, io, input, s);

  EXPECT_NE(QuestionRow(11).find("Load old data?"), std::string::npos) << QuestionRow(11);
  EXPECT_NE(QuestionRow(14).find("YES   NO"), std::string::npos) << QuestionRow(14);
  EXPECT_TRUE(p.Keys.empty());
  EXPECT_EQ(s, c.Loads ? Defaults() : Previous());
  EXPECT_EQ(WindowOf(con), (Win{1, 1, 80, 25}));
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(RowText(con, row), std::string(80, ' ')) << "row " << row;
    EXPECT_EQ(RowAttrs(con, row), std::string(80, '\x07')) << "row " << row;
  }
  EXPECT_EQ(input.Mode, FileMode::Closed);
  EXPECT_EQ(ReadBytes(SettingsFileName), Join(DefaultFile));
}

INSTANTIATE_TEST_SUITE_P(Table, LoadAnswer, testing::ValuesIn(LoadCases), ByName());

struct SaveCase {
  const char* Name;
  const char* Keys;
  bool OldFile;  // a settings file is there before
  bool Saves;
};

const SaveCase SaveCases[] = {
    {"YUP over an old file", "<Enter>", true, true},
    {"YUP without a file", "<Enter>", false, true},
    {"NOPE", "<Right><Enter>", true, false},
    {"NOPE without a file", "<Right><Enter>", false, false},
    {"Esc", "<Esc>", true, false},
};

struct SaveAnswer : SettingsTest, testing::WithParamInterface<SaveCase> {};

TEST_P(SaveAnswer, WritesTheFileOnlyForYup) {
  const SaveCase& c = GetParam();
  const std::string old = Join(DefaultFile);
  if (c.OldFile) WriteBytes(SettingsFileName, old);
  PushScript(p, c.Keys);
  SaveSettings(d, io, output, Previous());

  EXPECT_NE(QuestionRow(11).find("Save this stuff?"), std::string::npos) << QuestionRow(11);
  EXPECT_NE(QuestionRow(14).find("YUP   NOPE"), std::string::npos) << QuestionRow(14);
  EXPECT_TRUE(p.Keys.empty());
  EXPECT_EQ(output.Mode, FileMode::Closed);
  // Nothing else is left in the folder, such as the file written first.
  if (c.Saves || c.OldFile) {
    EXPECT_EQ(FolderNames(), std::set<std::string>{SettingsFileName});
    EXPECT_EQ(ReadBytes(SettingsFileName), c.Saves ? Join(PreviousFile) : old);
  } else {
    EXPECT_TRUE(FolderNames().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Table, SaveAnswer, testing::ValuesIn(SaveCases), ByName());

TEST_F(SettingsTest, DefaultsSavedAndLoadedBack) {
  PushScript(p, "<Enter>");  // YUP
  SaveSettings(d, io, output, Defaults());
  EXPECT_EQ(ReadBytes(SettingsFileName), Join(DefaultFile));
  s = Previous();
  PushScript(p, "<Enter>");  // YES
  LoadSettings(d, io, input, s);
  EXPECT_EQ(s, Defaults());
}

TEST_F(SettingsTest, ASaveKeepsTheOldFilesPermissions) {
  namespace fs = std::filesystem;
  WriteBytes(SettingsFileName, "old\r\n");
  fs::permissions(SettingsFileName, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  PushScript(p, "<Enter>");
  SaveSettings(d, io, output, Defaults());
  EXPECT_EQ(ReadBytes(SettingsFileName), Join(DefaultFile));
  EXPECT_EQ(fs::status(SettingsFileName).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(SettingsTest, AFirstSaveGetsThePermissionsOfANewFile) {
  namespace fs = std::filesystem;
  const mode_t was = umask(027);
  PushScript(p, "<Enter>");
  SaveSettings(d, io, output, Defaults());
  umask(was);
  EXPECT_EQ(fs::status(SettingsFileName).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// A save that fails shows the file and the system's reason, leaves the old
// settings file as it was and asks again: the second YUP may succeed, NOPE
// leaves. The child may make files of 20 bytes at most (Answer: YUP, then
// NOPE), and runs on after the save.
TEST_F(SettingsTest, AFailedSaveKeepsTheOldFileAndAsksAgain) {
  const std::string old = Join(DefaultFile);
  WriteBytes(SettingsFileName, old);
  PushScript(p, "<Enter><Later><Right><Enter>");
  s = Defaults();
  s.TopHeader = "a header that makes the file longer";
  const ChildResult r = RunInChild([&] {
    signal(SIGXFSZ, SIG_IGN);  // the write fails instead of killing the process
    const rlimit limit{20, 20};
    setrlimit(RLIMIT_FSIZE, &limit);
    SaveSettings(d, io, output, s);
    Report(std::to_string(io.Pending) + " " + std::to_string(p.Keys.size()) + " " +
           std::to_string(rec.KeyWaits.size()));
    for (const std::string& n : Notices()) Report("; " + n);
  });
  EXPECT_TRUE(r.Exited);
  EXPECT_EQ(r.Code, ChildReturned);
  EXPECT_EQ(r.Out, "0 0 3; leaftrim.dat: FILE TOO LARGE") << "all three keys read, over two questions";
  EXPECT_EQ(ReadBytes(SettingsFileName), old);
  EXPECT_EQ(FolderNames(), std::set<std::string>{SettingsFileName});
}

// As root every file may be written, so this runs as an unprivileged user: a
// settings file that may not be written is not replaced by the save, which
// says why.
TEST_F(SettingsTest, AReadOnlySettingsFileIsNotSaved) {
  namespace fs = std::filesystem;
  fs::permissions(here.Dir.Path, fs::perms::all);  // the user may make files here
  WriteBytes(SettingsFileName, "old\r\n");
  fs::permissions(SettingsFileName, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  PushScript(p, "<Enter><Later><Esc>");
  const ChildResult r = RunUnprivileged([&] {
    if (access(SettingsFileName, W_OK) == 0 || access(".", W_OK) != 0) _exit(ChildCannotSetUp);
    SaveSettings(d, io, output, Defaults());
    for (const std::string& n : Notices()) Report(n);
  });
  if (r.Exited && r.Code == ChildCannotSetUp) GTEST_SKIP() << "cannot run as an unprivileged user here";
  EXPECT_TRUE(r.Exited);
  EXPECT_EQ(r.Code, ChildReturned);
  EXPECT_EQ(r.Out, "leaftrim.dat: PERMISSION DENIED");
  EXPECT_EQ(ReadBytes(SettingsFileName), "old\r\n");
  EXPECT_EQ(FolderNames(), std::set<std::string>{SettingsFileName});
}

// A settings file that is a link in a circle names no file to replace: the
// save fails with the reason and the link stays a link.
TEST_F(SettingsTest, ALinkToItselfIsNotReplaced) {
  namespace fs = std::filesystem;
  fs::create_symlink(SettingsFileName, SettingsFileName);
  PushScript(p, "<Enter><Later><Right><Enter>");
  SaveSettings(d, io, output, Defaults());
  EXPECT_EQ(io.Pending, 0);
  EXPECT_EQ(Notices(), std::vector<std::string>{"leaftrim.dat: TOO MANY LEVELS OF SYMBOLIC LINKS"});
  EXPECT_TRUE(fs::is_symlink(SettingsFileName));
  EXPECT_EQ(fs::read_symlink(SettingsFileName), SettingsFileName);
  EXPECT_EQ(FolderNames(), std::set<std::string>{SettingsFileName});
}

TEST_F(SettingsTest, ABadNumberStopsTheLoadWithError106) {
  Lines file = DefaultFile;
  file[9] = "fifty";
  WriteBytes(SettingsFileName, Join(file));
  PushScript(p, "<Enter>");
  s = Defaults();
  const ChildResult r = RunInChild([&] { LoadSettings(d, io, input, s); });
  EXPECT_TRUE(r.Exited);
  EXPECT_EQ(r.Code, IoBadNumber);
  EXPECT_EQ(r.Err.rfind("Runtime error 106 at ", 0), 0u) << r.Err;
}

}  // namespace
