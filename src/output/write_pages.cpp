#include "output/write_pages.h"

#include "format/composer.h"
#include "format/job_survey.h"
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
  if (count && !job.InputName.empty() && OnRegularFile(job.Input)) job.Lines = CountLines(*job.Input.Io, job.InputName);
  job.Facts = PrepareJobFields(*job.Input.Io, job.Settings, ComposedFormat(kind, job.Format), job.Input, job.InputName);
}

PagesWritten WritePages(const OutputKind& kind, PagesJob& job) { return kind.Write(job); }

PagesWritten WriteTextPages(PagesJob& job) {
  PagesWritten written;
  written.Composed = job.Format;
  written.Losses = ComposePages(job.Settings, job.Format, job.Input, job.Output, job.Lines, job.Progress, job.Facts);
  return written;
}
