// Named layouts: where --layout finds a layout, --layouts, --run on one from
// any folder, and the form on one in a terminal: loaded, changed, saved
// there, and read again by --run.
#include "command/named_layouts.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "command/command_line.h"
#include "command/run_job_command.h"
#include "support/answers.h"
#include "support/case_name.h"
#include "support/lines.h"
#include "support/program_pane.h"
#include "support/program_run.h"
#include "support/scratch_dir.h"
#include "support/settings_fixture.h"

namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

// An environment variable set (or unset) for as long as it lives.
struct EnvVar {
  std::string Name;
  // Empty when the variable was unset, which is not the same as set to an empty string; the
  // destructor puts back whichever it was.
  std::optional<std::string> Was;
  // A null value unsets the variable, while "" sets it to nothing; the layout table has rows for
  // both. The old value is copied into a string before the change, because the pointer from getenv
  // may not outlive a setenv or unsetenv of the same name.
  EnvVar(std::string name, const char* value) : Name(std::move(name)) {
    if (const char* was = std::getenv(Name.c_str())) Was = was;
    value ? setenv(Name.c_str(), value, 1) : unsetenv(Name.c_str());
  }
  ~EnvVar() { Was ? setenv(Name.c_str(), Was->c_str(), 1) : unsetenv(Name.c_str()); }
  // A copy would put the old value back at its own end, while the first object still counts on the
  // new one.
  EnvVar(const EnvVar&) = delete;
  EnvVar& operator=(const EnvVar&) = delete;
};

// One command line under two environment variables, and what ParseCommandLine gives for it. Where
// Problem is filled in, the test stops after the refusal, so Action, Settings and Folder of such a
// row are not compared.
struct LayoutLineCase {
  const char* Name;
  const char* ConfigHome;  // nullptr: unset
  const char* Home;
  Args Arguments;
  CommandAction Action;
  std::string Settings;  // with Problem empty
  // The folder the layout was looked up in; it stays empty where the file is named by --settings
  // or the layouts are just listed.
  std::string Folder;
  std::string Problem;
};

constexpr CommandAction Form = CommandAction::Form, Run = CommandAction::Run;

// A layout's path is the configuration folder, "/leaftrim/", the name and ".dat": "/cfg" and
// "report" give "/cfg/leaftrim/report.dat". Where XDG_CONFIG_HOME is unset, empty or relative,
// HOME with "/.config" takes its place. Refusals that quote two files give them in the order of
// the command line, with the layout as its full path.
const LayoutLineCase LayoutLines[] = {
    {"under XDG_CONFIG_HOME",
     "/cfg",
     "/home/u",
     {"--layout", "report"},
     Form,
     "/cfg/leaftrim/report.dat",
     "/cfg/leaftrim",
     ""},
    {"under HOME without XDG_CONFIG_HOME",
     nullptr,
     "/home/u",
     {"--run", "--layout=report"},
     Run,
     "/home/u/.config/leaftrim/report.dat",
     "/home/u/.config/leaftrim",
     ""},
    {"a relative XDG_CONFIG_HOME is passed over",
     "cfg",
     "/home/u",
     {"--layout=r"},
     Form,
     "/home/u/.config/leaftrim/r.dat",
     "/home/u/.config/leaftrim",
     ""},
    {"an empty XDG_CONFIG_HOME is passed over",
     "",
     "/home/u",
     {"--layout=r"},
     Form,
     "/home/u/.config/leaftrim/r.dat",
     "/home/u/.config/leaftrim",
     ""},
    {"the form on a settings file", "/cfg", "/home/u", {"--settings=a/b.dat"}, Form, "a/b.dat", "", ""},
    {"run on a settings file by option", "/cfg", "/home/u", {"-r", "--settings", "b.dat"}, Run, "b.dat", "", ""},
    {"listed", "/cfg", "/home/u", {"--layouts"}, CommandAction::Layouts, "", "", ""},
    {"neither variable",
     nullptr,
     nullptr,
     {"--layout=r"},
     Form,
     "",
     "",
     "option --layout needs HOME or XDG_CONFIG_HOME"},
    {"a name with a slash",
     "/cfg",
     "/home/u",
     {"--layout=../r"},
     Form,
     "",
     "",
     "option --layout takes a name without '/', not '../r'"},
    {"an empty name", "/cfg", "/home/u", {"--layout="}, Form, "", "", "option --layout needs a name"},
    {"a layout and a settings file",
     "/cfg",
     "/home/u",
     {"-r", "x.dat", "--layout=r"},
     Run,
     "",
     "",
     "more than one settings file: 'x.dat' and '/cfg/leaftrim/r.dat'"},
    {"a layout and --settings",
     "/cfg",
     "/home/u",
     {"--settings=x.dat", "--layout=r"},
     Form,
     "",
     "",
     "more than one settings file: 'x.dat' and '/cfg/leaftrim/r.dat'"},
    {"layout twice", "/cfg", "/home/u", {"--layout=r", "--layout=s"}, Form, "", "", "option --layout given twice"},
    {"settings twice",
     "/cfg",
     "/home/u",
     {"--settings=r", "--settings=s"},
     Form,
     "",
     "",
     "option --settings given twice"},
    {"an empty settings name", "/cfg", "/home/u", {"--settings="}, Form, "", "", "option --settings needs a file name"},
    {"a layout and a settings file on the form",
     "/cfg",
     "/home/u",
     {"--layout=r", "x.dat"},
     Form,
     "",
     "",
     "more than one settings file: '/cfg/leaftrim/r.dat' and 'x.dat'"},
};

