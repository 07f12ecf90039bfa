#include "command/run_job_command.h"

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "command/option_lines.h"
#include "command/print_command.h"
#include "command/progress_line.h"
#include "files/textfile.h"
#include "format/body_listing.h"
#include "format/composer.h"
#include "format/job_start.h"
#include "format/job_survey.h"
#include "output/job_notes.h"
#include "output/many_files.h"
#include "output/output_kinds.h"
#include "output/print_pages.h"
#include "output/write_pages.h"
#include "process/job_clock.h"
#include "process/run_time_errors.h"
#include "process/standard_streams.h"
#include "process/stop_signals.h"
#include "settings/job_settings.h"
#include "settings/settings_file.h"
#include "settings/settings_table.h"

namespace {

// A name as the messages give it; the empty one is a standard stream.
std::string Shown(const std::string& name, std::string_view stream) {
  return name.empty() ? std::string(stream) : name;
}

int Refuse(const std::string& name, const std::string& reason) {
  WriteStandardError(MessageLine(name, reason));
  return RefusedExitCode;
}

// "-" names a standard stream, which the text files know as the empty name.
std::string FileName(const std::string& given) { return given == "-" ? std::string() : given; }

std::string InputRefusal(const InputLook& look, const PageFormat& format, PageKind kind) {
  std::string reason = InputFaultReason(look, InputEncoding(format, kind));
  if (look.Fault == InputFault::FirstLine) reason += "; " + std::string(FirstLineAdvice(look, format, kind));
  return reason;
}

// Said after the refusal of a settings file that is plainly a text, as
// other formatters take one: how to lay it out instead.
std::string TextHint(IoState& io, TextFile& input, const std::string& name) {
  if (!SettingsFileIsText(io, input, name)) return std::string();
  const bool plain = name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._-/+,") ==
                     std::string::npos;
  std::string quoted = "'";
  for (const char c : Printable(name)) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return "; it is a text, not settings: to lay it out give -i " + (plain ? name : quoted + "'");
}

// What a printed job came to, on standard error: its notes (the job's
// number unless --quiet), or why it was not sent.
int SayPrinted(const CommandLine& line, const JobSettings& s, const PrintEnd& end) {
  std::string said;
  for (const JobProblem& problem : end.Written.Problems) said += ProblemLine(problem);
  for (const JobNote& note : NotesOf(s, end))
    if (!line.Quiet || !std::holds_alternative<PrintedNote>(note)) said += NoteLine(note);
  WriteStandardError(said);
  return end.Written.End == PagesEnd::Whole ? 0 : RefusedExitCode;
}

}  // namespace

bool SourceDateRefused() {
  const SourceDate date = SourceDateOfEnvironment();
  if (!date.Problem.empty()) WriteStandardError(MessageLine("SOURCE_DATE_EPOCH", date.Problem));
  return !date.Problem.empty();
}

