#include "form/form_job.h"

#include <cerrno>
#include <string>

#include "dialogs/choice_box.h"
#include "dialogs/notice_box.h"
#include "form/progress_bar.h"
#include "format/body_listing.h"
#include "format/composer.h"
#include "format/job_start.h"
#include "format/job_survey.h"
#include "output/document_job.h"
#include "paper/paper_job.h"

uint32_t CountInputLines(IoState& io, std::string_view name, PageEncoding encoding, bool strip) {
  {
    TextFile f;
    BindFile(io, f, name);
    IoChecksOff quiet(io);
    OpenRead(f);
    if (LastIoError(io) != 0) return 0;
    const InputLook look = LookAtInput(f, encoding, strip);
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
  return name.substr(0, keep / 2) + std::string(cut) + name.substr(name.size() - (keep - keep / 2)) + std::string(tail);
}

}  // namespace

uint32_t OpenInput(IoState& io, TextFile& input, const JobSettings& s, PageEncoding encoding, bool strip) {
  if (!FileReadable(s.InputFile)) return 0;
  const uint32_t count = CountInputLines(io, s.InputFile, encoding, strip);
  BindFile(io, input, s.InputFile);
  OpenRead(input);
  return count;
}

std::string_view AppendRefusal(PageKind kind) {
  return kind == PageKind::PostScript ? "a PostScript file cannot be appended to" : "a PDF cannot be appended to";
}

std::vector<std::string> InputNotices(std::string_view name, const InputLook& look, PageEncoding encoding) {
  const int err = look.SysError;
  // Nothing at the name; also what is left where the input changed since it
  // was counted.
  if (look.Fault == InputFault::None || (look.Fault == InputFault::Missing && (err == ENOENT || err == ENOTDIR)))
    return {std::string(name) + " NOT FOUND!"};
  std::vector<std::string> notices = {RefusalNotice(name, InputFaultReason(look, encoding))};
  if (look.Fault == InputFault::FirstLine && encoding == PageEncoding::Cp437 && look.Utf8Passes)
    notices.push_back(RefusalNotice(name, Utf8TakesIt));
  return notices;
}

void ShowInputRefusal(Dialogs& d, IoState& io, std::string_view name, PageEncoding encoding, bool strip) {
  for (const std::string& notice : InputNotices(name, LookAtFormInput(io, name, encoding, strip), encoding))
    NoticeBox(d, notice);
}

bool OpenOutput(Dialogs& d, IoState& io, TextFile& output, const JobSettings& s, IoFault& failure, PageKind kind,
                bool* appendRefused) {
  BindFile(io, output, s.OutputFile);
  OutputOpen how = OutputOpen::Create;
  const bool exists = FileExists(s.OutputFile);
  if (exists) {
    uint8_t choice = 0;
    ChoiceBox(d, ExistsQuestion(s.OutputFile), "OVERWRITE   APPEND   CANCEL", 0, 0, 0, 0, false, choice);
    if (choice != 1 && choice != 2) return false;  // CANCEL, or Esc
    if (choice == 2 && kind != PageKind::Text) {
      NoticeBox(d, RefusalNotice(s.OutputFile, AppendRefusal(kind)));
      if (appendRefused != nullptr) *appendRefused = true;
      return false;
    }
    how = choice == 1 ? OutputOpen::Create : OutputOpen::Append;
  }
  // Where the name typed meets the file system: a failure is the user's to
  // mend, not the end of the session.
  IoChecksOff quiet(io);
  if (kind == PageKind::Text)
    OpenJobOutput(output, how);
  else  // aside until it is whole; what it may not write says why itself
    OpenReplacement(io, output, s.OutputFile,
                    exists || NameInUse(s.OutputFile) ? ReplaceMode::Overwrite : ReplaceMode::OnlyNew);
  failure = TakeIoFault(io);
  return failure.Code == 0;
}

void RunJob(Dialogs& d, IoState& io, TextFile& input, TextFile& output, const JobSettings& s,
            const PageFormat& format) {
  const PageKind kind = KindOfOutput(format, s.OutputFile);
  const bool strip = StripsInput(format, kind);
  const uint32_t count = OpenInput(io, input, s, format.Encoding, strip);
  if (count == 0) {
    if (input.Mode != FileMode::Closed) CloseFile(input);
    ShowInputRefusal(d, io, s.InputFile, format.Encoding, strip);
    return;
  }
  // Asked before the overwrite question: no answer to it would be safe.
  if (OutputIsInput(input, s.OutputFile)) {
    CloseFile(input);
    NoticeBox(d, RefusalNotice(s.OutputFile, OutputIsInputReason));
    return;
  }
  bool appendRefused = false;
  IoFault failure;
  if (!OpenOutput(d, io, output, s, failure, kind, &appendRefused)) {
    CloseFile(input);
    if (failure.Code != 0)
      NoticeBox(d, FaultNotice(failure));
    else if (!appendRefused)
      NoticeBox(d, s.OutputFile + " LEFT AS IT WAS");
    return;
  }
  const FieldFacts facts = PrepareJobFields(io, s, format, input, s.InputFile);
  ProgressBar bar(*d.Con);
  if (kind == PageKind::Text) {
    const JobLosses losses = ComposePages(s, format, input, output, count, bar, facts);
    for (const std::string& notice : LossNotices(losses, format)) NoticeBox(d, notice);
    return;
  }
  const DocumentJobEnd end =
      WriteDocumentJob(s, format, kind, s.InputFile, input, output, s.OutputFile, count, bar, facts);
  if (end.Whole)
    for (const std::string& notice : LossNotices(end.Losses, DocumentPageFormat(format))) NoticeBox(d, notice);
  if (end.Taken) NoticeBox(d, RefusalNotice(s.OutputFile, "made meanwhile by another program, left as it was"));
  // One notice a line, without the program's name the command line gives;
  // what a line says after "; " (the way out of a loss) is a notice of its
  // own, as the text job's are.
  std::string_view lines = end.Message;
  for (size_t cut; (cut = lines.find('\n')) != std::string_view::npos; lines.remove_prefix(cut + 1)) {
    std::string_view line = lines.substr(0, cut);
    if (line.starts_with("leaftrim: ")) line.remove_prefix(10);
    const size_t then = line.find("; ");
    NoticeBox(d, line.substr(0, then));
    if (then != std::string_view::npos) NoticeBox(d, line.substr(then + 2));
  }
}

std::vector<std::string> LossNotices(const JobLosses& losses, const PageFormat& format) {
  std::vector<std::string> notices;
  const bool wraps = format.Wrap != WrapMode::Cut;
  if (losses.CutLines > 0)
    notices.push_back(std::to_string(losses.CutLines) + (losses.CutLines == 1 ? " LINE" : " LINES") + " CUT AT " +
                      std::to_string(wraps ? WrappedLineRead : MaxSettingText) +
                      (wraps || format.Encoding == PageEncoding::Utf8 ? " BYTES" : " CHARACTERS") +
                      ", THE FIRST AT LINE " + std::to_string(losses.FirstCutLine));
  if (losses.CutLines > 0 && !wraps) notices.push_back("--wrap=word KEEPS THEM WHOLE");
  if (losses.EndOfTextLine > 0)
    notices.push_back("CTRL-Z ENDED THE TEXT IN LINE " + std::to_string(losses.EndOfTextLine) + ", " +
                      std::to_string(losses.AfterEndOfText) + (losses.AfterEndOfText == 1 ? " BYTE" : " BYTES") +
                      " LEFT OUT");
  return notices;
}