class LayoutCommandLines : public testing::TestWithParam<LayoutLineCase> {};

TEST_P(LayoutCommandLines, NameTheSettingsFile) {
  const LayoutLineCase& c = GetParam();
  // Both are set before the parse, which looks the layout's folder up in the environment, and put
  // back when the test returns, early or not.
  EnvVar config("XDG_CONFIG_HOME", c.ConfigHome), home("HOME", c.Home);
  CommandLine line;
  std::string problem;
  const bool ok = ParseCommandLine(c.Arguments, line, problem);
  EXPECT_EQ(problem, c.Problem);
  ASSERT_EQ(ok, c.Problem.empty());
  if (!ok) return;
  // Compared as ints so that a failure prints plain numbers.
  EXPECT_EQ(static_cast<int>(line.Action), static_cast<int>(c.Action));
  EXPECT_EQ(line.Settings, c.Settings);
  // False for --layouts, which names no file; true in the other accepted rows.
  EXPECT_EQ(line.SettingsNamed, !c.Settings.empty());
  EXPECT_EQ(line.LayoutFolder, c.Folder);
}

INSTANTIATE_TEST_SUITE_P(Table, LayoutCommandLines, testing::ValuesIn(LayoutLines), ByName());

// A folder of layouts, XDG_CONFIG_HOME/leaftrim, beside the current folder.
struct LayoutsTest : testing::Test {
  // Stands first because members are initialised in order: Config is built from the current
  // folder, and Folder and ConfigHome from Config.
  WorkIn Here;
  std::string Config = (fs::current_path() / "config").string();
  // Just the path. Nothing is created here, so a test that needs the folder makes it, and one can
  // see what happens without it.
  std::string Folder = Config + "/leaftrim";
  EnvVar ConfigHome{"XDG_CONFIG_HOME", Config.c_str()};
};

// What counts as a layout is a name ending in ".dat", with something before the ending, that leads
// to a file. The one run is checked against entries that each miss one of these.
TEST_F(LayoutsTest, AreListedOneALineInOrder) {
  EXPECT_EQ(RunProgram({"--layouts"}).Out, "") << "no folder yet";
  // Makes the layouts' folder on the way, and in it a folder whose name ends like a layout's and
  // which the list has to leave out.
  fs::create_directories(Folder + "/folder.dat");
  // Of these, "notes.txt" has the wrong ending and ".dat" has no name before it; the other three
  // are listed.
  for (const char* name : {"report.dat", "a b.dat", "Memo.dat", "notes.txt", ".dat"})
    WriteBytes(Folder + "/" + name, "");
  // The target is relative to the folder the link is in, so this one leads to a layout and is
  // listed under its own name, while the next leads nowhere and is left out.
  fs::create_symlink("report.dat", Folder + "/link.dat");
  fs::create_symlink("nowhere", Folder + "/dangling.dat");
  const ProgramResult r = RunProgram({"--layouts"});
  EXPECT_EQ(r.Code, 0);
  // The order is by byte, not by alphabet: 'M' (0x4D) comes before 'a' (0x61), so Memo is ahead of
  // "a b".
  EXPECT_EQ(r.Out, "Memo\na b\nlink\nreport\n");
  EXPECT_EQ(r.Err, "");
}

