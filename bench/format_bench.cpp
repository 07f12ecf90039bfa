// Throughput of the justification routine, of the page composer and of the
// survey of a job before its first page.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "console/headless.h"
#include "form/form_job.h"
#include "form/progress_bar.h"
#include "format/composer.h"
#include "format/job_survey.h"
#include "format/justify.h"
#include "settings/job_settings.h"

namespace {

// One header text laid out per iteration, as the composer does per page.
void BM_Justify(benchmark::State& state, char mode) {
  const std::string header = "  Quarterly report  ";
  for (auto _ : state) {
    std::string text = header;
    Justify(static_cast<uint8_t>(mode), ' ', 60, text);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_Justify, centre, 'C');
BENCHMARK_CAPTURE(BM_Justify, left, 'L');
BENCHMARK_CAPTURE(BM_Justify, pad, 'P');
BENCHMARK_CAPTURE(BM_Justify, right, 'R');
BENCHMARK_CAPTURE(BM_Justify, upper, 'U');
BENCHMARK_CAPTURE(BM_Justify, strip_leading, 'S');
BENCHMARK_CAPTURE(BM_Justify, strip_trailing, 'T');
BENCHMARK_CAPTURE(BM_Justify, null, 'N');

// A text file of `lines` lines of 0 to 59 characters, removed at exit.
struct InputFile {
  std::string Name;
  size_t Bytes = 0;
  explicit InputFile(int lines) {
    char templ[] = "/tmp/leaftrim-bench-XXXXXX";
    const int fd = mkstemp(templ);
    if (fd < 0) std::abort();
    Name = templ;
    const std::string words = "The quick brown fox jumps over the lazy dog, then sleeps in the sun";
    std::string text;
    for (int i = 1; i <= lines; ++i) {
      char number[16];
      std::snprintf(number, sizeof number, "%07d ", i);
      text += number;
      text += words.substr(0, static_cast<size_t>(i * 37 % 60));
      text += '\n';
    }
    Bytes = text.size();
    if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) std::abort();
    close(fd);
  }
  ~InputFile() { unlink(Name.c_str()); }
};

const InputFile& SharedInput() {
  static const InputFile input(200000);
  return input;
}

void BM_ComposePages(benchmark::State& state) {
  const InputFile& input = SharedInput();
  JobSettings s;
  SetDefaults(s);
  s.TopHeader = "Quarterly report";
  s.SubHeader = "Draft";
  s.LeftControl = static_cast<int16_t>(state.range(0));
  PageFormat format;
  if (state.range(1) != 0) format = {PageEncoding::Utf8, PageLineEnds::Lf};
  IoState io;
  const uint32_t total = CountInputLines(io, input.Name);
  HeadlessPlatform platform;
  Console con;
  InitConsole(con, &platform);
  for (auto _ : state) {
    TextFile in, out;
    BindFile(io, in, input.Name);
    OpenRead(in);
    BindFile(io, out, "/dev/null");
    OpenCreate(out);
    ProgressBar bar(con);
    ComposePages(s, format, in, out, total, bar);
  }
  state.SetItemsProcessed(state.iterations() * total);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(input.Bytes));
}
// The arguments are LeftControl (body lines as they are, shifted right,
// cut) and the pages' format (0 code page 437 with CR LF, 1 UTF-8 with LF).
BENCHMARK(BM_ComposePages)
    ->ArgNames({"left_control", "utf8_lf"})
    ->ArgsProduct({{0, 4, -4}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The job surveyed before its first page (its count, longest page and
// widest line), and the page count a {pages} word needs, over the same input;
// with a layout without words, one with {page} and {pages}, and in UTF-8.
void BM_SurveyJob(benchmark::State& state) {
  const InputFile& input = SharedInput();
  JobSettings s;
  SetDefaults(s);
  if (state.range(0) != 0) s.PagePrefix = "Page {page} of {pages}";
  PageFormat format;
  if (state.range(1) != 0) format = {PageEncoding::Utf8, PageLineEnds::Lf};
  IoState io;
  const uint32_t total = CountInputLines(io, input.Name);
  for (auto _ : state) {
    TextFile in;
    BindFile(io, in, input.Name);
    OpenRead(in);
    const JobSurvey survey = state.range(2) != 0 ? SurveyJob(io, s, format, in) : JobSurvey{};
    const FieldFacts facts = state.range(2) == 0 ? PrepareJobFields(io, s, format, in, input.Name) : FieldFacts{};
    benchmark::DoNotOptimize(survey.Pages + facts.LastPage);
    CloseFile(in);
  }
  state.SetItemsProcessed(state.iterations() * total);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(input.Bytes));
}
// page_words: the prefix holds {page} and {pages}; measured: the whole
// survey, else only what a job's words need before its first page.
BENCHMARK(BM_SurveyJob)
    ->ArgNames({"page_words", "utf8_lf", "measured"})
    ->Args({0, 0, 1})
    ->Args({0, 1, 1})
    ->Args({1, 0, 1})
    ->Args({1, 0, 0})
    ->Unit(benchmark::kMillisecond);

void BM_CountInputLines(benchmark::State& state) {
  const InputFile& input = SharedInput();
  IoState io;
  uint32_t total = 0;
  for (auto _ : state) benchmark::DoNotOptimize(total = CountInputLines(io, input.Name));
  state.SetItemsProcessed(state.iterations() * total);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(input.Bytes));
}
BENCHMARK(BM_CountInputLines)->Unit(benchmark::kMillisecond);

}  // namespace
