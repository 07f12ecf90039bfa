#include "form/form_job.h"

#include <cerrno>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "dialogs/choice_box.h"
#include "dialogs/notice_box.h"
#include "files/folders.h"
#include "form/form_print.h"
#include "form/progress_bar.h"
#include "format/composer.h"
#include "format/job_start.h"
#include "output/many_files.h"
#include "output/print_pages.h"
#include "output/write_pages.h"
#include "process/run_time_errors.h"

uint32_t CountInputLines(IoState& io, std::string_view name, PageEncoding encoding, bool strip) {
  TextFile f;
  const uint32_t count = OpenCountedInput(io, f, name, encoding, strip);
  if (f.Mode != FileMode::Closed) CloseFile(f);
  return count;
}

uint32_t OpenCountedInput(IoState& io, TextFile& input, std::string_view name, PageEncoding encoding, bool strip) {
  BindFile(io, input, name);
  InputLook look;
  {
    IoChecksOff quiet(io);
    OpenRead(input);
    if (LastIoError(io) != 0) return 0;
    look = LookAtInput(input, encoding, strip);
    if (look.Fault != InputFault::None) {
      CloseFile(input);
      return 0;
    }
  }
  // The look read nothing: the count starts at the first line, and the job
  // reads on from this open.
  return CountOpenLines(input);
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
  return OpenCountedInput(io, input, s.InputFile, encoding, strip);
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

OpenedOutput OpenOutput(Dialogs& d, IoState& io, TextFile& output, const JobSettings& s, const OutputKind& kind) {
  OutputOpen how = OutputOpen::CreateNew;
  if (FileExists(s.OutputFile)) {
    uint8_t choice = 0;
    ChoiceBox(d, ExistsQuestion(s.OutputFile), "OVERWRITE   APPEND   CANCEL", 0, 0, 0, 0, false, choice);
    if (choice != 1 && choice != 2) return {OutputOpened::LeftAsItWas, {}};  // CANCEL, or Esc
    if (choice == 2 && !kind.Appendable) return {OutputOpened::NotAppendable, {}};
    how = choice == 1 ? OutputOpen::Create : OutputOpen::Append;
  } else if (NameInUse(s.OutputFile)) {
    how = OutputOpen::Create;  // what it may not write says why itself
  }
  // Where the name typed meets the file system: a failure is the user's to
  // mend, not the end of the session.
  IoChecksOff quiet(io);
  OpenPagesOutput(kind, io, output, s.OutputFile, how);
  const IoFault fault = TakeIoFault(io);
  return {fault.Code == 0 ? OutputOpened::Opened : OutputOpened::Failed, fault};
}

std::string OutputNotice(const OpenedOutput& opened, const JobSettings& s, const OutputKind& kind) {
  switch (opened.What) {
    case OutputOpened::LeftAsItWas: return s.OutputFile + " LEFT AS IT WAS";
    case OutputOpened::NotAppendable:
      return RefusalNotice(s.OutputFile, std::string(kind.Called) + " cannot be appended to");
    case OutputOpened::Failed: return FaultNotice(opened.Fault);
    case OutputOpened::Opened: break;
  }
  return std::string();
}

namespace {

// An output refused before it is asked about.
std::string OutputRefusalNotice(OutputRefusal refusal, const JobSettings& s) {
  if (refusal == OutputRefusal::DocumentToTerminal) return "A DOCUMENT IS NOT WRITTEN TO A TERMINAL; NAME AN OUTPUT";
  return RefusalNotice(s.OutputFile, OutputIsInputReason);
}

// The notices of what came of the pages.
void ShowWritten(Dialogs& d, const JobSettings& s, const PagesWritten& written) {
  switch (written.End) {
    case PagesEnd::Whole:
      for (const JobNote& note : NotesOf(s, written)) {
        if (const std::string notice = NoteNotice(note); !notice.empty()) NoticeBox(d, notice);
        if (const std::string wayOut = NoteWayOut(note); !wayOut.empty()) NoticeBox(d, wayOut);
      }
      break;
    case PagesEnd::NameTaken:
      NoticeBox(d, RefusalNotice(s.OutputFile, "made meanwhile by another program, left as it was"));
      break;
    case PagesEnd::NotMade:
      for (const JobProblem& problem : written.Problems) NoticeBox(d, RefusalNotice(problem.Name, problem.Reason));
      break;
  }
}

// The notices of a printed job: its notes', the last "SENT TO QUEUE AS JOB
// 7"; or the one of why it was not sent, the output as typed then the
// reason in capitals.
void ShowPrinted(Dialogs& d, const JobSettings& s, const PrintEnd& end) {
  for (const JobProblem& problem : end.Written.Problems) {
    // The queue is the output's own: only another name (the input's) is told.
    const bool own = problem.Name.empty() || problem.Name == end.Queue;
    NoticeBox(d, RefusalNotice(s.OutputFile, own ? problem.Reason : Printable(problem.Name) + ": " + problem.Reason));
  }
  for (const JobNote& note : NotesOf(s, end))
    if (const std::string notice = NoteNotice(note); !notice.empty()) NoticeBox(d, notice);
}

}  // namespace

namespace {

// The pages drop a terminal's colour and overstrike: the inputs are looked
// at as they leave them.
bool JobStrips(const JobSettings& s, const PageFormat& format) {
  return StripsInput(format, KindOfOutput(format, s.OutputFile).OnPaper);
}

// From the input looked at on, its lines counted: the output checked, asked
// about and opened, the pages written and their notices; or, to an output
// PRN, the pages printed. inputs: those of a job of many files, the first
// open in input.
void WriteJob(Dialogs& d, IoState& io, TextFile& input, TextFile& output, const JobSettings& s,
              const PageFormat& format, uint32_t lines, const std::vector<PrintOption>& printWith,
              std::vector<JobInput> inputs = {}) {
  if (const std::optional<std::string> queue = PrinterQueue(s.OutputFile)) {
    ShowPrinted(d, s, PrintFormJob(d, io, input, s, format, *queue, lines, printWith, std::move(inputs)));
    return;
  }
  const OutputKind& kind = KindOfOutput(format, s.OutputFile);
  const auto closeInput = [&] {
    if (input.Mode != FileMode::Closed) CloseFile(input);
  };
  // Asked before the overwrite question: no answer to it would be safe.
  if (const OutputRefusal refusal = RefusalOfOutput(kind, input, s.OutputFile); refusal != OutputRefusal::None) {
    closeInput();
    NoticeBox(d, OutputRefusalNotice(refusal, s));
    return;
  }
  const OpenedOutput opened = OpenOutput(d, io, output, s, kind);
  if (opened.What != OutputOpened::Opened) {
    closeInput();
    NoticeBox(d, OutputNotice(opened, s, kind));
    return;
  }
  ProgressBar bar(*d.Con);
  PagesJob job = FormPagesJob(s, format, input, output, s.OutputFile, bar, std::move(inputs));
  PrepareJob(job, kind, false);
  job.Lines = lines;
  ShowWritten(d, s, WritePages(kind, job));
}

// The files a pattern names, one job: each looked at before anything is
// asked or written, the first that will not do refused by its notices.
void RunFilesJob(Dialogs& d, IoState& io, TextFile& input, TextFile& output, const JobSettings& s,
                 const PageFormat& format, const std::vector<std::string>& names,
                 const std::vector<PrintOption>& printWith) {
  std::vector<JobInput> inputs;
  for (const std::string& name : names) inputs.push_back({.Name = name});
  TextFile none;  // the form reads no standard input
  const PageEncoding encoding = InputEncoding(format, KindOfOutput(format, s.OutputFile).Kind);
  // A printer is no file an input could be.
  const std::optional<std::string_view> named =
      PrinterQueue(s.OutputFile) ? std::nullopt : std::optional<std::string_view>(s.OutputFile);
  const InputsLook looked = LookAtInputs(io, inputs, encoding, JobStrips(s, format), named, input, none, true);
  if (looked.IsOutput) {
    NoticeBox(d, RefusalNotice(s.OutputFile, OutputIsInputReason));
    return;
  }
  if (looked.Refused != InputsLook::AllDo) {
    for (const std::string& notice : InputNotices(names[looked.Refused], looked.Look, encoding)) NoticeBox(d, notice);
    return;
  }
  const uint32_t lines = CountInputsLines(io, inputs);
  WriteJob(d, io, input, output, s, format, lines, printWith, std::move(inputs));
}

}  // namespace

void RunJob(Dialogs& d, IoState& io, TextFile& input, TextFile& output, const JobSettings& s, const PageFormat& format,
            const std::vector<PrintOption>& printWith) {
  // A pattern is the files it names, in name order: one job of them.
  if (HasWildcards(s.InputFile)) {
    const std::vector<std::string> names = NamesMatching(s.InputFile);
    if (names.empty()) {
      NoticeBox(d, s.InputFile + " NOT FOUND!");
      return;
    }
    if (names.size() > 1) return RunFilesJob(d, io, input, output, s, format, names, printWith);
    JobSettings one = s;
    one.InputFile = names.front();
    RunJob(d, io, input, output, one, format, printWith);
    return;
  }
  const PageEncoding looked = InputEncoding(format, KindOfOutput(format, s.OutputFile).Kind);
  const bool strip = JobStrips(s, format);
  const uint32_t count = OpenInput(io, input, s, looked, strip);
  if (count == 0) {
    if (input.Mode != FileMode::Closed) CloseFile(input);
    ShowInputRefusal(d, io, s.InputFile, looked, strip);
    return;
  }
  WriteJob(d, io, input, output, s, format, count, printWith);
}

namespace {

std::string Count(uint64_t n, const char* one, const char* many) { return std::to_string(n) + (n == 1 ? one : many); }

// Each note as its notice, in capitals as every notice.
struct NoteNotices {
  std::string operator()(const LongPagesNote&) const { return std::string(); }
  std::string operator()(const CutLinesNote& n) const {
    return Count(n.Lines, " LINE", " LINES") + " CUT AT " + std::to_string(n.At) +
           (n.InBytes ? " BYTES" : " CHARACTERS") + ", THE FIRST AT LINE " + std::to_string(n.First) +
           (n.File.empty() ? "" : " OF " + n.File);
  }
  std::string operator()(const TextEndNote& n) const {
    return "CTRL-Z ENDED THE TEXT IN LINE " + std::to_string(n.Line) + (n.File.empty() ? "" : " OF " + n.File) + ", " +
           Count(n.Left, " BYTE", " BYTES") + " LEFT OUT";
  }
  std::string operator()(const NoGlyphNote& n) const {
    return Count(n.Characters, " CHARACTER HAD", " CHARACTERS HAD") + " NO GLYPH IN ANY FONT";
  }
  std::string operator()(const EdgeCutNote& n) const {
    return Count(n.Lines, " LINE WAS", " LINES WERE") + " CUT AT THE PAGE'S EDGE";
  }
  std::string operator()(const PrintedNote& n) const {
    return "SENT TO " + Printable(n.Queue) + " AS JOB " + std::to_string(n.Job);
  }
  std::string operator()(const HeldJobNote& n) const {
    return RefusalNotice(Printable(n.Queue), "stopped, the job waits until it is started");
  }
};

}  // namespace

std::string NoteNotice(const JobNote& note) { return std::visit(NoteNotices{}, note); }

std::string NoteWayOut(const JobNote& note) {
  if (const auto* cut = std::get_if<CutLinesNote>(&note); cut != nullptr && !cut->Wrapped)
    return "--wrap=word KEEPS THEM WHOLE";
  if (const auto* edge = std::get_if<EdgeCutNote>(&note); edge != nullptr)
    return edge->Wrapped ? "A SMALLER --width KEEPS THEM WHOLE" : "--wrap=word KEEPS THEM WHOLE";
  return std::string();
}