// Names are escaped as in every message, so none can move the cursor, ring
// the bell or set the terminal's title, and one holding a line end is one
// line still.
TEST_F(LayoutsTest, AreListedEscapedAsEveryMessageEscapesAName) {
  fs::create_directories(Folder);
  // The hex escape ends at ']', which is no hex digit, so the name holds the single byte 1B there.
  for (const char* name : {"esc\x1B]0;title\a.dat", "bell\a.dat", "new\nline.dat", "plain.dat"})
    WriteBytes(Folder + "/" + name, "");
  const ProgramResult r = RunProgram({"--layouts"});
  EXPECT_EQ(r.Code, 0);
  // The doubled backslashes stand for one printed backslash: the byte 1B comes out as the four
  // characters \x1B, and a line end as \n.
  EXPECT_EQ(r.Out, "bell\\x07\nesc\\x1B]0;title\\x07\nnew\\nline\nplain\n");
  EXPECT_EQ(r.Err, "");
}

// Into a full device the list is not written: exit 1 and the write's error,
// as --help.
TEST_F(LayoutsTest, IntoAFullDeviceExit1WithTheWriteError) {
  fs::create_directories(Folder);
  WriteBytes(Folder + "/report.dat", "");
  // Run through the shell for the sake of the redirections. The quotes keep a program path with
  // spaces in one piece, and the error text lands in the current folder to be read below.
  const int status = std::system(("'" + LeaftrimProgram + "' --layouts > /dev/full 2> err.txt").c_str());
  // std::system returns a wait status, not an exit code; WEXITSTATUS means something only once
  // WIFEXITED holds.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), RefusedExitCode);
  EXPECT_EQ(ReadBytes("err.txt"), "leaftrim: standard output: No space left on device\n");
}

// A layout, or its folder, that cannot be used is refused as any settings
// file is: exit 1 and one line with the name and the system's reason. The
// permissions shut out the owner too; as root the program runs as another
// user, whom they shut out.
struct LayoutRefusalCase {
  const char* Name;
  std::function<void(const std::string& config, const std::string& folder)> Setup;
  Args Arguments;
  std::string Message;  // after "leaftrim: "; CONFIG and FOLDER stand for those paths
  // Set on the rows that rest on permissions, which root would pass. A file in a folder's place or
  // an overlong line is refused for any user.
  bool Unprivileged = false;
};

// On a folder, read without execute lets its names be listed but nothing in it be opened or looked
// at.
const fs::perms ReadOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
const Args RunReport = {"--run", "--layout=report", "-o", "-"};

// Writes a layout that would run if nothing were in its way. Its input is two levels above the
// folder: for "/t/config/leaftrim" it is "/t/IN.TXT", where the test writes it.
void MakeReport(const std::string& folder) {
  fs::create_directories(folder);
  JobSettings s = Defaults();
  s.InputFile = (fs::path(folder).parent_path().parent_path() / "IN.TXT").string();
  WriteSettingsFile(s, folder + "/report.dat");
}

const LayoutRefusalCase LayoutRefusalCases[] = {
    {"an unreadable layout",
     [](const std::string&, const std::string& folder) {
       MakeReport(folder);
       // Taken away last, as in the rows below: the layout has to be written before it is shut.
       fs::permissions(folder + "/report.dat", fs::perms::none);
     },
     RunReport, "FOLDER/report.dat: Permission denied", true},
    {"a layout in a folder that may not be searched",
     [](const std::string&, const std::string& folder) {
       MakeReport(folder);
       fs::permissions(folder, ReadOnly);
     },
     RunReport, "FOLDER/report.dat: Permission denied", true},
    {"the list of a folder that may be read but not searched",
     [](const std::string&, const std::string& folder) {
       MakeReport(folder);
       // The names can still be read here, but not what they lead to, and the list is refused
       // rather than given in part.
       fs::permissions(folder, ReadOnly);
     },
     {"--layouts"},
     "FOLDER: Permission denied",
     true},
    {"the list of a folder that may not be read",
     [](const std::string&, const std::string& folder) {
       MakeReport(folder);
       fs::permissions(folder, fs::perms::none);
     },
     {"--layouts"},
     "FOLDER: Permission denied",
     true},
    {"a layout under an XDG_CONFIG_HOME that is a file",
     [](const std::string& config, const std::string&) { WriteBytes(config, ""); }, RunReport,
     "CONFIG/leaftrim/report.dat: Not a directory"},
    {"the list under an XDG_CONFIG_HOME that is a file",
     [](const std::string& config, const std::string&) { WriteBytes(config, ""); },
     {"--layouts"},
     "CONFIG/leaftrim: Not a directory"},
    {"a layout with a line of 100000 characters",
     [](const std::string&, const std::string& folder) {
       MakeReport(folder);
       Lines file = SplitLines(ReadBytes(folder + "/report.dat"));
       file[2] = std::string(100000, 'h');
       WriteBytes(folder + "/report.dat", Join(file));
     },
     RunReport, "FOLDER/report.dat: line 3 (top header) is longer than 64 KB"},
};

