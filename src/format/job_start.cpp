#include "format/job_start.h"

#include <algorithm>
#include <string>

#include "dialogs/choice_box.h"
#include "dialogs/notice_box.h"
#include "format/composer.h"
#include "format/job_settings.h"

bool FileExists(std::string_view name) { return !name.empty() && TryOpen(name) == 0; }

uint32_t CountInputLines(IoState& io, std::string_view name) {
  TextFile f;
  BindFile(io, f, name);
  {
    IoChecksOff quiet(io);
    OpenRead(f);
    if (LastIoError(io) != 0) return 0;
    const std::string first = ReadText(f, MaxSettingText);
    SkipLine(f);
    CloseFile(f);
    // Tabs, form feeds and graphics in the first line mark a file that is no
    // plain text.
    if (std::any_of(first.begin(), first.end(), [](char c) {
          const auto u = static_cast<unsigned char>(c);
          return u < 32 || u > 126;
        }))
      return 0;
  }

  OpenRead(f);
  uint32_t count = 0;
  while (!AtEnd(f)) {
    SkipLine(f);
    // Saturates rather than wrapping round to 0, which would read as "no lines".
    if (count != UINT32_MAX) ++count;
  }
  CloseFile(f);
  return count;
}

namespace {

// The longest title the choice box can frame on the screen.
constexpr size_t QuestionMaxLength = 69;

// The overwrite question; a name too long for the box (only a hand-edited
// settings file gives one) keeps its beginning and end around "...".
std::string ExistsQuestion(const std::string& name) {
  constexpr std::string_view tail = " already exists!", cut = "...";
  if (name.size() + tail.size() <= QuestionMaxLength) return name + std::string(tail);
  const size_t keep = QuestionMaxLength - tail.size() - cut.size();
  return name.substr(0, keep / 2) + std::string(cut) + name.substr(name.size() - (keep - keep / 2)) +
         std::string(tail);
}

}  // namespace

uint32_t OpenInput(IoState& io, TextFile& input, const JobSettings& s) {
  if (!FileExists(s.InputFile)) return 0;
  const uint32_t count = CountInputLines(io, s.InputFile);
  BindFile(io, input, s.InputFile);
  OpenRead(input);
  return count;
}

bool OpenOutput(Dialogs& d, IoState& io, TextFile& output, const JobSettings& s) {
  BindFile(io, output, s.OutputFile);
  if (!FileExists(s.OutputFile)) {
    OpenCreate(output);
    return true;
  }
  uint8_t choice = 0;
  ChoiceBox(d, ExistsQuestion(s.OutputFile), "OVERWRITE   APPEND   CANCEL", 0, 0, 0, 0, false, choice);
  switch (choice) {
    case 1:
      OpenCreate(output);
      return true;
    case 2:
      OpenAppend(output);
      return true;
    default:  // CANCEL, or Esc
      return false;
  }
}

bool OutputIsInput(const TextFile& input, const JobSettings& s) { return SameFile(input, s.OutputFile); }

void RunJob(Dialogs& d, IoState& io, TextFile& input, TextFile& output, const JobSettings& s) {
  const uint32_t count = OpenInput(io, input, s);
  if (count == 0) {
    if (input.Mode != FileMode::Closed) CloseFile(input);
    NoticeBox(d, s.InputFile + " NOT FOUND!");
    return;
  }
  // Asked before the overwrite question: no answer to it would be safe.
  if (OutputIsInput(input, s)) {
    CloseFile(input);
    NoticeBox(d, s.OutputFile + " IS THE INPUT!");
    return;
  }
  if (!OpenOutput(d, io, output, s)) {
    CloseFile(input);
    NoticeBox(d, s.OutputFile + " NOT FOUND!");
    return;
  }
  ComposePages(*d.Con, s, input, output, count);
}
