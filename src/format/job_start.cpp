#include "format/job_start.h"

#include <algorithm>
#include <string>

#include "dialogs/choice_box.h"
#include "dialogs/notice_box.h"
#include "files/textfile_reader.h"
#include "format/composer.h"
#include "format/job_settings.h"
#include "format/progress_bar.h"

InputLook LookAtInput(TextFile& input) {
  InputLook look;
  std::string first;
  PeekText(input, MaxSettingText, first);
  if (AtEnd(input)) {
    look.Fault = InputFault::Empty;
    return look;
  }
  const auto bad = std::find_if(first.begin(), first.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 32 || u > 126;
  });
  if (bad != first.end()) {
    look.Fault = InputFault::FirstLine;
    look.BadChar = static_cast<uint8_t>(*bad);
    look.BadColumn = static_cast<uint16_t>(bad - first.begin() + 1);
  }
  return look;
}

InputLook OpenJobInput(IoState& io, TextFile& input, std::string_view name) {
  BindFile(io, input, name);
  {
    IoChecksOff quiet(io);
    OpenRead(input);
    if (io.Pending != 0) {
      const IoFault fault = TakeIoFault(io);
      InputLook look;
      look.Fault = InputFault::Missing;
      look.Error = fault.Code;
      look.SysError = fault.SysError;
      return look;
    }
  }
  return LookAtInput(input);
}

uint32_t CountLines(IoState& io, std::string_view name) {
  TextFile f;
  BindFile(io, f, name);
  OpenRead(f);
  // Saturates rather than wrapping round to 0, which would read as "no lines".
  const uint32_t count = static_cast<uint32_t>(std::min<uint64_t>(SkipToEnd(f), UINT32_MAX));
  CloseFile(f);
  return count;
}

bool OutputIsInput(const TextFile& input, std::string_view outputName) { return SameFile(input, outputName); }

void OpenJobOutput(TextFile& output, OutputOpen how, SrcLoc at) {
  switch (how) {
    case OutputOpen::Create:
      OpenCreate(output, at);
      break;
    case OutputOpen::CreateNew:
      OpenNew(output, at);
      break;
    case OutputOpen::Append:
      OpenAppend(output, at);
      break;
  }
}

bool FileExists(std::string_view name) { return !name.empty() && TryOpen(name) == 0; }

uint32_t CountInputLines(IoState& io, std::string_view name) {
  {
    TextFile f;
    BindFile(io, f, name);
    IoChecksOff quiet(io);
    OpenRead(f);
    if (LastIoError(io) != 0) return 0;
    const InputLook look = LookAtInput(f);
    CloseFile(f);
    if (look.Fault != InputFault::None) return 0;
  }
  return CountLines(io, name);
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
    OpenJobOutput(output, OutputOpen::Create);
    return true;
  }
  uint8_t choice = 0;
  ChoiceBox(d, ExistsQuestion(s.OutputFile), "OVERWRITE   APPEND   CANCEL", 0, 0, 0, 0, false, choice);
  switch (choice) {
    case 1:
      OpenJobOutput(output, OutputOpen::Create);
      return true;
    case 2:
      OpenJobOutput(output, OutputOpen::Append);
      return true;
    default:  // CANCEL, or Esc
      return false;
  }
}

void RunJob(Dialogs& d, IoState& io, TextFile& input, TextFile& output, const JobSettings& s,
            const PageFormat& format) {
  const uint32_t count = OpenInput(io, input, s);
  if (count == 0) {
    if (input.Mode != FileMode::Closed) CloseFile(input);
    NoticeBox(d, s.InputFile + " NOT FOUND!");
    return;
  }
  // Asked before the overwrite question: no answer to it would be safe.
  if (OutputIsInput(input, s.OutputFile)) {
    CloseFile(input);
    NoticeBox(d, s.OutputFile + " IS THE INPUT!");
    return;
  }
  if (!OpenOutput(d, io, output, s)) {
    CloseFile(input);
    NoticeBox(d, s.OutputFile + " NOT FOUND!");
    return;
  }
  ProgressBar bar(*d.Con);
  ComposePages(s, format, input, output, count, bar);
}