struct LayoutRefusals : LayoutsTest, testing::WithParamInterface<LayoutRefusalCase> {};

TEST_P(LayoutRefusals, NameTheFileAndTheSystemsReason) {
  const LayoutRefusalCase& c = GetParam();
  // Opened to everyone because the program may run as another user, who has to get through this
  // folder to the layout.
  fs::permissions(".", fs::perms::all);
  WriteBytes("IN.TXT", "one\r\n");
  c.Setup(Config, Folder);
  ProgramRun run;
  run.Args = c.Arguments;
  run.Unprivileged = c.Unprivileged;
  const ProgramResult r = RunProgram(run);
  std::error_code ignored;
  // Done before the skip and the checks, so that every way out from here has passed it. The error
  // is ignored because Folder does not exist in the rows where a file stands in place of its
  // parent.
  fs::permissions(Folder, fs::perms::all, ignored);  // so that the scratch folder goes
  if (r.Exited && r.Code == ProgramCannotSetUp) GTEST_SKIP() << "cannot run as an unprivileged user here";
  std::string message = c.Message;
  // Both placeholders are six letters long, hence the 6 in each replace.
  if (message.starts_with("FOLDER")) message.replace(0, 6, Folder);
  if (message.starts_with("CONFIG")) message.replace(0, 6, Config);
  EXPECT_EQ(r.Code, RefusedExitCode);
  EXPECT_EQ(r.Err, "leaftrim: " + message + "\n");
  EXPECT_EQ(r.Out, "");
}

INSTANTIATE_TEST_SUITE_P(Table, LayoutRefusals, testing::ValuesIn(LayoutRefusalCases), ByName());

TEST_F(LayoutsTest, RunFromAnyFolderAndAMissingOneIsRefused) {
  fs::create_directories(Folder);
  JobSettings s = Defaults();
  // An absolute path, since the layout is run again from another folder, where a relative one
  // would not be found.
  s.InputFile = (fs::current_path() / "IN.TXT").string();
  s.TopHeader = "from the layout";
  s.BodyLength = 10;
  WriteSettingsFile(s, Folder + "/report.dat");
  WriteBytes("IN.TXT", "one\r\ntwo\r\n");
  const ProgramResult there = RunProgram({"--run", Folder + "/report.dat", "-o", "-"});
  ASSERT_EQ(there.Code, 0) << there.Err;
  // Shows that the layout was really used; without it, two outputs wrong in the same way would
  // pass as equal.
  ASSERT_NE(there.Out.find("from the layout"), std::string::npos);

  // From here the current folder is another one, while XDG_CONFIG_HOME still holds the absolute
  // path of the first.
  WorkIn elsewhere;
  const ProgramResult r = RunProgram({"--run", "--layout", "report", "-o", "-"});
  EXPECT_EQ(r.Code, 0) << r.Err;
  // Not EXPECT_EQ, which would print both outputs whole on a failure.
  EXPECT_TRUE(r.Out == there.Out);
  const ProgramResult missing = RunProgram({"--run", "--layout", "none", "-o", "-"});
  EXPECT_EQ(missing.Code, RefusedExitCode);
  EXPECT_EQ(missing.Err, "leaftrim: " + Folder + "/none.dat: No such file or directory\n");
  EXPECT_FALSE(fs::exists("leaftrim.dat"));
}

// Names are used whole up to the system's limit; one past it is refused
// before the screen starts.
TEST_F(LayoutsTest, AFormOnANameTooLongIsRefusedBeforeTheScreen) {
  // One character past the 4095 that the message gives as the limit.
  const std::string name(4096, 'n');
  const ProgramResult r = RunProgram({"--settings", name});
  EXPECT_EQ(r.Code, RefusedExitCode);
  EXPECT_EQ(r.Err, "leaftrim: " + name + ": the name is longer than 4095 characters\n");
}

