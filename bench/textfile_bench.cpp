// The two passes of a job over a large input, each in the calls of a line at
// a time and in those that do a line (or the whole count) in one: the count
// (AtEnd and SkipLine, or SkipToEnd) and the copy (ReadText, SkipLine,
// PutText, EndLine, or ReadLine and PutLine). For scale, a plain read/write
// copy of the same file in 128 KB blocks, as cat does.
//
// Two inputs of 1,000,000 lines ended by a bare LF, 40 MB each: "varied",
// lines of 0 to 78 characters at random (39 on average), and "even", every
// line 39 characters. The first is the harder one: line ends fall at no
// pattern the processor could predict.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "files/textfile_reader.h"
#include "files/textfile_writer.h"

namespace {

constexpr int InputLines = 1000000;

std::string TempPath(const char* what) {
  return "/tmp/leaftrim_bench_" + std::string(what) + "_" + std::to_string(getpid()) + ".txt";
}

std::string MakeInput(bool even) {
  const std::string p = TempPath(even ? "even" : "varied");
  std::FILE* out = std::fopen(p.c_str(), "wb");
  uint32_t seed = 12345;
  std::string line;
  for (int i = 0; i < InputLines; ++i) {
    seed = seed * 1103515245u + 12345u;
    const int len = even ? 39 : static_cast<int>((seed >> 16) % 79);
    line.assign(static_cast<size_t>(len), ' ');
    for (int c = 0; c < len; ++c) line[static_cast<size_t>(c)] = static_cast<char>('a' + (i + c) % 26);
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), out);
  }
  std::fclose(out);
  return p;
}

// Made once per run, removed at exit.
const std::string& InputPath(bool even) {
  static const std::string varied = MakeInput(false), evenPath = MakeInput(true);
  static const bool cleanUp = [] {
    std::atexit([] {
      std::remove(InputPath(false).c_str());
      std::remove(InputPath(true).c_str());
    });
    return true;
  }();
  (void)cleanUp;
  return even ? evenPath : varied;
}

int64_t InputBytes(bool even) {
  const int fd = open(InputPath(even).c_str(), O_RDONLY);
  const int64_t n = lseek(fd, 0, SEEK_END);
  close(fd);
  return n;
}

const char* Shape(bool even) { return even ? "even" : "varied"; }

// Times count(in), which gives the lines of in, opened afresh each round.
template <class Count>
void TimeCount(benchmark::State& state, bool even, Count count) {
  const std::string& path = InputPath(even);
  IoState io;
  TextFile in;
  uint64_t lines = 0;
  for (auto _ : state) {
    BindFile(io, in, path);
    OpenRead(in);
    lines = count(in);
    CloseFile(in);
    benchmark::DoNotOptimize(lines);
  }
  if (lines != InputLines) state.SkipWithError("wrong line count");
  state.SetLabel(Shape(even));
  state.SetBytesProcessed(state.iterations() * InputBytes(even));
}

// Times copy(in, out), which copies the input into a fresh output file.
template <class Copy>
void TimeCopy(benchmark::State& state, bool even, const std::string& label, Copy copy) {
  const std::string& path = InputPath(even);
  const std::string outPath = TempPath("output");
  IoState io;
  TextFile in, out;
  for (auto _ : state) {
    std::remove(outPath.c_str());
    BindFile(io, in, path);
    OpenRead(in);
    BindFile(io, out, outPath);
    OpenCreate(out);
    copy(in, out);
    CloseFile(in);
    CloseFile(out);
  }
  std::remove(outPath.c_str());
  state.SetLabel(label);
  state.SetBytesProcessed(state.iterations() * InputBytes(even));
}

// Arg: 0 varied lines, 1 even lines.
void BM_CountPass(benchmark::State& state) {
  TimeCount(state, state.range(0) != 0, [](TextFile& in) {
    uint64_t lines = 0;
    for (; !AtEnd(in); ++lines) SkipLine(in);
    return lines;
  });
}
BENCHMARK(BM_CountPass)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Args: lines (0 varied, 1 even); the scan (ScanWidth: 0 bytes, 1 SSE2,
// 2 SSE2 with the bit count, 3 AVX2), as far as the processor has it.
void BM_SkipToEnd(benchmark::State& state) {
  const auto width = static_cast<ScanWidth>(state.range(1));
  if (width > WidestScan()) {
    state.SkipWithError("the processor has no such scan");
    return;
  }
  UseScan(width);
  TimeCount(state, state.range(0) != 0, [](TextFile& in) { return SkipToEnd(in); });
  UseScan(WidestScan());
}
BENCHMARK(BM_SkipToEnd)->ArgsProduct({{0, 1}, {0, 1, 2, 3}})->Unit(benchmark::kMillisecond);

// Args: lines (0 varied, 1 even); 0 reads each line into one kept string,
// 1 takes a fresh string from ReadText for each line.
void BM_CopyPass(benchmark::State& state) {
  const bool even = state.range(0) != 0, fresh = state.range(1) != 0;
  std::string line;
  TimeCopy(state, even, std::string(Shape(even)) + (fresh ? ", fresh string per line" : ", kept string"),
           [&](TextFile& in, TextFile& out) {
             while (!AtEnd(in)) {
               if (fresh)
                 line = ReadText(in, 255);
               else
                 ReadText(in, 255, line);
               SkipLine(in);
               PutText(out, line);
               EndLine(out);
             }
           });
}
BENCHMARK(BM_CopyPass)->Args({0, 0})->Args({0, 1})->Args({1, 0})->Args({1, 1})->Unit(benchmark::kMillisecond);

// Arg: lines (0 varied, 1 even); each line read and written in one call.
void BM_CopyPassByLine(benchmark::State& state) {
  const bool even = state.range(0) != 0;
  TimeCopy(state, even, Shape(even), [](TextFile& in, TextFile& out) {
    TextLine line;
    while (ReadLine(in, 255, line)) PutLine(out, line.Text);
  });
}
BENCHMARK(BM_CopyPassByLine)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PlainCopy(benchmark::State& state) {
  const std::string& path = InputPath(false);
  const std::string outPath = TempPath("output");
  std::vector<char> buf(128 * 1024);
  for (auto _ : state) {
    std::remove(outPath.c_str());
    const int in = open(path.c_str(), O_RDONLY);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ssize_t n;
    while ((n = read(in, buf.data(), buf.size())) > 0)
      if (write(out, buf.data(), static_cast<size_t>(n)) != n) state.SkipWithError("write failed");
    close(in);
    close(out);
  }
  std::remove(outPath.c_str());
  state.SetBytesProcessed(state.iterations() * InputBytes(false));
}
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond);

}  // namespace
