#include "command/run_job_command.h"

#include <cerrno>
#include <string>
#include <string_view>

#include "command/progress_line.h"
#include "files/textfile.h"
#include "format/body_listing.h"
#include "format/composer.h"
#include "format/job_start.h"
#include "format/job_survey.h"
#include "output/document_job.h"
#include "paper/paper_job.h"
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
  WriteStandardError("leaftrim: " + Printable(name) + ": " + reason + "\n");
  return RefusedExitCode;
}

// "-" names a standard stream, which the text files know as the empty name.
std::string FileName(const std::string& given) { return given == "-" ? std::string() : given; }

std::string InputRefusal(const InputLook& look, PageEncoding encoding) {
  std::string reason = InputFaultReason(look, encoding);
  if (look.Fault == InputFault::FirstLine) reason += "; " + std::string(FirstLineAdvice(look, encoding));
  return reason;
}

}  // namespace

bool SourceDateRefused() {
  const SourceDate date = SourceDateOfEnvironment();
  if (!date.Problem.empty()) WriteStandardError("leaftrim: SOURCE_DATE_EPOCH: " + date.Problem + "\n");
  return !date.Problem.empty();
}

int RunJobCommand(const CommandLine& line) {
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
  if (fromFile)
    if (const std::string problem = ReadCheckedSettingsFile(io, input, line.Settings, s); !problem.empty())
      return Refuse(line.Settings, problem);
  ApplySettingOptions(line.SettingOptions, s);

  const std::string in = line.HasInput ? FileName(line.Input) : s.InputFile;
  const std::string out = line.HasOutput ? FileName(line.Output) : s.OutputFile;
  const std::string inShown = Shown(in, "standard input"), outShown = Shown(out, "standard output");
  if (!line.HasInput && in.empty())
    return fromFile ? Refuse(line.Settings, "names no input file (give one with --input)")
                    : Refuse("no settings file", "no input file (give one with --input)");
  if (tooLong(in)) return Refuse(in, longName);
  if (tooLong(out)) return Refuse(out, longName);

  // The command line cannot know the saved output's name.
  const PageKind kind = KindOfOutput(line.Format, out);
  const InputLook look = OpenJobInput(io, input, in, line.Format.Encoding, StripsInput(line.Format, kind));
  if (look.Fault != InputFault::None) return Refuse(inShown, InputRefusal(look, line.Format.Encoding));
  if (OutputIsInput(input, out)) return Refuse(outShown, std::string(OutputIsInputReason));
  if (kind != PageKind::Text && line.Existing == ExistingOutput::Append) {
    WriteStandardError("leaftrim: " + Printable(outShown) + ": " + std::string(AppendToDocument) + "\n");
    return UsageExitCode;
  }
  // A document's bytes would garble the terminal, as a compressor's would.
  if (kind != PageKind::Text && out.empty() && StandardOutputIsTerminal()) {
    WriteStandardError("leaftrim: a document is not written to a terminal; name an output or redirect\n");
    return RefusedExitCode;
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
  const uint32_t total = showLine && !in.empty() && OnRegularFile(input) ? CountLines(io, in) : 0;

  const FieldFacts facts = PrepareJobFields(io, s, line.Format, input, in);

  ProgressLine progressLine;
  QuietProgress quiet;
  ProgressSink& progress = showLine ? static_cast<ProgressSink&>(progressLine) : quiet;
  if (kind == PageKind::Text) {
    BindFile(io, output, out);
    OpenJobOutput(output, stream                                    ? OutputOpen::Append
                          : !exists                                 ? OutputOpen::CreateNew
                          : line.Existing == ExistingOutput::Append ? OutputOpen::Append
                                                                    : OutputOpen::Create);
    const JobLosses losses = ComposePages(s, line.Format, input, output, total, progress, facts);
    WriteStandardError(JobNotes(s, line.Format, losses));
    return 0;
  }
  // A document is written aside and takes the name only once it is whole;
  // without --overwrite, one that finds the name taken by then leaves it
  // to the other.
  OpenReplacement(io, output, out,
                  line.Existing == ExistingOutput::Overwrite ? ReplaceMode::Overwrite : ReplaceMode::OnlyNew);
  const DocumentJobEnd end =
      WriteDocumentJob(s, line.Format, kind, inShown, input, output, out, total, progress, facts);
  if (end.Taken) return Refuse(outShown, existsReason);
  // The notes of the pages the document holds, composed as DocumentPageFormat.
  WriteStandardError((end.Whole ? JobNotes(s, DocumentPageFormat(line.Format), end.Losses) : std::string()) +
                     end.Message);
  return end.Whole ? 0 : RefusedExitCode;
}

std::string JobNotes(const JobSettings& s, const PageFormat& format, const JobLosses& losses) {
  std::string notes;
  const uint32_t pageLines = FullPageLines(s, format);
  if (s.LinesPerPage > 0 && pageLines > s.LinesPerPage)  // 0: pages as long as they come
    notes += "leaftrim: pages are " + std::to_string(pageLines) + " lines, longer than the page length " +
             std::to_string(s.LinesPerPage) + "\n";
  if (losses.CutLines > 0) {
    // A wrapping job cuts only what the reader does not keep of a line.
    const bool wraps = format.Wrap != WrapMode::Cut;
    const std::string unit = wraps || format.Encoding == PageEncoding::Utf8 ? " bytes" : " characters";
    notes += "leaftrim: " + (losses.CutLines == 1 ? "1 line was" : std::to_string(losses.CutLines) + " lines were") +
             " cut at " + std::to_string(wraps ? WrappedLineRead : MaxSettingText) + unit + ", the first at line " +
             std::to_string(losses.FirstCutLine) + (wraps ? "" : "; " + std::string(WrapKeepsThem)) + "\n";
  }
  if (losses.EndOfTextLine > 0)
    notes += "leaftrim: a Ctrl-Z ended the text in line " + std::to_string(losses.EndOfTextLine) + "; " +
             (losses.AfterEndOfText == 1 ? "the byte after it was"
                                         : "the " + std::to_string(losses.AfterEndOfText) + " bytes after it were") +
             " left out\n";
  return notes;
}