int RunJobCommand(const CommandLine& given) {
  CommandLine line = given;  // with the settings file's option lines
  ReportRunTimeErrorsPlainly("leaftrim");
  InstallStopSignals();
  if (SourceDateRefused()) return RefusedExitCode;
  // The system opens no longer name.
  const auto tooLong = [](const std::string& name) { return name.size() > MaxNameLength; };
  const std::string longName = "the name is longer than " + std::to_string(MaxNameLength) + " characters";
  if (tooLong(line.Settings)) return Refuse(line.Settings, longName);
  // A FIFO or a device could feed it for ever; a missing one is told below.
  const FileKind settingsKind = KindOf(line.Settings);
  if (settingsKind != FileKind::Missing && settingsKind != FileKind::Regular)
    return Refuse(line.Settings,
                  "the settings file is " + std::string(FileKindWords(settingsKind)) + ", not a regular file");

  IoState io;
  TextFile input, output;
  JobSettings s;
  SetDefaults(s);
  // Without a settings file named, and without leaftrim.dat, the defaults
  // and the options are the job.
  // A folder on the way that may not be searched is no missing file.
  const int lookUp = NameLookUpError(line.Settings);
  const bool fromFile = line.SettingsNamed || lookUp == 0;
  if (lookUp != 0 && (line.SettingsNamed || lookUp != ENOENT))
    return Refuse(line.Settings, std::string(RunTimeErrorReason(IoFileNotFound, lookUp)));
  std::vector<OptionLine> optionLines;
  if (fromFile)
    if (const std::string problem = ReadCheckedSettingsFile(io, input, line.Settings, s, &optionLines);
        !problem.empty())
      return Refuse(line.Settings, problem + TextHint(io, input, line.Settings));
  if (const std::vector<std::string> problems = TakeOptionLines(optionLines, line); !problems.empty())
    return Refuse(line.Settings, problems[0]);
  ApplySettingOptions(line.SettingOptions, s);

  const bool hasInput = !line.Inputs.empty();
  const std::string in = hasInput ? FileName(line.Inputs.front()) : s.InputFile;
  const std::string out = line.HasOutput ? FileName(line.Output) : s.OutputFile;
  const std::string inShown = Shown(in, "standard input"), outShown = Shown(out, "standard output");
  if (!hasInput && in.empty())
    return fromFile ? Refuse(line.Settings, "names no input file (give one with --input)")
                    : Refuse("no settings file", "no input file (give one with --input)");
  // The command line cannot know the saved output's name.
  const OutputKind& kind = KindOfOutput(line.Format, out);
  // A code page 437 text job writes the texts' bytes: they must be its
  // characters.
  if (kind.Kind == PageKind::Text && line.Format.Encoding == PageEncoding::Cp437)
    if (const std::string problem = TextsToCodePage(s); !problem.empty())
      return Refuse(line.Settings, problem + "; --encoding=utf-8 or a document takes it");
  // Each input as given, the saved one where the command line names none.
  const std::vector<std::string> saved = {in};
  std::vector<JobInput> inputs;
  for (const std::string& name : hasInput ? line.Inputs : saved) {
    inputs.push_back({.Name = FileName(name)});
    if (tooLong(inputs.back().Name)) return Refuse(inputs.back().Name, longName);
  }
  if (tooLong(out)) return Refuse(out, longName);

  // An output PRN prints as --print does; the saved one too.
  const std::optional<std::string> queue = line.Print ? std::optional<std::string>(line.PrintQueue) : PrinterQueue(out);
  // Every input is looked at before anything is written or sent; a printer
  // is no file an input could be.
  TextFile standardInput;
  const InputsLook looked =
      LookAtInputs(io, inputs, InputEncoding(line.Format, kind.Kind), StripsInput(line.Format, kind.OnPaper),
                   queue ? std::nullopt : std::optional<std::string_view>(out), input, standardInput, false);
  if (looked.IsOutput) return Refuse(outShown, std::string(OutputIsInputReason));
  if (looked.Refused != InputsLook::AllDo)
    return Refuse(ShownName(inputs[looked.Refused]), InputRefusal(looked.Look, line.Format, kind.Kind));
  for (size_t i = 1; i < inputs.size(); ++i)
    if (inputs[i].Name.empty()) inputs[i].Open = &standardInput;
  if (queue) return SayPrinted(line, s, PrintJobCommand(line, *queue, s, input, in, inShown, std::move(inputs)));
  if (!line.PrintWith.empty()) {
    WriteStandardError(MessageLine(outShown, PrintOptionsNeedAPrinter));
    return UsageExitCode;
  }
  switch (RefusalOfOutput(kind, input, out)) {
    case OutputRefusal::IsInput: return Refuse(outShown, std::string(OutputIsInputReason));
    case OutputRefusal::DocumentToTerminal:
      WriteStandardError(MessageLine("a document is not written to a terminal; name an output or redirect"));
      return RefusedExitCode;
    case OutputRefusal::None: break;
  }
  if (!kind.Appendable && line.Existing == ExistingOutput::Append) {
    WriteStandardError(MessageLine(outShown, AppendToDocument()));
    return UsageExitCode;
  }
  // A FIFO or a device (/dev/null, a terminal) is written to, not replaced:
  // it needs no --overwrite and is never emptied or cut. A socket cannot be
  // opened at all.
  const FileKind outKind = KindOf(out);
  if (outKind == FileKind::Socket) return Refuse(outShown, "the output is a socket, which cannot be opened as a file");
  // No option could write a folder: say so now, not after --overwrite.
  if (outKind == FileKind::Folder) return Refuse(outShown, std::string(RunTimeErrorReason(IoAccessDenied, EISDIR)));
  const bool stream = outKind == FileKind::Fifo || outKind == FileKind::CharDevice;
  // Anything else at the name (a read-only file, a link) is left as it is
  // unless the command line says what to do with it.
  const bool exists = !stream && NameInUse(out);
  const std::string existsReason = "the output exists (give --overwrite or --append to write it)";
  if (exists && line.Existing == ExistingOutput::Refuse) return Refuse(outShown, existsReason);

  // Counted only for the percentage, and only where the input can be read
  // again: standard input, a pipe or a device shows lines alone.
  // Nor over pages that go to the same terminal.
  const bool showLine =
      !line.Quiet && StandardErrorIsTerminal() && !(out.empty() && StandardOutputIsStandardErrorsTerminal());
  ProgressLine progressLine;
  QuietProgress quiet;
  ProgressSink& progress = showLine ? static_cast<ProgressSink&>(progressLine) : quiet;
  PagesJob job{.Settings = s,
               .Format = line.Format,
               .Input = input,
               .InputName = in,
               .Title = inputs.size() > 1 ? FilesTitle(inputs) : inShown,
               .Output = output,
               .OutputName = out,
               .Progress = progress,
               .StdinName = line.StdinName};
  if (inputs.size() > 1) job.Inputs = std::move(inputs);
  PrepareJob(job, kind, showLine);

  // What nothing was at is made new: a document that finds the name taken
  // by then leaves it to the other, unless --overwrite said to write it.
  const bool replace = exists || line.Existing == ExistingOutput::Overwrite;
  OpenPagesOutput(kind, io, output, out,
                  stream || (exists && line.Existing == ExistingOutput::Append) ? OutputOpen::Append
                  : replace                                                     ? OutputOpen::Create
                                                                                : OutputOpen::CreateNew);
  const PagesWritten written = WritePages(kind, job);
  switch (written.End) {
    case PagesEnd::Whole:
      for (const JobNote& note : NotesOf(s, written)) WriteStandardError(NoteLine(note));
      return 0;
    case PagesEnd::NameTaken: return Refuse(outShown, existsReason);
    case PagesEnd::NotMade:
      for (const JobProblem& problem : written.Problems) WriteStandardError(ProblemLine(problem));
      return RefusedExitCode;
  }
  return RefusedExitCode;
}

