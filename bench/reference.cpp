// leaftrim-reference [--no-count] INPUT OUTPUT: a yardstick for the job.
//
// A plain, tight program that does the work of a job with the default
// settings and nothing else: it maps INPUT, tests its first line (refused,
// exit 1, when it is empty or its first line holds a character outside 32
// to 126), counts its lines (unless --no-count: `leaftrim --run` counts only
// for a progress line on a terminal), lays the lines out in the default
// pages and writes them to OUTPUT (created or emptied) through a 1 MiB
// buffer. Lines end at CR, CR LF or LF, the text at the first 26; a line
// keeps its first 255 characters; the first form feed of a line (within
// those) goes and ends its page. The line ends are found with SSE2 compares,
// 16 bytes at a time, and counted with SSE2 byte sums, which every x86-64
// has (elsewhere byte loops); the library's memcpy copies.
//
// It does not: read standard input or a pipe (it maps the file), take any
// other setting, show progress, append, check that the output is not the
// input, or report errors as the program does (a failed write is exit 2; a
// count that differs from the lines laid out, exit 3, says it is broken).
// bench/compare.sh checks with cmp that its pages are the job's before it
// times the two.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr unsigned char CR = 13, LF = 10, FF = 12, EOT = 26;
constexpr size_t MaxLine = 255, BodyLength = 50, LinesPerPage = 60, HeaderLines = 6;
constexpr size_t OutSize = 1 << 20;

unsigned char out[OutSize];
size_t held = 0;
int outFd = -1;

void Flush() {
  size_t done = 0;
  while (done < held) {
    const ssize_t n = write(outFd, out + done, held - done);
    if (n <= 0) _exit(2);
    done += static_cast<size_t>(n);
  }
  held = 0;
}

inline void Put(const void* p, size_t n) {
  if (OutSize - held < n) Flush();
  std::memcpy(out + held, p, n);
  held += n;
}

// The first byte at or after p (before end) that is CR, LF, 26 or a form
// feed, or end.
inline const unsigned char* NextMark(const unsigned char* p, const unsigned char* end) {
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8(CR), lf = _mm_set1_epi8(LF), eot = _mm_set1_epi8(EOT), ff = _mm_set1_epi8(FF);
  for (; end - p >= 16; p += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)),
                                     _mm_or_si128(_mm_cmpeq_epi8(v, eot), _mm_cmpeq_epi8(v, ff)));
    const int bits = _mm_movemask_epi8(hit);
    if (bits != 0) return p + __builtin_ctz(static_cast<unsigned>(bits));
  }
#endif
  for (; p < end; ++p)
    if (*p == CR || *p == LF || *p == EOT || *p == FF) return p;
  return end;
}

// The lines of [p, end): line ends (CR LF is one) before the first 26, and
// one more for text after the last.
uint64_t CountLines(const unsigned char* p, const unsigned char* end) {
  uint64_t ends = 0;
  const unsigned char* q = p;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8(CR), lf = _mm_set1_epi8(LF), eot = _mm_set1_epi8(EOT);
  // Blocks of up to 255 x 16 bytes: per-byte counters that cannot overflow,
  // summed at the end of each block. Each compare gives -1 where it hits.
  while (end - q >= 17) {
    const size_t blocks = static_cast<size_t>(end - q - 1) / 16, n = blocks < 255 ? blocks : 255;
    __m128i acc = _mm_setzero_si128(), any26 = _mm_setzero_si128();
    for (size_t i = 0; i < n; ++i, q += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
      const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 1));
      const __m128i isCr = _mm_cmpeq_epi8(v, cr);
      const __m128i pair = _mm_and_si128(isCr, _mm_cmpeq_epi8(next, lf));
      // A CR LF is one end: the pair takes back its LF (the pair is marked
      // at the CR, its LF one byte on).
      acc = _mm_add_epi8(_mm_sub_epi8(acc, _mm_add_epi8(isCr, _mm_cmpeq_epi8(v, lf))), pair);
      any26 = _mm_or_si128(any26, _mm_cmpeq_epi8(v, eot));
    }
    if (_mm_movemask_epi8(any26) != 0) {  // the text ends in this block
      q -= 16 * n;
      break;
    }
    const __m128i sums = _mm_sad_epu8(acc, _mm_setzero_si128());
    ends += static_cast<uint64_t>(_mm_cvtsi128_si32(sums)) +
            static_cast<uint64_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
  }
  // A pair whose LF is at q was taken back above: the LF counts below.
#endif
  for (; q < end && *q != EOT; ++q) {
    if (*q == CR) {
      ++ends;
      if (q + 1 < end && q[1] == LF) ++q;
    } else if (*q == LF) {
      ++ends;
    }
  }
  if (q > p && q[-1] != CR && q[-1] != LF) ++ends;
  return ends;
}

