#include "output/write_pages.h"

#include "files/textfile_kept.h"
#include "format/composer.h"
#include "format/header_fields.h"
#include "format/job_survey.h"
#include "format/text_writer.h"
#include "output/many_files.h"
#include "process/standard_streams.h"

OutputRefusal RefusalOfOutput(const OutputKind& kind, const TextFile& input, std::string_view outputName) {
  if (OutputIsInput(input, outputName)) return OutputRefusal::IsInput;
  // A document's bytes would garble the terminal, as a compressor's would.
  if (kind.OnPaper && outputName.empty() && StandardOutputIsTerminal()) return OutputRefusal::DocumentToTerminal;
  return OutputRefusal::None;
}

void OpenPagesOutput(const OutputKind& kind, IoState& io, TextFile& out, std::string_view name, OutputOpen how) {
  if (kind.Appendable) {
    BindFile(io, out, name);
    OpenJobOutput(out, how);
  } else {
    OpenReplacement(io, out, name, how == OutputOpen::CreateNew ? ReplaceMode::OnlyNew : ReplaceMode::Overwrite);
  }
}

std::string OutputShown(std::string_view name) { return name.empty() ? "standard output" : std::string(name); }

void PrepareJob(PagesJob& job, const OutputKind& kind, bool count) {
  const JobSettings& s = job.Settings;
  TextFile& in = job.Input;
  // Each file of many has its own facts, found as its pages begin.
  if (job.Inputs.size() > 1) {
    if (count) job.Lines = CountInputsLines(*in.Io, job.Inputs);
    return;
  }
  // A named file, from the open the look was made in; standard input is not
  // counted in advance, even where it could seek.
  if (count && !job.InputName.empty() && OnRegularFile(in)) job.Lines = CountOpenLines(in);
  const std::string_view words = job.InputName.empty() ? std::string_view(job.StdinName) : job.InputName;
  if (!kind.OnPaper) {
    job.Facts = PrepareJobFields(*in.Io, s, job.Format, in, words);
    return;
  }
  // A document's writer surveys the whole job for its grid, which finds
  // the last page's number too: {pages} is not counted here as well. The
  // lines are, for the numbers' width.
  if (LayoutHasFields(s)) job.Facts = FactsOfInput(in, words);
  if (job.Format.NumberStep > 0) {
    KeepForSecondRead(in);
    job.Facts.LastLine = CountLinesLeft(in);
  }
}

PagesWritten WritePages(const OutputKind& kind, PagesJob& job) { return kind.Write(job); }

namespace {

template <PageLineEnds Ends>
void WriteTextFiles(PagesJob& job, PagesWritten& written) {
  TextPageWriter<Ends> writer(job.Output);
  ComposeFiles(job, job.Format, writer, written);
  CloseFile(job.Output);
}

}  // namespace

PagesWritten WriteTextPages(PagesJob& job) {
  PagesWritten written;
  written.Composed = job.Format;
  if (job.Inputs.size() <= 1) {
    written.Losses = ComposePages(job.Settings, job.Format, job.Input, job.Output, job.Lines, job.Progress, job.Facts,
                                  &written.Pages);
  } else if (job.Format.LineEnds == PageLineEnds::CrLf) {
    WriteTextFiles<PageLineEnds::CrLf>(job, written);
  } else {
    WriteTextFiles<PageLineEnds::Lf>(job, written);
  }
  return written;
}
