#include "output/many_files.h"

#include <algorithm>
#include <optional>

#include "files/textfile_kept.h"
#include "format/composer.h"
#include "format/header_fields.h"
#include "process/run_time_errors.h"

namespace {

// The progress of one file told as the progress of the whole job: its lines
// after those of the files before it, begun once and ended after the last.
class FilesProgress final : public ProgressSink {
 public:
  FilesProgress(ProgressSink& to, uint32_t total, size_t files) : To(to), Total(total), Left(files) {}

  uint64_t Begin(uint32_t) override {
    if (!Begun) Next = To.Begin(Total), Begun = true;
    return Here(Next);
  }
  uint64_t Tell(uint64_t done) override { return Here(Next = To.Tell(Before + done)); }
  void End(uint64_t done) override {
    Before += done;
    if (--Left == 0) To.End(Before);
  }

 private:
  // A count of the job's as one of the file's.
  uint64_t Here(uint64_t job) const { return job == ProgressNever ? ProgressNever : job > Before ? job - Before : 1; }

  ProgressSink& To;
  uint32_t Total;
  size_t Left;
  bool Begun = false;
  uint64_t Before = 0, Next = ProgressNever;
};

// Counts the pages handed on.
struct CountedPages final : PageWatch {
  PageWatch& To;
  uint64_t Pages = 0;
  explicit CountedPages(PageWatch& to) : To(to) {}
  void Line(LineKind kind, std::string_view text) override { To.Line(kind, text); }
  bool PageEnded(uint32_t page, uint16_t headerLines, uint16_t bodyLines) override {
    ++Pages;
    return To.PageEnded(page, headerLines, bodyLines);
  }
};

// A file starts on an odd page of the job: after an odd number of pages
// there is a blank one first.
bool BlankBefore(const PageFormat& format, size_t file, uint64_t pagesBefore) {
  return format.Align == FileAlign::Odd && file > 0 && pagesBefore % 2 == 1;
}

// The pages before a file and how far the job numbers go: what a file's
// words and numbers are shifted by; and its own lines, as its line numbers
// start again from 1 in the width of its last.
FieldFacts FactsOfFile(const PagesJob& job, TextFile& in, const JobInput& input, uint64_t pagesBefore,
                       std::optional<uint32_t> jobLast) {
  FieldFacts facts = LayoutHasFields(job.Settings)
                         ? FactsOfInput(in, input.Name.empty() ? std::string_view(job.StdinName) : input.Name)
                         : FieldFacts{};
  if (job.Format.NumberStep > 0) {
    KeepForSecondRead(in);
    facts.LastLine = CountLinesLeft(in);
  }
  facts.PagesBefore = static_cast<uint32_t>(std::min<uint64_t>(pagesBefore, UINT32_MAX));
  facts.JobNumbers = job.Format.Numbering == PageNumbering::Job;
  facts.JobLastPage = jobLast;
  return facts;
}

// The input of file, open at its start: the first and standard input
// stayed open since they were looked at; every other is opened now.
TextFile& OpenedInput(PagesJob& job, size_t file, TextFile& own) {
  const JobInput& input = job.Inputs[file];
  if (file == 0) return job.Input;
  if (input.Open != nullptr) return *input.Open;
  BindFile(*job.Input.Io, own, input.Name);
  OpenRead(own);
  return own;
}

}  // namespace

InputsLook LookAtInputs(IoState& io, std::span<const JobInput> inputs, PageEncoding encoding, bool strip,
                        std::optional<std::string_view> outputName, TextFile& first, TextFile& standardInput,
                        bool formLook) {
  InputsLook found;
  const auto closeAll = [&] {
    for (TextFile* f : {&first, &standardInput})
      if (f->Mode != FileMode::Closed) {
        IoChecksOff quiet(io);
        CloseFile(*f);
        TakeIoFault(io);
      }
  };
  for (size_t i = 0; i < inputs.size(); ++i) {
    TextFile probe;
    TextFile& f = i == 0 ? first : inputs[i].Name.empty() ? standardInput : probe;
    InputLook look;
    if (formLook)
      if (const FileKind kind = KindOf(inputs[i].Name); kind != FileKind::Missing && kind != FileKind::Regular) {
        look.Fault = InputFault::NotRegular;
        look.Kind = kind;
      }
    if (look.Fault == InputFault::None) look = OpenJobInput(io, f, inputs[i].Name, encoding, strip);
    const bool isOutput = look.Fault == InputFault::None && outputName && OutputIsInput(f, *outputName);
    if (&f == &probe && probe.Mode != FileMode::Closed) {
      IoChecksOff quiet(io);
      CloseFile(probe);
      TakeIoFault(io);
    }
    if (look.Fault != InputFault::None || isOutput) {
      closeAll();
      found.Refused = i;
      found.Look = look;
      found.IsOutput = isOutput;
      return found;
    }
  }
  return found;
}