// The page number in 60 columns: on the right of odd pages, on the left of
// even ones.
void PutNumberLine(unsigned long page) {
  char digits[24];
  const int n = std::snprintf(digits, sizeof digits, "%lu", page);
  unsigned char line[5 + 60 + 2];
  std::memset(line, ' ', sizeof line);
  std::memcpy(line + 5 + (page % 2 ? 60 - n : 0), digits, static_cast<size_t>(n));
  line[65] = CR;
  line[66] = LF;
  Put(line, sizeof line);
}

}  // namespace

int main(int argc, char** argv) {
  const bool count = !(argc == 4 && std::strcmp(argv[1], "--no-count") == 0);
  if (argc != (count ? 3 : 4)) {
    std::fprintf(stderr, "usage: leaftrim-reference [--no-count] INPUT OUTPUT\n");
    return 64;
  }
  const int inFd = open(argv[argc - 2], O_RDONLY);
  struct stat st;
  if (inFd < 0 || fstat(inFd, &st) != 0 || st.st_size == 0) return 1;
  const size_t size = static_cast<size_t>(st.st_size);
  void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, inFd, 0);
  if (map == MAP_FAILED) return 1;
  const unsigned char* p = static_cast<const unsigned char*>(map);
  const unsigned char* const end = p + size;

  // The first line: at least one, and plain text in its first 255 characters.
  if (*p == EOT) return 1;
  for (const unsigned char* q = p; q < end && q < p + MaxLine && *q != CR && *q != LF && *q != EOT; ++q)
    if (*q < 32 || *q > 126) return 1;
  const uint64_t lines = count ? CountLines(p, end) : 0;

  outFd = open(argv[argc - 1], O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (outFd < 0) return 2;

  unsigned char header[6 + 5 + 60 + 2 + 4], bottom[5 + 60 + 2 + 5 + 60 + 2];
  std::memcpy(header, "\r\n\r\n\r\n     ", 11);
  std::memset(header + 11, 0xB0, 60);
  std::memcpy(header + 71, "\r\n\r\n\r\n", 6);
  std::memset(bottom, ' ', 65);
  std::memcpy(bottom + 65, "\r\n     ", 7);
  std::memset(bottom + 72, 0xC4, 60);
  std::memcpy(bottom + 132, "\r\n", 2);
  unsigned char fills[2 * LinesPerPage];
  for (size_t i = 0; i < LinesPerPage; ++i) fills[2 * i] = CR, fills[2 * i + 1] = LF;

  unsigned long page = 1;
  size_t used = 0, body = 0;
  uint64_t done = 0;
  while (p < end && *p != EOT) {
    if (used == 0) {
      Put(header, sizeof header);
      used = HeaderLines;
    }
    // The line: up to its end or the 26; its first form feed within the
    // first 255 characters goes.
    const unsigned char* start = p;
    const unsigned char* feed = nullptr;
    const unsigned char* q = NextMark(p, end);
    while (q < end && *q == FF) {
      if (!feed && q - start < static_cast<std::ptrdiff_t>(MaxLine)) feed = q;
      q = NextMark(q + 1, end);
    }
    const size_t len = static_cast<size_t>(q - start) < MaxLine ? static_cast<size_t>(q - start) : MaxLine;
    if (OutSize - held < MaxLine + 2) Flush();
    if (feed) {
      const size_t before = static_cast<size_t>(feed - start);
      std::memcpy(out + held, start, before);
      std::memcpy(out + held + before, feed + 1, len - before - 1);
      held += len - 1;
      body = BodyLength - 1;
    } else {
      std::memcpy(out + held, start, len);
      held += len;
    }
    out[held++] = CR;
    out[held++] = LF;
    if (q < end && *q != EOT)
      p = q + 1 + (*q == CR && q + 1 < end && q[1] == LF);
    else
      p = q;
    ++done;
    ++used;
    if (++body >= BodyLength) {
      if (used + 3 < LinesPerPage) Put(fills, 2 * (LinesPerPage - used - 3));
      Put(bottom, sizeof bottom);
      PutNumberLine(page++);
      Put("\f\r\n", 3);
      used = body = 0;
    }
  }
  if (used > 0) {
    if (used + 3 < LinesPerPage) Put(fills, 2 * (LinesPerPage - used - 3));
    Put(bottom, sizeof bottom);
    PutNumberLine(page++);
    Put("\f\r\n", 3);
  }
  Flush();
  if (close(outFd) != 0) return 2;
  // The count is the job's; a wrong one says the yardstick is broken.
  if (count && lines != done) {
    std::fprintf(stderr, "leaftrim-reference: counted %llu lines, laid out %llu\n",
                 static_cast<unsigned long long>(lines), static_cast<unsigned long long>(done));
    return 3;
  }
  return 0;
}
