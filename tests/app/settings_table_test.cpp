// The table of settings drives the options, the settings file and the
// form: every setting given as its option reaches the record, goes into the
// settings file and back, and shows in its field on the form.
#include "format/settings_table.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/app_fixture.h"
#include "app/command_line.h"
#include "support/answers.h"
#include "support/lines.h"
#include "support/screen.h"
#include "support/settings_fixture.h"

namespace {

// A value unlike the default for each setting's option: as given, as the
// settings file's line holds it, as its field shows it.
struct Sample {
  std::string Given, FileLine, Shown;
};

const std::map<std::string, Sample> Samples = {
    {"top-header", {"Quarterly report", "Quarterly report", "Quarterly report"}},
    {"divider", {"=", "61", "61"}},
    {"sub-header", {"  draft  ", "  draft  ", "  draft"}},
    {"header-rows", {"60", "60", "60"}},
    {"header-margin", {"0", "0", ""}},  // a number field holding 0 shows empty
    {"odd-justify", {"c", "C", "C"}},
    {"even-justify", {"P", "P", "P"}},
    {"body-length", {"7", "7", "7"}},
    {"left-shift", {"-60", "-60", "-60"}},
    {"first-page", {"65535", "65535", "65535"}},
    {"page-prefix", {"Page ", "Page ", "Page"}},
    {"odd-number-justify", {"n", "N", "N"}},
    {"even-number-justify", {"T", "T", "T"}},
    {"bottom-header", {"the end", "the end", "the end"}},
    {"foot-divider", {"255", "255", "255"}},
    {"page-length", {"0", "0", ""}},
};

// The field's cells on the form, without the spaces after the value.
std::string FieldShown(const Console& form, const SettingEntry& e) {
  const int width = e.Form.Width ? e.Form.Width : 6;
  std::string text = RowText(form, e.Form.Row, e.Form.Column, width);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST_F(ProgramTest, EverySettingGoesFromItsOptionThroughTheFileToItsField) {
  std::vector<std::string> args;
  for (const SettingEntry& e : SettingsTable()) {
    if (!e.Option) continue;
    const auto sample = Samples.find(e.Option);
    if (sample == Samples.end()) {
      ADD_FAILURE() << "no sample for --" << e.Option;
      continue;
    }
    args.push_back(std::string("--") + e.Option + "=" + sample->second.Given);
  }
  CommandLine line;
  std::string problem;
  ASSERT_TRUE(ParseCommandLine(args, line, problem)) << problem;
  P->SettingOptions = line.SettingOptions;

  // The form starts with the options over the defaults; its save writes them.
  RunProgram(AcceptAndLeave() + Answer::Yup);
  const Lines file = SplitLines(ReadBytes("leaftrim.dat"));
  ASSERT_EQ(file.size(), SettingCount);

  const Console withOptions = Form(0);
  const JobSettings saved = P->Settings;

  // Loaded again, without the options, the form shows them all.
  Rec.KeyWaits.clear();
  P = std::make_unique<Program>();
  SetUp();
  RunLoop(std::string(Answer::Yes) + AcceptAndLeave());
  for (const SettingEntry& e : SettingsTable()) {
    if (!e.Option || !Samples.count(e.Option)) continue;
    const Sample& sample = Samples.at(e.Option);
    EXPECT_EQ(file[e.Line - 1], sample.FileLine) << e.Option;
    EXPECT_EQ(FieldShown(withOptions, e), sample.Shown) << e.Option << " as the options left it";
    EXPECT_EQ(FieldShown(Form(0), e), sample.Shown) << e.Option << " as the file gives it back";
  }
  EXPECT_EQ(P->Settings, saved);
  // The file names have no option and keep their defaults.
  EXPECT_EQ(file[InputLine], "");
  EXPECT_EQ(file[OutputLine], "");
}

// The defaults come from the table: the file they make is the one the
// settings have always had.
TEST(SettingsTable, TheDefaultsMakeTheDefaultFile) {
  JobSettings s = Previous();
  SetDefaults(s);
  EXPECT_EQ(s, Defaults());
  ScratchDir dir;
  WriteSettingsFile(s, dir.File("d.dat"));
  EXPECT_EQ(ReadBytes(dir.File("d.dat")), Join(DefaultFile));
}

}  // namespace
