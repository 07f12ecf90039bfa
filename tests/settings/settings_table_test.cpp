// The table of settings drives the options, the settings file and the
// form: every setting given as its option reaches the record, goes into the
// settings file and back, and shows in its field on the form.
#include "settings/settings_table.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "command/command_line.h"
#include "command/setting_options.h"
#include "form/form_places.h"
#include "form/program_fixture.h"
#include "settings/settings_file.h"
#include "support/answers.h"
#include "support/case_name.h"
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
  const FormPlace& place = PlaceOfField(FieldOfSetting(e));
  const std::string picture = FieldPicture(e);
  std::string text = RowText(form, place.Row, place.Column, picture.empty() ? 6 : int(picture.size()));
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
    EXPECT_EQ(file[SettingLine(e) - 1], sample.FileLine) << e.Option;
    EXPECT_EQ(FieldShown(withOptions, e), sample.Shown) << e.Option << " as the options left it";
    EXPECT_EQ(FieldShown(Form(0), e), sample.Shown) << e.Option << " as the file gives it back";
  }
  EXPECT_EQ(P->Settings, saved);
  // The file names have no option and keep their defaults.
  EXPECT_EQ(file[InputLine], "");
  EXPECT_EQ(file[OutputLine], "");
}

// A number is read one way wherever it comes from: typed into its field on
// the form, given as its option, or on its line of a settings file that
// --run reads. Each text is taken by all three with the same value, or
// refused by all three: the form beeps at a character its keyboard keeps
// out or gives a correction. (An empty number line is refused all the same,
// where the field would take 0: the form's load would read the next line's
// number for it.)
struct NumberTextCase {
  const char* Name;
  const char* Option;
  std::string Text;
  std::optional<int32_t> Taken;  // nullopt: refused
  bool Corrected = false;        // the form refuses it with a correction, to be dismissed with Esc
};

const NumberTextCase NumberTextCases[] = {
    {"digits", "body-length", "7", 7},
    {"leading zeros within the field", "body-length", "007", 7},
    {"more characters than the field holds", "body-length", "0050", std::nullopt},
    {"a plus", "body-length", "+5", std::nullopt},
    {"a number and words after it", "body-length", "49 garbage", std::nullopt, true},
    {"a leading space", "body-length", " 5", std::nullopt},
    {"a trailing space", "body-length", "5 ", std::nullopt},
    {"hex", "body-length", "$1F", std::nullopt},
    {"an exponent", "body-length", "1e1", std::nullopt, true},
    {"a point", "body-length", "5.", std::nullopt, true},
    {"out of range", "body-length", "71", std::nullopt, true},
    {"a minus", "left-shift", "-60", -60},
    {"a minus and a leading zero", "left-shift", "-060", -60},
    {"two minuses", "left-shift", "--5", std::nullopt, true},
    {"a minus alone", "left-shift", "-", std::nullopt, true},
    {"the most a word holds", "first-page", "65535", 65535},
    {"six characters in a word's field", "first-page", "065535", std::nullopt},
};

const SettingEntry& SettingOfOption(std::string_view option) {
  for (const SettingEntry& e : SettingsTable())
    if (e.Option && e.Option == option) return e;
  throw std::invalid_argument("no setting has the option " + std::string(option));
}

int32_t NumberIn(const JobSettings& s, const SettingEntry& e) {
  return std::visit(
      [&](auto m) -> int32_t {
        if constexpr (std::is_same_v<decltype(m), std::string JobSettings::*>)
          return -1;
        else
          return static_cast<int32_t>(s.*m);
      },
      e.Member);
}

struct NumberTexts : ProgramTest, testing::WithParamInterface<NumberTextCase> {};

TEST_P(NumberTexts, AreReadAlikeByTheFormTheOptionAndTheFile) {
  const NumberTextCase& c = GetParam();
  const SettingEntry& e = SettingOfOption(c.Option);

  RunLoop(ToField(FieldOfSetting(e)) + "<AltD>" + c.Text + "<F10>" + (c.Corrected ? "<Esc>" : "") + AcceptAndLeave());
  int beeps = 0;
  for (const ToneRecord& t : Rec.Inner.Tones) beeps += t.Hertz == 750;
  bool corrected = false;
  for (const Console& shown : Rec.KeyWaits) corrected |= RowText(shown, 24).find("press any key") != std::string::npos;
  EXPECT_EQ(corrected, c.Corrected) << "the form";
  EXPECT_EQ(beeps > 0 || corrected, !c.Taken.has_value()) << "the form refuses it";
  if (c.Taken) {
    EXPECT_EQ(NumberIn(P->Settings, e), *c.Taken) << "the form";
  }

  CommandLine line;
  std::string problem;
  const bool given = ParseCommandLine({std::string("--") + c.Option + "=" + c.Text}, line, problem);
  EXPECT_EQ(given, c.Taken.has_value()) << "the option: " << problem;
  if (given && c.Taken) {
    JobSettings s = Defaults();
    ApplySettingOptions(line.SettingOptions, s);
    EXPECT_EQ(NumberIn(s, e), *c.Taken) << "the option";
  }

  Lines file = DefaultFileWith({{InputLine, "IN.TXT"}});
  file[SettingLine(e) - 1] = c.Text;
  WriteBytes("layout.dat", Join(file));
  IoState io;
  TextFile input;
  JobSettings s = Defaults();
  problem = ReadCheckedSettingsFile(io, input, "layout.dat", s);
  EXPECT_EQ(problem.empty(), c.Taken.has_value()) << "the file: " << problem;
  if (problem.empty() && c.Taken) {
    EXPECT_EQ(NumberIn(s, e), *c.Taken) << "the file";
  }
}

INSTANTIATE_TEST_SUITE_P(Table, NumberTexts, testing::ValuesIn(NumberTextCases), ByName());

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
