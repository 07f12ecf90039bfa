#include "files/line_scan.h"

#include <algorithm>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace {

uint64_t IsBreak(unsigned char c) { return c == CR || c == LF || c == EndOfText; }

// The scans of the reads use the widest vectors at hand. Every x86-64 has
// SSE2; AVX2 and the bit count are the processor's to tell, at run time, so
// the program runs on any x86-64 (and builds elsewhere, with byte loops).
#if defined(__x86_64__) && defined(__GNUC__) && defined(__SSE2__)
#define LEAFTRIM_X86_CHOICE 1
#endif

ScanWidth ProcessorScan() {
#if defined(LEAFTRIM_X86_CHOICE)
  __builtin_cpu_init();  // this runs before main, perhaps before the library's own set-up
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt")) return ScanWidth::Avx2;
  if (__builtin_cpu_supports("popcnt")) return ScanWidth::Sse2Popcnt;
  return ScanWidth::Sse2;
#elif defined(__SSE2__)
  return ScanWidth::Sse2;
#else
  return ScanWidth::Bytes;
#endif
}

const ScanWidth widestScan = ProcessorScan();
ScanWidth scanWidth = widestScan;

// The chunk functions do whole 64-byte words and give how far they got; the
// byte loop does the rest. They also tell whether the bytes hold a form
// feed: a line read looks for one only in a buffer that has one.
#if defined(__SSE2__)
size_t MarkChunksSse2(const unsigned char* buf, size_t n, uint64_t* words, bool& feeds) {
  const __m128i cr = _mm_set1_epi8(CR), lf = _mm_set1_epi8(LF), eot = _mm_set1_epi8(EndOfText);
  const __m128i ff = _mm_set1_epi8(FormFeed);
  __m128i anyFeed = _mm_setzero_si128();
  size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    uint64_t bits = 0;
    for (int k = 0; k < 4; ++k) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + i + 16 * k));
      const __m128i hit =
          _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)), _mm_cmpeq_epi8(v, eot));
      anyFeed = _mm_or_si128(anyFeed, _mm_cmpeq_epi8(v, ff));
      bits |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(hit))) << (16 * k);
    }
    words[i / 64] = bits;
  }
  feeds = _mm_movemask_epi8(anyFeed) != 0;
  return i;
}
#endif

#if defined(LEAFTRIM_X86_CHOICE)
[[gnu::target("avx2")]] size_t MarkChunksAvx2(const unsigned char* buf, size_t n, uint64_t* words, bool& feeds) {
  const __m256i cr = _mm256_set1_epi8(CR), lf = _mm256_set1_epi8(LF), eot = _mm256_set1_epi8(EndOfText);
  const __m256i ff = _mm256_set1_epi8(FormFeed);
  __m256i anyFeed = _mm256_setzero_si256();
  size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    uint64_t bits = 0;
    for (int k = 0; k < 2; ++k) {
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(buf + i + 32 * k));
      const __m256i hit = _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(v, cr), _mm256_cmpeq_epi8(v, lf)),
                                          _mm256_cmpeq_epi8(v, eot));
      anyFeed = _mm256_or_si256(anyFeed, _mm256_cmpeq_epi8(v, ff));
      bits |= static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(hit))) << (32 * k);
    }
    words[i / 64] = bits;
  }
  feeds = _mm256_movemask_epi8(anyFeed) != 0;
  return i;
}
#endif

// A count goes up to the first 26. The lines are the line ends, and one more
// for bytes after the last, however long the lines are. As for the marks,
// the chunk functions do whole 64-byte words (they stop before one that
// holds a 26) and the byte loop the rest.
#if defined(__SSE2__)
// Adds the 64 bytes whose CRs and LFs cr and lf mark (bit i: byte i).
[[gnu::always_inline]] inline void TallyChunk(uint64_t cr, uint64_t lf, LineTally& t) {
  const uint64_t paired = (cr << 1) | static_cast<uint64_t>(t.LastCr);
  t.Ends += static_cast<uint64_t>(__builtin_popcountll(cr)) + static_cast<uint64_t>(__builtin_popcountll(lf & ~paired));
  t.LastCr = cr >> 63;
  t.Open = ((cr | lf) >> 63) == 0;
}