namespace {

// " of a.c": the file of a job of many that a line is in.
std::string Of(const std::string& file) { return file.empty() ? std::string() : " of " + Printable(file); }

std::string Count(uint64_t n, const char* one, const char* many) { return std::to_string(n) + (n == 1 ? one : many); }

// Each note as its line on standard error.
struct NoteLines {
  std::string operator()(const LongPagesNote& n) const {
    return MessageLine("pages are " + std::to_string(n.Lines) + " lines, longer than the page length " +
                       std::to_string(n.PageLength));
  }
  std::string operator()(const CutLinesNote& n) const {
    return MessageLine(Count(n.Lines, " line was", " lines were") + " cut at " + std::to_string(n.At) +
                       (n.InBytes ? " bytes" : " characters") + ", the first at line " + std::to_string(n.First) +
                       Of(n.File) + (n.Wrapped ? "" : "; " + std::string(WrapKeepsThem)));
  }
  std::string operator()(const TextEndNote& n) const {
    return MessageLine(
        "a Ctrl-Z ended the text in line " + std::to_string(n.Line) + Of(n.File) + "; " +
        (n.Left == 1 ? "the byte after it was" : "the " + std::to_string(n.Left) + " bytes after it were") +
        " left out");
  }
  // A document's counts of what it drew.
  std::string operator()(const NoGlyphNote& n) const {
    return Count(n.Characters, " character had", " characters had") + " no glyph in any font\n";
  }
  std::string operator()(const EdgeCutNote& n) const {
    return Count(n.Lines, " line was", " lines were") + " cut at the page's edge; " +
           std::string(n.Wrapped ? NarrowerKeepsThem : WrapKeepsThem) + "\n";
  }
  std::string operator()(const PrintedNote& n) const {
    return MessageLine(n.Queue, "job " + std::to_string(n.Job) + ", " + Count(n.Pages, " page", " pages"));
  }
  // A stopped destination holds its jobs until it is started again.
  std::string operator()(const HeldJobNote& n) const {
    return MessageLine(n.Queue, "stopped" + (n.Why.empty() ? std::string() : " (" + Printable(n.Why) + ")") +
                                    "; the job waits until it is started");
  }
};

}  // namespace

std::string NoteLine(const JobNote& note) { return std::visit(NoteLines{}, note); }

std::string ProblemLine(const JobProblem& problem) {
  return problem.Name.empty() ? MessageLine(problem.Reason) : MessageLine(problem.Name, problem.Reason);
}