uint32_t CountInputsLines(IoState& io, std::span<const JobInput> inputs) {
  uint64_t lines = 0;
  for (const JobInput& input : inputs) {
    if (input.Name.empty() || KindOf(input.Name) != FileKind::Regular) return 0;
    lines += CountLines(io, input.Name);
  }
  return static_cast<uint32_t>(std::min<uint64_t>(lines, UINT32_MAX));
}

std::string FilesTitle(std::span<const JobInput> inputs) {
  // Past this a reader's title bar shows the start alone.
  constexpr size_t Room = 120;
  std::string title;
  for (size_t i = 0; i < inputs.size(); ++i) {
    const std::string more = " and " + std::to_string(inputs.size() - i) + " more";
    const std::string next = (i == 0 ? "" : ", ") + ShownName(inputs[i]);
    const bool last = i + 1 == inputs.size();
    if (i > 0 && title.size() + next.size() + (last ? 0 : more.size()) > Room) return title + more;
    title += next;
  }
  return title;
}

JobSurvey SurveyFiles(PagesJob& job, const PageFormat& composed) {
  JobSurvey whole;
  for (size_t i = 0; i < job.Inputs.size(); ++i) {
    TextFile own;
    TextFile& in = OpenedInput(job, i, own);
    if (BlankBefore(job.Format, i, whole.Pages)) ++whole.Pages;
    const FieldFacts facts = FactsOfFile(job, in, job.Inputs[i], whole.Pages, std::nullopt);
    KeepForSecondRead(in);
    const JobSurvey file = SurveyJob(*in.Io, job.Settings, composed, in, facts);
    whole.MostLines = std::max(whole.MostLines, facts.LastLine);
    whole.Pages += file.Pages;
    whole.LastPage = file.LastPage;
    whole.LongestPage = std::max(whole.LongestPage, file.LongestPage);
    whole.WidestLine = std::max(whole.WidestLine, file.WidestLine);
    if (&in == &own) CloseFile(own);
  }
  return whole;
}

void ComposeFiles(PagesJob& job, const PageFormat& composed, PageWatch& watch, PagesWritten& written,
                  const JobSurvey* survey, const FileStart& onFile) {
  FilesProgress progress(job.Progress, job.Lines, job.Inputs.size());
  CountedPages counted(watch);
  // {jobpages} is known before the first page only from a look at them all.
  std::optional<uint32_t> jobLast;
  if (LayoutHasPageCount(job.Settings)) {
    const uint64_t pages = survey != nullptr ? survey->Pages : SurveyFiles(job, composed).Pages;
    jobLast = static_cast<uint32_t>(std::min<uint64_t>(job.Settings.PageStart + pages - 1, UINT32_MAX));
  }
  JobLosses& losses = written.Losses;
  for (size_t i = 0; i < job.Inputs.size(); ++i) {
    TextFile own;
    TextFile& in = OpenedInput(job, i, own);
    if (BlankBefore(job.Format, i, counted.Pages)) {
      counted.Line(LineKind::Feed, "\f");
      counted.PageEnded(static_cast<uint32_t>(job.Settings.PageStart + counted.Pages), 0, 0);
    }
    FieldFacts facts = FactsOfFile(job, in, job.Inputs[i], counted.Pages, jobLast);
    if (LayoutHasPageCount(job.Settings)) {
      KeepForSecondRead(in);
      facts.LastPage = SurveyJob(*in.Io, job.Settings, composed, in, facts).LastPage;
    }
    if (onFile) onFile(i, counted.Pages, facts);
    const JobLosses file = ComposeWatchedPages(job.Settings, composed, in, 0, progress, counted, facts);
    if (file.CutLines > 0 && losses.CutLines == 0) {
      losses.FirstCutLine = file.FirstCutLine;
      written.CutIn = ShownName(job.Inputs[i]);
    }
    losses.CutLines += file.CutLines;
    if (file.EndOfTextLine > 0 && losses.EndOfTextLine == 0) {
      losses.EndOfTextLine = file.EndOfTextLine;
      losses.AfterEndOfText = file.AfterEndOfText;
      written.TextEndIn = ShownName(job.Inputs[i]);
    }
  }
  written.Pages = counted.Pages;
}