// The form on a named layout in a terminal: "Load old data?" loads it, the
// options go over it, a change is made, and "Save this stuff?" writes it to
// the layout's file, not to leaftrim.dat; --run --layout then reads it.
TEST(NamedLayoutInTerminal, IsLoadedChangedSavedAndRunAgain) {
  SKIP_WITHOUT_TMUX();
  ProgramPane pane;
  const std::string here = fs::current_path().string(), folder = here + "/config/leaftrim";
  fs::create_directories(folder);
  JobSettings s = Defaults();
  s.InputFile = here + "/IN.TXT";
  s.BodyLength = 12;
  WriteSettingsFile(s, folder + "/report.dat");
  WriteBytes("IN.TXT", "one\r\ntwo\r\n");

  // The variable is handed to the program in the pane alone; this process sets its own further
  // down, for the runs after the save.
  ASSERT_TRUE(pane.Start(
      {.Env = "XDG_CONFIG_HOME=" + Tmux::Quote(here + "/config"), .Args = "--layout=report --page-prefix=Pg"}));
  ASSERT_TRUE(pane.Choose("Load old data?", Answer::Yes)) << pane.T.Screen();
  ASSERT_TRUE(pane.WaitForForm()) << pane.T.Screen();
  // 12 can come only from the saved layout, and the prefix checked next only from the option, as
  // the layout was written without it.
  EXPECT_TRUE(pane.T.WaitForText("Body length   12")) << pane.T.Screen();
  EXPECT_NE(pane.T.Screen().find("Pg.Prefix     Pg"), std::string::npos) << pane.T.Screen();
  pane.Type("<Tab><Tab>New top");
  ASSERT_TRUE(pane.LeaveForm()) << pane.T.Screen();
  pane.Type(Answer::No);
  ASSERT_TRUE(pane.Quit(Answer::Yup)) << pane.T.Screen();
  // The closing text is awaited before the file is read, or the comparison could meet a save still
  // under way.
  ASSERT_TRUE(Tmux::WaitFor([&] { return pane.T.Screen().find("Thank you") != std::string::npos; })) << pane.T.Screen();

  // The same settings now become the expected file: the loaded ones with the typed header and the
  // option's prefix, which is saved too.
  s.TopHeader = "New top";
  s.PagePrefix = "Pg";
  WriteSettingsFile(s, "expected.dat");
  EXPECT_EQ(SplitLines(ReadBytes(folder + "/report.dat")), SplitLines(ReadBytes("expected.dat")));
  EXPECT_FALSE(fs::exists("leaftrim.dat"));

  EnvVar config("XDG_CONFIG_HOME", (here + "/config").c_str());
  const ProgramResult r = RunProgram({"--run", "--layout=report", "-o", "-"});
  EXPECT_EQ(r.Code, 0) << r.Err;
  // The same settings run by path have to give the same output; the next check rules out two that
  // agree without the new header.
  EXPECT_TRUE(r.Out == RunProgram({"--run", "expected.dat", "-o", "-"}).Out);
  EXPECT_NE(r.Out.find("New top"), std::string::npos);
}

// The save makes the layouts' folder where it is missing.
TEST(NamedLayoutInTerminal, ASaveMakesTheFolder) {
  SKIP_WITHOUT_TMUX();
  ProgramPane pane;
  const std::string here = fs::current_path().string();
  ASSERT_TRUE(pane.Start({.Env = "XDG_CONFIG_HOME=" + Tmux::Quote(here + "/new/config"), .Args = "--layout=first"}));
  // No question about old data is answered first: there is no such layout yet, so the form comes
  // up directly.
  ASSERT_TRUE(pane.WaitForForm()) << pane.T.Screen();
  pane.FillNames("in.txt", "out.txt");
  ASSERT_TRUE(pane.LeaveForm()) << pane.T.Screen();
  pane.Type(Answer::No);
  ASSERT_TRUE(pane.Quit(Answer::Yup)) << pane.T.Screen();
  ASSERT_TRUE(Tmux::WaitFor([&] { return fs::exists(here + "/new/config/leaftrim/first.dat"); })) << pane.T.Screen();
  JobSettings s = Defaults();
  s.InputFile = "in.txt";
  s.OutputFile = "out.txt";
  WriteSettingsFile(s, "expected.dat");
  // The file may exist before all of it is written, so its bytes are compared only after the
  // program's closing text.
  ASSERT_TRUE(Tmux::WaitFor([&] { return pane.T.Screen().find("Thank you") != std::string::npos; }));
  EXPECT_EQ(ReadBytes(here + "/new/config/leaftrim/first.dat"), ReadBytes("expected.dat"));
  EXPECT_FALSE(fs::exists("leaftrim.dat"));
}

}  // namespace
