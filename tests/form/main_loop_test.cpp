// The main loop, driven headless with scripted keys: its questions, the
// ways back to the form, the job, the save question and the way out.
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "command/option_lines.h"
#include "form/program_fixture.h"
#include "settings/job_settings.h"
#include "support/case_name.h"
#include "support/child_run.h"
#include "support/settings_fixture.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator keeps its own count; malloc's figures see none of it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

using Kinds = std::vector<std::string>;

// The settings file of the defaults with another body length and top header.
std::string SettingsText(const std::string& topHeader, int bodyLength) {
  return Join(DefaultFileWith({{TopHeaderLine, topHeader}, {BodyLengthLine, std::to_string(bodyLength)}}));
}

// Rows of the settings screen that hold no label and no field, and the
// hint's row: a box or a notice left over from a question would show there.
void ExpectNoRemains(const Console& form) {
  for (int row : {11, 16, 19, 24, 25}) EXPECT_EQ(RowText(form, row), std::string(80, ' ')) << "row " << row;
  EXPECT_EQ(RowText(form, 23), std::string(FormHint) + std::string(80 - FormHint.size(), ' '));
}

// The text of the field whose first cell is at (col, row), up to its end.
std::string FieldShown(const Console& form, int col, int row, int width) {
  std::string text = RowText(form, row).substr(col - 1, width);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

struct StartCase {
  const char* Name;
  std::string FileText;  // empty: no settings file
  std::string Keys;
  Kinds Shown;
  int BodyLength;
};

class StartOfTheLoop : public ProgramTest, public testing::WithParamInterface<StartCase> {};

TEST_P(StartOfTheLoop, AsksToLoadOnlyWhenThereIsASettingsFile) {
  const StartCase& c = GetParam();
  if (!c.FileText.empty()) WriteBytes(SettingsFileName, c.FileText);
  RunLoop(c.Keys);
  EXPECT_EQ(Screens(), c.Shown);
  EXPECT_EQ(P->Settings.BodyLength, c.BodyLength);
  EXPECT_EQ(FieldShown(Form(0), 15, 12, 3), std::to_string(c.BodyLength));
  ExpectNoRemains(Form(0));
}

const StartCase StartCases[] = {
    {"no_settings_file", "", AcceptAndLeave(), {"form", "Do it to it?", "What be next?"}, 50},
    {"file_loaded",
     SettingsText("", 40),
     std::string(Answer::Yes) + AcceptAndLeave(),
     {"Load old data?", "form", "Do it to it?", "What be next?"},
     40},
    {"file_not_loaded",
     SettingsText("", 40),
     std::string(Answer::No) + AcceptAndLeave(),
     {"Load old data?", "form", "Do it to it?", "What be next?"},
     50},
};

INSTANTIATE_TEST_SUITE_P(Table, StartOfTheLoop, testing::ValuesIn(StartCases), ByName());

// A settings file that is no regular file is not offered: its read would
// wait for a writer (a FIFO) or never end (a device).
TEST_F(ProgramTest, ASettingsFileThatIsNoRegularFileIsNotOffered) {
  const std::function<void()> makes[] = {
      [] { ASSERT_EQ(mkfifo(SettingsFileName, 0600), 0); },
      [] { std::filesystem::create_symlink("/dev/zero", SettingsFileName); },
      [] { std::filesystem::create_directory(SettingsFileName); },
  };
  for (const auto& make : makes) {
    std::filesystem::remove(SettingsFileName);
    make();
    Rec.KeyWaits.clear();
    RunLoop(AcceptAndLeave());
    EXPECT_EQ(Screens(), (Kinds{"form", "Do it to it?", "What be next?"}));
  }
}

// Another user's settings file that this one may only read is offered and
// loaded.
TEST_F(ProgramTest, AReadOnlySettingsFileIsOfferedAndLoaded) {
  std::filesystem::permissions(".", std::filesystem::perms::all);
  WriteBytes(SettingsFileName, SettingsText("", 40));
  std::filesystem::permissions(SettingsFileName, std::filesystem::perms::owner_read |
                                                     std::filesystem::perms::group_read |
                                                     std::filesystem::perms::others_read);
  const ChildResult r = RunUnprivileged([&] {
    if (access(SettingsFileName, W_OK) == 0 || access(SettingsFileName, R_OK) != 0) _exit(ChildCannotSetUp);
    RunLoop(std::string(Answer::Yes) + AcceptAndLeave());
    Report(Screens().front() + " " + std::to_string(P->Settings.BodyLength));
  });
  if (r.Exited && r.Code == ChildCannotSetUp) GTEST_SKIP() << "cannot run as an unprivileged user here";
  EXPECT_EQ(r.Code, ChildReturned);
  EXPECT_EQ(r.Out, "Load old data? 40");
}

struct ReturnCase {
  const char* Name;
  std::string Path;  // from "Do it to it?" back to the form
  Kinds Shown;       // from the first "Do it to it?" to the second form
};

class BackToTheForm : public ProgramTest, public testing::WithParamInterface<ReturnCase> {};

TEST_P(BackToTheForm, KeepsTheValuesAsLastEditedOnAClearedScreen) {
  const ReturnCase& c = GetParam();
  RunLoop(ToField(3) + "Kept" + ToField(8) + "<AltD>30<F10>" + c.Path + AcceptAndLeave());
  Kinds expected = {"form"};
  expected.insert(expected.end(), c.Shown.begin(), c.Shown.end());
  expected.insert(expected.end(), {"Do it to it?", "What be next?"});
  EXPECT_EQ(Screens(), expected);
  EXPECT_EQ(P->Settings.TopHeader, "Kept");
  EXPECT_EQ(P->Settings.BodyLength, 30);
  EXPECT_EQ(FieldShown(Form(1), 15, 6, 60), "Kept");
  EXPECT_EQ(FieldShown(Form(1), 15, 12, 3), "30");
  ExpectNoRemains(Form(1));
}

const ReturnCase ReturnCases[] = {
    {"edit_at_do_it", Answer::EditAgain, {"Do it to it?", "form"}},
    {"no_then_edit", std::string(Answer::No) + Answer::BackToForm, {"Do it to it?", "What be next?", "form"}},
    {"no_then_esc", std::string(Answer::No) + Answer::Esc, {"Do it to it?", "What be next?", "form"}},
    {"esc_then_edit", std::string(Answer::Esc) + Answer::BackToForm, {"Do it to it?", "What be next?", "form"}},
};

INSTANTIATE_TEST_SUITE_P(Table, BackToTheForm, testing::ValuesIn(ReturnCases), ByName());

TEST_F(ProgramTest, ResetBringsBackTheDefaultsWhateverWasLoadedOrTyped) {
  WriteBytes(SettingsFileName, SettingsText("Loaded", 40));
  RunLoop(std::string(Answer::Yes) + ToField(4) + "<AltD>35<F10>" + Answer::No + Answer::Reset + AcceptAndLeave());
  EXPECT_EQ(Screens(), (Kinds{"Load old data?", "form", "Do it to it?", "What be next?", "form", "Do it to it?",
                              "What be next?"}));
  EXPECT_EQ(FieldShown(Form(0), 15, 6, 60), "Loaded");
  EXPECT_EQ(FieldShown(Form(1), 15, 6, 60), "");
  EXPECT_EQ(FieldShown(Form(1), 15, 7, 3), "176");
  EXPECT_EQ(FieldShown(Form(1), 15, 12, 3), "50");
  ExpectNoRemains(Form(1));
  EXPECT_EQ(P->Settings, Defaults());
}

struct JobCase {
  const char* Name;
  const char* InputName;
  std::string Answer;
  bool OutputWritten;
  bool NoticeShown;
};

class DoItToIt : public ProgramTest, public testing::WithParamInterface<JobCase> {};

TEST_P(DoItToIt, RunsTheJobOnlyForYesAndThenAsksWhatNext) {
  const JobCase& c = GetParam();
  WriteBytes("in.txt", "alpha\r\nbeta\r\n");
  RunLoop(std::string(c.InputName) + "<Tab>out.txt<F10>" + c.Answer + "<Later>" + Answer::Dos);
  EXPECT_EQ(Screens(), (Kinds{"form", "Do it to it?", "What be next?"}));
  EXPECT_EQ(std::filesystem::exists("out.txt"), c.OutputWritten);
  if (c.OutputWritten) {
    const std::string pages = ReadBytes("out.txt");
    EXPECT_NE(pages.find("\r\nalpha\r\nbeta\r\n"), std::string::npos) << pages;
    EXPECT_EQ(pages.substr(pages.size() - 3), "\f\r\n");
  }
  bool notice = false;
  for (const RecordingPlatform::Wait& w : Rec.Waits)
    notice = notice || RowText(w.Shown, 11).find(std::string(c.InputName) + " NOT FOUND!") != std::string::npos;
  EXPECT_EQ(notice, c.NoticeShown);
}

const JobCase JobCases[] = {
    {"yes", "in.txt", Answer::Yes, true, false},
    {"no", "in.txt", Answer::No, false, false},
    {"esc_acts_like_no", "in.txt", Answer::Esc, false, false},
    {"yes_with_a_missing_input", "gone.txt", Answer::Yes, false, true},
};

INSTANTIATE_TEST_SUITE_P(Table, DoItToIt, testing::ValuesIn(JobCases), ByName());

// An output that does not open (a folder) ends the job, not the session:
// "What be next?" follows its notice, and EDIT brings back what was typed.
TEST_F(ProgramTest, AnOutputThatDoesNotOpenLeavesTheSessionAsItWas) {
  WriteBytes("in.txt", "alpha\r\n");
  std::filesystem::create_directory("dir");
  RunLoop(std::string("in.txt<Tab>dir<F10>") + Answer::Yes + "<Later>" + Answer::BackToForm + "<F10>" + Answer::No +
          Answer::Dos);
  EXPECT_EQ(Screens(), (Kinds{"form", "Do it to it?", "What be next?", "form", "Do it to it?", "What be next?"}));
  bool notice = false;
  for (const RecordingPlatform::Wait& w : Rec.Waits)
    notice = notice || RowText(w.Shown, 11).find("dir: IS A DIRECTORY") != std::string::npos;
  EXPECT_TRUE(notice);
  EXPECT_EQ(FieldShown(Form(1), 15, 4, 20), "dir");
}

struct SaveCase {
  const char* Name;
  bool OldFile;
  std::string Answer;
  bool Written;
};

class SaveAtTheEnd : public ProgramTest, public testing::WithParamInterface<SaveCase> {};

TEST_P(SaveAtTheEnd, WritesTheSettingsOnlyForYupThenLeavesTheCredits) {
  const SaveCase& c = GetParam();
  const std::string old = SettingsText("Old", 40);
  if (c.OldFile) WriteBytes(SettingsFileName, old);
  RunProgram(std::string(c.OldFile ? Answer::No : "") + ToField(10) + "<AltD>30" + AcceptAndLeave() + c.Answer);
  EXPECT_EQ(Screens().back(), "Save this stuff?");
  if (c.Written)
    EXPECT_EQ(ReadBytes(SettingsFileName), SettingsText("", 30));
  else if (c.OldFile)
    EXPECT_EQ(ReadBytes(SettingsFileName), old);
  else
    EXPECT_FALSE(std::filesystem::exists(SettingsFileName));

  // A cleared screen in grey on black with three lines of credits at the top.
  for (int row = 1; row <= 3; ++row) EXPECT_NE(RowText(P->Con, row), std::string(80, ' ')) << "row " << row;
  for (int row = 4; row <= ScreenRows; ++row) EXPECT_EQ(RowText(P->Con, row), std::string(80, ' ')) << "row " << row;
  EXPECT_EQ(RowAttrs(P->Con, 25), std::string(80, '\x07'));
  EXPECT_EQ(CursorRow(P->Con), 4);
}

const SaveCase SaveCases[] = {
    {"yup_writes_a_new_file", false, Answer::Yup, true},    {"yup_replaces_the_old_file", true, Answer::Yup, true},
    {"nope_keeps_the_old_file", true, Answer::Nope, false}, {"esc_keeps_the_old_file", true, Answer::Esc, false},
    {"nope_writes_no_file", false, Answer::Nope, false},
};

INSTANTIATE_TEST_SUITE_P(Table, SaveAtTheEnd, testing::ValuesIn(SaveCases), ByName());

// The layout's option lines: a loaded file's give the format under the
// command line's options, and the save keeps both after the 18 lines; a
// line refused is left out.
TEST_F(ProgramTest, KeepsTheOptionLinesOfTheLayoutAndOfTheCommandLine) {
  P->TakeOptionLines = TakeFormOptionLines;
  P->Format.Encoding = PageEncoding::Utf8;
  P->OptionLines = {{0, "encoding", "utf-8", true}};
  Lines file = DefaultFile;
  for (const char* line : {"format=pdf", "encoding=cp437", "colour=red"}) file.push_back(line);
  WriteBytes(SettingsFileName, Join(file));
  RunProgram(std::string(Answer::Yes) + "<Later>" + AcceptAndLeave() + Answer::Yup);
  bool notice = false;
  for (const RecordingPlatform::Wait& w : Rec.Waits)
    notice =
        notice || RowText(w.Shown, 11).find("LINE 21: 'COLOUR' IS NO OPTION OF A SETTINGS FILE") != std::string::npos;
  EXPECT_TRUE(notice);
  EXPECT_EQ(P->Format.Kind, PageKind::Pdf);
  EXPECT_EQ(P->Format.Encoding, PageEncoding::Utf8);
  Lines saved = DefaultFile;
  for (const char* line : {"encoding=utf-8", "format=pdf"}) saved.push_back(line);
  EXPECT_EQ(ReadBytes(SettingsFileName), Join(saved));
}

// Texts of UTF-8 that the form's cells cannot hold are shown as '?' and
// saved as they were loaded; a code page 437 text job is refused them.
TEST_F(ProgramTest, KeepsUtf8TextsItCannotShow) {
  Lines file = DefaultFileWith({{InputLine, "in.txt"}, {OutputLine, "out.txt"}, {TopHeaderLine, "A \xE2\x80\x94 B"}});
  file.push_back("text=utf-8");
  WriteBytes(SettingsFileName, Join(file));
  WriteBytes("in.txt", "hello\r\n");
  RunProgram(std::string(Answer::Yes) + "<F10>" + Answer::Yes + "<Later>" + Answer::Dos + Answer::Yup);
  EXPECT_EQ(FieldShown(Form(0), 15, 6, 60), "A ? B");
  bool notice = false;
  for (const RecordingPlatform::Wait& w : Rec.Waits)
    notice = notice || RowText(w.Shown, 11).find("IS NOT IN CODE PAGE 437") != std::string::npos;
  EXPECT_TRUE(notice);
  EXPECT_FALSE(std::filesystem::exists("out.txt"));
  EXPECT_EQ(ReadBytes(SettingsFileName), Join(file));
}

// RESET forgets the loaded UTF-8 texts: the save writes the defaults.
TEST_F(ProgramTest, ResetForgetsTheUtf8TextsLoaded) {
  Lines file = DefaultFileWith({{TopHeaderLine, "A \xE2\x80\x94 B"}});
  file.push_back("text=utf-8");
  WriteBytes(SettingsFileName, Join(file));
  RunProgram(std::string(Answer::Yes) + "<F10>" + Answer::No + Answer::Reset + "<F10>" + Answer::No + Answer::Dos +
             Answer::Yup);
  EXPECT_EQ(ReadBytes(SettingsFileName), Join(DefaultFile));
}

// A program run on a plain headless backend, for comparing whole states.
struct LoopRun {
  WorkIn Work;
  HeadlessPlatform Plat;
  std::unique_ptr<Program> P = std::make_unique<Program>();

  explicit LoopRun(const std::string& keys) {
    InitConsole(P->Con, &Plat);
    StartProgram(*P);
    PushScript(Plat, keys);
    MainLoop(*P);
  }
};

TEST(MainLoop, AHundredEditPassesEndAsOne) {
  const std::string first = ToField(3) + "Same<F10>" + Answer::EditAgain;
  std::string hundred = first;
  for (int i = 1; i < 100; ++i) hundred += std::string("<F10>") + Answer::EditAgain;
  LoopRun once(first + AcceptAndLeave()), many(hundred + AcceptAndLeave());

  EXPECT_EQ(many.P->Settings, once.P->Settings);
  EXPECT_EQ(many.P->Settings.TopHeader, "Same");
  EXPECT_EQ(std::memcmp(many.P->Con.Mem, once.P->Con.Mem, ScreenBytes), 0);
  EXPECT_EQ(many.P->Fields.HeapFree, once.P->Fields.HeapFree);
  EXPECT_EQ(many.P->Dlg.Snapshots.size(), once.P->Dlg.Snapshots.size());
  for (uint8_t id = 1; id <= 18; ++id) {
    EXPECT_EQ(Field(many.P->Fields, id).Text, Field(once.P->Fields, id).Text) << "field " << int(id);
    EXPECT_EQ(Field(many.P->Fields, id).Kind, Field(once.P->Fields, id).Kind) << "field " << int(id);
  }
}

size_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

// Hands out one pass's keys at a time and notes what the program holds on
// the heap each time a pass begins, before its keys are queued.
struct PassByPass final : Platform {
  HeadlessPlatform Inner;
  std::function<void(int pass)> NextPass;
  int Pass = 0;

  void Present(const Console& con) override { Inner.Present(con); }
  bool NextEvent(KeyEvent& ev, int timeoutMs) override {
    if (timeoutMs < 0 && Inner.Keys.empty()) NextPass(++Pass);
    return Inner.NextEvent(ev, timeoutMs);
  }
  bool InputWaiting() override { return Inner.InputWaiting(); }
  void SleepMs(uint32_t ms) override { Inner.SleepMs(ms); }
  uint64_t NowMs() override { return Inner.NowMs(); }
  void Tone(uint16_t hertz) override { Inner.Tone(hertz); }
  void ToneOff() override { Inner.ToneOff(); }
  void Bell() override { Inner.Bell(); }
};

struct Held {
  size_t Heap;
  uint32_t EngineFree;
  size_t Snapshots;
};

struct MemoryCase {
  const char* Name;
  std::string Path;  // from "Do it to it?" back to the form
};

class ReturnsToTheForm : public testing::TestWithParam<MemoryCase> {};

TEST_P(ReturnsToTheForm, AHundredUseNoMoreMemoryThanOne) {
  constexpr int Passes = 101;
  WorkIn work;
  PassByPass plat;
  auto p = std::make_unique<Program>();
  std::vector<Held> held;
  held.reserve(Passes + 1);
  plat.NextPass = [&](int pass) {
    held.push_back({HeapInUse(), p->Fields.HeapFree, p->Dlg.Snapshots.size()});
    PushScript(plat.Inner, pass < Passes ? "<F10>" + GetParam().Path : AcceptAndLeave());
  };
  InitConsole(p->Con, &plat);
  StartProgram(*p);
  MainLoop(*p);

  ASSERT_EQ(held.size(), size_t(Passes));
  // The first pass creates the fields; from the second on nothing grows.
  // The allocator's per-thread cache keeps a few freed chunks counted as in
  // use, and how many shifts with unrelated things (the build's path moved
  // it by 96 bytes), so the heap may differ by less than a chunk a pass; a
  // pass that kept anything would add at least one 32-byte chunk each time.
  constexpr size_t SmallestChunk = 32;
  EXPECT_LT(held.back().Heap, held[1].Heap + (Passes - 2) * SmallestChunk);
  EXPECT_EQ(held.back().EngineFree, held[0].EngineFree);
  EXPECT_EQ(held.back().Snapshots, 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, ReturnsToTheForm,
                         testing::Values(MemoryCase{"edit", Answer::EditAgain},
                                         MemoryCase{"no_then_edit", std::string(Answer::No) + Answer::BackToForm},
                                         MemoryCase{"no_then_esc", std::string(Answer::No) + Answer::Esc},
                                         MemoryCase{"no_then_reset", std::string(Answer::No) + Answer::Reset}),
                         ByName());

}  // namespace