[[gnu::always_inline]] inline size_t TallyChunksSse2(const unsigned char* p, size_t n, LineTally& t) {
  const __m128i cr = _mm_set1_epi8(CR), lf = _mm_set1_epi8(LF), eot = _mm_set1_epi8(EndOfText);
  size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    uint64_t crBits = 0, lfBits = 0;
    __m128i any26 = _mm_setzero_si128();
    for (int k = 0; k < 4; ++k) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 16 * k));
      crBits |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, cr)))) << (16 * k);
      lfBits |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf)))) << (16 * k);
      any26 = _mm_or_si128(any26, _mm_cmpeq_epi8(v, eot));
    }
    if (_mm_movemask_epi8(any26) != 0) break;
    TallyChunk(crBits, lfBits, t);
  }
  return i;
}
#endif

#if defined(LEAFTRIM_X86_CHOICE)
// Without the processor's bit count each count of a word is a call.
[[gnu::target("popcnt")]] size_t TallyChunksPopcnt(const unsigned char* p, size_t n, LineTally& t) {
  return TallyChunksSse2(p, n, t);
}

[[gnu::target("avx2,popcnt")]] size_t TallyChunksAvx2(const unsigned char* p, size_t n, LineTally& t) {
  const __m256i cr = _mm256_set1_epi8(CR), lf = _mm256_set1_epi8(LF), eot = _mm256_set1_epi8(EndOfText);
  size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
    const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 32));
    if (_mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(lo, eot), _mm256_cmpeq_epi8(hi, eot))) != 0) break;
    const uint64_t crBits =
        static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(lo, cr))) |
        static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(hi, cr)))) << 32;
    const uint64_t lfBits =
        static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(lo, lf))) |
        static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(hi, lf)))) << 32;
    TallyChunk(crBits, lfBits, t);
  }
  return i;
}
#endif

}  // namespace

ScanWidth WidestScan() { return widestScan; }

void UseScan(ScanWidth width) { scanWidth = std::min(width, widestScan); }

bool MarkBreaks(const unsigned char* buf, size_t n, uint64_t* words) {
  size_t i = 0;
  bool feeds = false;
#if defined(LEAFTRIM_X86_CHOICE)
  if (scanWidth == ScanWidth::Avx2) i = MarkChunksAvx2(buf, n, words, feeds);
#endif
#if defined(__SSE2__)
  if (scanWidth != ScanWidth::Avx2 && scanWidth != ScanWidth::Bytes) i = MarkChunksSse2(buf, n, words, feeds);
#endif
  for (; i < n; i += 64) {
    uint64_t bits = 0;
    const size_t end = std::min(n, i + 64);
    for (size_t j = i; j < end; ++j) {
      bits |= IsBreak(buf[j]) << (j - i);
      feeds |= buf[j] == FormFeed;
    }
    words[i / 64] = bits;
  }
  return feeds;
}

size_t Tally(const unsigned char* p, size_t n, LineTally& t) {
  size_t i = 0;
#if defined(LEAFTRIM_X86_CHOICE)
  if (scanWidth == ScanWidth::Avx2) i = TallyChunksAvx2(p, n, t);
  if (scanWidth == ScanWidth::Sse2Popcnt) i = TallyChunksPopcnt(p, n, t);
#endif
#if defined(__SSE2__)
  if (scanWidth == ScanWidth::Sse2) i = TallyChunksSse2(p, n, t);
#endif
  for (; i < n; ++i) {
    const unsigned char c = p[i];
    if (c == EndOfText) return i;
    t.Ends += c == CR || (c == LF && !t.LastCr);
    t.LastCr = c == CR;
    t.Open = c != CR && c != LF;
  }
  return n;
}
