// Arbitrary bytes as a settings file: loading never crashes, texts stay
// within 255 characters and header letters within 2; a record written back
// and read again gives the same record, provided its texts hold no line ends
// or 26 and its page-number letters are no line ends. The checked read of
// --run never stops the program, and what it takes loads the same, option
// lines and all.
#include <string>
#include <vector>

#include "files/textfile.h"
#include "fuzz_support.h"
#include "settings/job_settings.h"
#include "settings/settings_file.h"
#include "settings/settings_record.h"

namespace {

bool Clean(const std::string& t) { return t.find_first_of(std::string("\r\n\x1a", 3)) == std::string::npos; }

bool RoundTrips(const JobSettings& s) {
  for (const std::string* t : {&s.InputFile, &s.OutputFile, &s.TopHeader, &s.SubHeader, &s.PagePrefix, &s.BotHeader,
                               &s.OddJustify, &s.EvenJustify})
    if (!Clean(*t)) return false;
  // An empty or blank-led header letter line does not read back as written.
  if (s.OddJustify.empty() || s.EvenJustify.empty()) return false;
  for (uint8_t c : {s.OddNumberJustify, s.EvenNumberJustify})
    if (c == '\r' || c == '\n' || c == 26) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  IoState io;
  IoChecksOff off(io);
  const std::string input = ScratchFile(data, size);
  // The read of --run says what is wrong and never stops the program.
  JobSettings checked;
  SetDefaults(checked);
  std::string problem;
  std::vector<OptionLine> checkedLines;
  {
    TextFile f;
    problem = ReadCheckedSettingsFile(io, f, input, checked, &checkedLines);
  }
  Require(io.Pending == 0, "the checked read leaves no error pending");
  JobSettings s;
  SetDefaults(s);
  std::vector<OptionLine> lines;
  {
    TextFile f;
    BindFile(io, f, input);
    OpenRead(f);
    ReadSettingsRecord(f, s, &lines);
    CloseFile(f);
  }
  const bool loaded = LastIoError(io) == 0;  // else a bad number: the run-time error's case
  if (problem.empty()) {
    Require(loaded && checked == s, "a file the checked read takes loads the same");
    Require(checkedLines == lines, "and its option lines too");
  }
  if (!loaded) return 0;
  for (const std::string* t : {&s.InputFile, &s.OutputFile, &s.TopHeader, &s.SubHeader, &s.PagePrefix, &s.BotHeader})
    Require(t->size() <= 255, "texts keep to 255 characters");
  Require(s.OddJustify.size() <= 2 && s.EvenJustify.size() <= 2, "header letters keep to 2 characters");
  if (!RoundTrips(s)) return 0;
  // A line without '=' is written as name=, which reads back with one.
  std::vector<OptionLine> kept;
  for (const OptionLine& o : lines)
    if (o.HasValue && !o.Name.empty()) kept.push_back(o);

  const std::string path = ScratchFile("", 0);
  {
    TextFile f;
    BindFile(io, f, path);
    OpenCreate(f);
    WriteSettingsRecord(f, s, kept);
    CloseFile(f);
  }
  JobSettings back;
  SetDefaults(back);
  std::vector<OptionLine> backLines;
  {
    TextFile f;
    BindFile(io, f, path);
    OpenRead(f);
    ReadSettingsRecord(f, back, &backLines);
    CloseFile(f);
  }
  Require(LastIoError(io) == 0, "a written record reads back without error");
  Require(back == s, "a written record reads back the same");
  Require(backLines.size() == kept.size(), "its option lines too");
  for (size_t i = 0; i < kept.size(); ++i)
    Require(backLines[i].Name == kept[i].Name && backLines[i].Value == kept[i].Value, "each as written");
  return 0;
}
