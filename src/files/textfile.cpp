#include "files/textfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "files/number_text.h"
#include "files/program_stop.h"

namespace {

constexpr uint8_t CR = 13, LF = 10, FormFeed = 12, EndOfText = 26;
constexpr size_t BreakWords = TextBufferSize / 64 + 1;  // one spare for NextBreak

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

// Marks every CR, LF and 26 of the n buffered bytes, once per fill. Lines are
// short and of every length, so scanning each one for its end stalls on a
// mispredicted loop exit per line; the marks turn that into a word test.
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
      const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)),
                                       _mm_cmpeq_epi8(v, eot));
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

// What a count of lines has seen so far: the line ends (a CR LF is one), and
// what the last byte was, for a CR LF split between two fills and a last
// line without a line end.
struct LineTally {
  uint64_t Ends = 0;
  bool LastCr = false;  // the last byte was a CR: an LF after it ends no line
  bool Open = false;    // bytes came after the last line end
};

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

// The first marked byte at or after from, or f.Len. Most lines end within
// the next two words, and that case needs no loop. Words past the filled
// ones may hold marks of an earlier fill; those lie beyond f.Len and are cut
// off by the min.
[[gnu::always_inline]] inline size_t NextBreak(const TextFile& f, size_t from) {
  size_t w = from / 64;
  const uint64_t near = f.Breaks[w] & (~uint64_t{0} << (from % 64));
  const uint64_t next = f.Breaks[w + 1];
  if ((near | next) != 0) {
    // Picks near, or next when near is empty, by masks: which one it is
    // changes from line to line and would be a poorly predicted branch.
    const uint64_t useNext = uint64_t{0} - static_cast<uint64_t>(near == 0);
    const uint64_t bits = (near & ~useNext) | (next & useNext);
    const size_t at = w * 64 + (useNext & 64) + static_cast<size_t>(std::countr_zero(bits));
    return std::min(at, f.Len);
  }
  const size_t words = (f.Len + 63) / 64;
  for (w += 2; w < words; ++w)
    if (f.Breaks[w] != 0) return std::min(w * 64 + static_cast<size_t>(std::countr_zero(f.Breaks[w])), f.Len);
  return f.Len;
}

// Open output files, so that a program stop can write out what they still
// hold. Process-wide, like the stop itself; trivially destructible, so files
// that outlive main's statics can still take themselves off the list.
TextFile* openOutputs = nullptr;

void UnregisterOpenFile(TextFile* f);

void RegisterOpenFile(TextFile* f) {
  UnregisterOpenFile(f);
  f->NextOpen = openOutputs;
  openOutputs = f;
  SetOutputWriteOut(&WriteOutOpenFiles);
}

void UnregisterOpenFile(TextFile* f) {
  for (TextFile** p = &openOutputs; *p; p = &(*p)->NextOpen)
    if (*p == f) {
      *p = f->NextOpen;
      break;
    }
  f->NextOpen = nullptr;
}

// The error, unless one is pending already; sysError is errno where the
// system gave one. Out of line, so the reads and writes that check for it
// stay small.
[[gnu::cold, gnu::noinline]] void Fail(TextFile& f, uint16_t code, int sysError = 0) {
  if (!f.Io || f.Io->Pending != 0) return;
  f.Io->Pending = code;
  f.Io->PendingSysError = sysError;
  if (!f.Name.empty())
    f.Io->PendingFile = f.Name;
  else
    f.Io->PendingFile = f.Mode == FileMode::Reading ? "standard input" : "standard output";
}

bool Pending(const TextFile& f) { return f.Io && f.Io->Pending != 0; }

// A replacement's errors wait for its commit, which removes the temporary
// before it stops the program; one written in place has none to remove.
inline void Check(TextFile& f, const SrcLoc& at) {
  if (f.Io && f.Io->Pending != 0 && f.Io->Checks && f.Replacing.Temp.empty()) IoTest(*f.Io, at);
}

std::string FolderOf(const std::string& name) {
  const size_t slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : name.substr(0, slash);
}

// The path's folder exists (for telling "file not found" from "path not found").
bool ParentExists(const std::string& name) {
  if (name.find('/') == std::string::npos) return true;
  struct stat st;
  return stat(FolderOf(name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

uint16_t OpenError(const std::string& name, int err, bool writing) {
  if (err == ENOENT && !ParentExists(name)) return IoPathNotFound;
  return IoErrorFromErrno(err, writing);
}

void ReleaseBuffer(TextFile& f) {
  delete[] f.Buf;
  delete[] f.Breaks;
  f.Buf = nullptr;
  f.Breaks = nullptr;
  f.Pos = f.Len = 0;
  f.SawEnd = false;
  f.FeedsHeld = false;
  f.LongLine.clear();
}

// A failed memory request stops the program, as every other one does.
void TakeBuffer(TextFile& f, bool reading, const SrcLoc& at) {
  f.Buf = new (std::nothrow) unsigned char[TextBufferSize];
  if (reading) f.Breaks = new (std::nothrow) uint64_t[BreakWords]();
  if (!f.Buf || (reading && !f.Breaks)) RunTimeError(IoOutOfMemory, at, {f.Name});
  f.Pos = f.Len = 0;
  f.SawEnd = false;
}

// Standard output is looked up at each write: while the screen is on the
// terminal it is a spool.
int OutputFd(const TextFile& f) { return f.OwnsFd ? f.Fd : StandardOutputFd(); }

OutputWaiter outputWaiter = nullptr;

// Gives the descriptor made non-blocking its flags back.
void StopWaitingOn(TextFile& f) {
  if (f.WaitFd < 0) return;
  ::fcntl(f.WaitFd, F_SETFL, f.WaitFdFlags);
  f.WaitFd = -1;
}

// With a waiter, fd is written without blocking: a full pipe is waited on
// together with the terminal rather than inside write. Two system calls per
// file, none per buffer.
void WaitOnOutput(TextFile& f, int fd) {
  if (!outputWaiter || f.WaitFd == fd) return;
  StopWaitingOn(f);
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0) return;
  if (!(flags & O_NONBLOCK)) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  f.WaitFd = fd;
  f.WaitFdFlags = flags;
}

// Writes out what the buffer holds; a failure sets the error and drops it.
void FlushWrite(TextFile& f) {
  if (f.InMemory) {
    if (f.Memory) f.Memory->append(reinterpret_cast<const char*>(f.Buf), f.Pos);
    f.Pos = 0;
    return;
  }
  size_t done = 0;
  const int fd = OutputFd(f);
  WaitOnOutput(f, fd);
  while (done < f.Pos) {
    const ssize_t n = ::write(fd, f.Buf + done, f.Pos - done);
    if (n < 0 && (errno == EAGAIN || errno == EINTR) && outputWaiter) {
      // What is written goes from the buffer first: a stop while waiting
      // writes out what the file holds.
      std::memmove(f.Buf, f.Buf + done, f.Pos - done);
      f.Pos -= done;
      done = 0;
      outputWaiter(fd);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int err = n < 0 ? errno : 0;
      Fail(f, n < 0 ? IoErrorFromErrno(err, true) : uint16_t{IoDiskFull}, err);
      break;
    }
    done += static_cast<size_t>(n);
  }
  f.Pos = 0;
}

// Writes out what an output file still holds; errors are ignored there,
// since the program is ending (or the file is dropped).
void WriteOutHeldText(TextFile& f) {
  if (f.Mode != FileMode::Writing || f.Pos == 0) return;
  IoState scratch;
  IoState* io = f.Io;
  f.Io = &scratch;
  FlushWrite(f);
  f.Io = io;
}

// Lets go of the descriptor and buffer, and drops a replacement that was not
// committed; gives close's errno, or 0.
int Release(TextFile& f) {
  int err = 0;
  if (f.Mode == FileMode::Writing) UnregisterOpenFile(&f);
  if (f.OwnsFd)
    f.WaitFd = -1;  // closed below: its flags go with it
  else
    StopWaitingOn(f);
  if (f.OwnsFd && f.Fd >= 0 && ::close(f.Fd) != 0 && errno != EINTR) err = errno;
  f.Fd = -1;
  f.OwnsFd = false;
  f.InMemory = false;
  f.Memory = nullptr;
  f.Mode = FileMode::Closed;
  ReleaseBuffer(f);
  if (!f.Replacing.Target.empty()) {
    if (!f.Replacing.Temp.empty()) ::unlink(f.Replacing.Temp.c_str());
    f.Replacing = Replacement{};
  }
  return err;
}

// Closes a file that is bound or opened again; what it holds is written out
// first, and a failure there becomes the pending error.
void Shut(TextFile& f) {
  if (f.Mode == FileMode::Writing && f.Pos > 0) FlushWrite(f);
  if (f.Mode != FileMode::Closed) Release(f);
}

// Reading needs the file open for reading and no error pending.
bool CanRead(TextFile& f) {
  if (Pending(f)) return false;
  if (f.Mode == FileMode::Reading) return true;
  Fail(f, f.Mode == FileMode::Closed ? IoNotOpen : IoNotOpenForInput);
  return false;
}

bool CanWrite(TextFile& f) {
  if (Pending(f)) return false;
  if (f.Mode == FileMode::Writing) return true;
  Fail(f, f.Mode == FileMode::Closed ? IoNotOpen : IoNotOpenForOutput);
  return false;
}

// Reads more of the file into the buffer after the f.Len bytes it holds and
// marks the buffer's line ends, unless the caller only counts them; false at
// the physical end or on a read error (which is then pending).
bool ReadMore(TextFile& f, bool mark = true) {
  if (f.SawEnd) return false;
  for (;;) {
    const ssize_t n = ::read(f.Fd, f.Buf + f.Len, TextBufferSize - f.Len);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int err = n < 0 ? errno : 0;
      if (n < 0) Fail(f, err == EISDIR ? IoAccessDenied : IoDiskRead, err);
      f.SawEnd = true;
      return false;
    }
    f.Len += static_cast<size_t>(n);
    if (mark) f.FeedsHeld = MarkBreaks(f.Buf, f.Len, f.Breaks);
    return true;
  }
}

// Makes at least one unread byte available; false at the physical end or on
// a read error (which is then pending).
bool Refill(TextFile& f, bool mark = true) {
  if (f.SawEnd) return false;
  f.Pos = f.Len = 0;
  return ReadMore(f, mark);
}

inline bool Fill(TextFile& f) { return f.Pos < f.Len || Refill(f); }

// Moves the unread bytes to the buffer's front, to read more after them;
// their marks move with them.
void Compact(TextFile& f) {
  if (f.Pos == 0) return;
  std::memmove(f.Buf, f.Buf + f.Pos, f.Len - f.Pos);
  f.Len -= f.Pos;
  f.Pos = 0;
  f.FeedsHeld = MarkBreaks(f.Buf, f.Len, f.Breaks);
}

// The next byte, or -1 at the physical end.
inline int Peek(TextFile& f) { return Fill(f) ? f.Buf[f.Pos] : -1; }

// Passes the rest of the line and its line end (CR, CR LF or LF); stops
// before a 26.
void PassLine(TextFile& f) {
  while (Fill(f)) {
    const size_t stop = NextBreak(f, f.Pos);
    if (stop == f.Len) {
      f.Pos = f.Len;
      continue;
    }
    const unsigned char c = f.Buf[stop];
    if (c == EndOfText) {
      f.Pos = stop;
      break;
    }
    f.Pos = stop + 1;
    if (c == CR && Peek(f) == LF) ++f.Pos;
    break;
  }
}

// Copies n bytes. Most lines are short, and for them a call of the library's
// copy costs about as much as the copy: up to 64 bytes are moved in at most
// four blocks of 16 that may overlap.
[[gnu::always_inline]] inline void CopyShort(unsigned char* to, const char* from, size_t n) {
  const auto block = [&](size_t at, size_t size) { std::memcpy(to + at, from + at, size); };
  if (n >= 16 && n <= 64) {
    block(0, 16);
    block(n - 16, 16);
    if (n > 32) {
      block(16, 16);
      block(n - 32, 16);
    }
  } else if (n >= 4 && n < 16) {
    if (n >= 8) {
      block(0, 8);
      block(n - 8, 8);
    } else {
      block(0, 4);
      block(n - 4, 4);
    }
  } else if (n > 0) {
    std::memcpy(to, from, n);
  }
}

void PutSlow(TextFile& f, const char* p, size_t n) {
  while (n > 0) {
    if (f.Pos == TextBufferSize) {
      FlushWrite(f);
      if (Pending(f)) return;
    }
    const size_t take = std::min(n, TextBufferSize - f.Pos);
    std::memcpy(f.Buf + f.Pos, p, take);
    f.Pos += take;
    p += take;
    n -= take;
  }
}

inline void Put(TextFile& f, const char* p, size_t n) {
  // An empty text may come without characters at all (a null pointer), which
  // memcpy must not be given even for no bytes.
  if (n == 0) return;
  if (n <= TextBufferSize - f.Pos) {
    std::memcpy(f.Buf + f.Pos, p, n);
    f.Pos += n;
  } else {
    PutSlow(f, p, n);
  }
}

void PutPadded(TextFile& f, std::string_view text, int width) {
  if (width <= static_cast<int>(text.size())) {
    Put(f, text.data(), text.size());
    return;
  }
  static constexpr char spaces[] = "                                                                ";
  constexpr int chunk = sizeof spaces - 1;
  for (int pad = width - static_cast<int>(text.size()); pad > 0 && !Pending(f); pad -= chunk)
    Put(f, spaces, static_cast<size_t>(std::min(pad, chunk)));
  if (!Pending(f)) Put(f, text.data(), text.size());
}

}  // namespace

TextFile::~TextFile() {
  WriteOutHeldText(*this);
  Release(*this);
}

uint16_t IoErrorFromErrno(int err, bool writing) {
  switch (err) {
    case ENOENT:
      return IoFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return IoPathNotFound;
    case EMFILE:
    case ENFILE:
      return IoTooManyFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY:
    case EEXIST:
      return IoAccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return IoDiskFull;
    default:
      return writing ? IoDiskFull : IoDiskRead;
  }
}

void IoTest(IoState& io, SrcLoc at) {
  if (io.Checks && io.Pending != 0) {
    const IoFault fault = TakeIoFault(io);
    RunTimeError(fault.Code, at, {fault.File, fault.SysError});
  }
}

uint16_t LastIoError(IoState& io) { return TakeIoFault(io).Code; }

IoFault TakeIoFault(IoState& io) {
  IoFault fault{io.Pending, std::move(io.PendingFile), io.PendingSysError};
  io.Pending = 0;
  io.PendingFile.clear();
  io.PendingSysError = 0;
  return fault;
}

void BindFile(IoState& io, TextFile& f, std::string_view name) {
  Shut(f);
  f.Io = &io;
  f.Name.assign(name.substr(0, std::min(name.size(), MaxNameLength)));
}

void OpenRead(TextFile& f, SrcLoc at) {
  if (!Pending(f)) Shut(f);
  if (!Pending(f)) {
    int fd = STDIN_FILENO;
    const bool owns = !f.Name.empty();
    if (owns) fd = ::open(f.Name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    struct stat st;
    if (!owns && StandardStreamWasClosed(STDIN_FILENO)) {
      Fail(f, IoNotOpenForInput);
      f.Io->PendingFile = "standard input";  // Fail goes by a mode not yet set
    } else if (fd < 0) {
      const int err = errno;
      Fail(f, OpenError(f.Name, err, false), err);
    } else if (owns && fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
      ::close(fd);
      Fail(f, IoAccessDenied, EISDIR);
    } else {
      f.Fd = fd;
      f.OwnsFd = owns;
      f.Mode = FileMode::Reading;
      TakeBuffer(f, true, at);
    }
  }
  Check(f, at);
}

namespace {

// The old text of an appended file ends at its first 26 within the last 128
// bytes; the new text goes in from there. Gives false with the error pending.
bool CutAtEndOfText(TextFile& f, int fd) {
  const off_t size = ::lseek(fd, 0, SEEK_END);
  if (size < 0) {
    const int err = errno;
    Fail(f, IoErrorFromErrno(err, false), err);
    return false;
  }
  if (size == 0) return true;
  unsigned char tail[128];
  const off_t from = size > 128 ? size - 128 : 0;
  const ssize_t n = ::pread(fd, tail, static_cast<size_t>(size - from), from);
  if (n < 0) {
    const int err = errno;
    Fail(f, IoErrorFromErrno(err, false), err);
    return false;
  }
  const unsigned char* eot = static_cast<const unsigned char*>(std::memchr(tail, EndOfText, static_cast<size_t>(n)));
  if (!eot) return true;
  if (::ftruncate(fd, from + (eot - tail)) != 0 || ::lseek(fd, 0, SEEK_END) < 0) {
    const int err = errno;
    Fail(f, IoErrorFromErrno(err, true), err);
    return false;
  }
  return true;
}

enum class WriteOpen : uint8_t { Create, New, Append };

void OpenForWriting(TextFile& f, WriteOpen how, const SrcLoc& at) {
  Shut(f);
  if (Pending(f)) return;
  int fd = -1;
  const bool owns = !f.Name.empty();
  if (!owns && StandardStreamWasClosed(STDOUT_FILENO)) {
    Fail(f, IoNotOpenForOutput);
    return;
  }
  if (owns) {
    // Appending reads the old tail, so it needs reading as well.
    constexpr int common = O_CLOEXEC | O_NOCTTY;
    const int flags = how == WriteOpen::Append ? O_RDWR | common
                      : how == WriteOpen::New  ? O_WRONLY | O_CREAT | O_EXCL | common
                                               : O_WRONLY | O_CREAT | O_TRUNC | common;
    fd = ::open(f.Name.c_str(), flags, 0666);
    if (fd < 0) {
      const int err = errno;
      Fail(f, OpenError(f.Name, err, true), err);
      return;
    }
    if (how == WriteOpen::Append && !CutAtEndOfText(f, fd)) {
      ::close(fd);
      return;
    }
  }
  f.Fd = fd;
  f.OwnsFd = owns;
  f.Mode = FileMode::Writing;
  TakeBuffer(f, false, at);
  RegisterOpenFile(&f);
}

}  // namespace

void OpenCreate(TextFile& f, SrcLoc at) {
  if (!Pending(f)) OpenForWriting(f, WriteOpen::Create, at);
  Check(f, at);
}

void OpenNew(TextFile& f, SrcLoc at) {
  if (!Pending(f)) OpenForWriting(f, WriteOpen::New, at);
  Check(f, at);
}

void OpenAppend(TextFile& f, SrcLoc at) {
  if (!Pending(f)) OpenForWriting(f, WriteOpen::Append, at);
  Check(f, at);
}

void OpenInMemory(IoState& io, TextFile& f, std::string* into, SrcLoc at) {
  BindFile(io, f, "");
  if (!Pending(f)) {
    f.Mode = FileMode::Writing;
    f.InMemory = true;
    f.Memory = into;
    TakeBuffer(f, false, at);
  }
  Check(f, at);
}

void CloseFile(TextFile& f, SrcLoc at) {
  if (f.Mode == FileMode::Closed) {
    Fail(f, IoNotOpen);
  } else {
    if (f.Mode == FileMode::Writing && f.Pos > 0) FlushWrite(f);
    const int err = Release(f);
    if (err != 0) Fail(f, IoErrorFromErrno(err, true), err);
  }
  Check(f, at);
}

void ReadText(TextFile& f, size_t max, std::string& into, SrcLoc at) {
  into.clear();
  if (CanRead(f)) {
    while (into.size() < max && Fill(f)) {
      const size_t room = max - into.size();
      size_t stop = NextBreak(f, f.Pos);
      if (stop - f.Pos > room) stop = f.Pos + room;
      into.append(reinterpret_cast<const char*>(f.Buf + f.Pos), stop - f.Pos);
      f.Pos = stop;
      if (stop < f.Len) break;  // at a line end, 26 or max
    }
  }
  Check(f, at);
}

std::string ReadText(TextFile& f, size_t max, SrcLoc at) {
  std::string out;
  ReadText(f, max, out, at);
  return out;
}

void SkipLine(TextFile& f, SrcLoc at) {
  if (CanRead(f)) PassLine(f);
  Check(f, at);
}

namespace {

// A line that goes on past what the buffer can hold: its first max
// characters (the line up to stop, the buffer's end or its last byte, a CR)
// are kept aside while the rest is passed.
[[gnu::noinline]] void TakeLongLine(TextFile& f, size_t max, size_t stop, TextLine& line) {
  f.LongLine.assign(reinterpret_cast<const char*>(f.Buf + f.Pos), std::min(stop - f.Pos, max));
  f.Pos = stop;
  PassLine(f);
  line.Text = f.LongLine;
  line.FormFeed = f.LongLine.find(static_cast<char>(FormFeed)) != std::string::npos;
}

// The line at f.Pos, which Fill has made available, as TakeLine gives it.
// A line that the buffer holds only in part is moved to the front and read
// on; so is one that ends at a CR in the buffer's last byte, for the LF that
// may follow it.
[[gnu::noinline]] bool TakeLineAtEdge(TextFile& f, size_t max, TextLine& line) {
  for (;;) {
    const size_t stop = NextBreak(f, f.Pos);
    const bool crAtEdge = stop + 1 == f.Len && f.Buf[stop] == CR;
    if ((stop < f.Len && !crAtEdge) || f.SawEnd) {
      const unsigned char c = stop < f.Len ? f.Buf[stop] : 0;
      if (c == EndOfText && stop == f.Pos) return false;
      const size_t n = std::min(stop - f.Pos, max);
      const unsigned char* text = f.Buf + f.Pos;
      line.Text = std::string_view(reinterpret_cast<const char*>(text), n);
      line.FormFeed = f.FeedsHeld && std::memchr(text, FormFeed, n) != nullptr;
      if (stop == f.Len || c == EndOfText)
        f.Pos = stop;
      else
        f.Pos = stop + 1 + (c == CR && stop + 1 < f.Len && f.Buf[stop + 1] == LF);
      return true;
    }
    if (f.Len - f.Pos > max) {
      TakeLongLine(f, max, stop, line);
      return true;
    }
    Compact(f);
    ReadMore(f);  // at the end (or on an error) SawEnd: the line is what is held
  }
}

// Most lines end, with the byte after their end, inside the buffer.
inline bool TakeLine(TextFile& f, size_t max, TextLine& line) {
  const size_t stop = NextBreak(f, f.Pos);
  if (stop + 1 >= f.Len) return TakeLineAtEdge(f, max, line);
  const unsigned char c = f.Buf[stop];
  const unsigned char* text = f.Buf + f.Pos;
  const size_t n = std::min(stop - f.Pos, max);
  if (c == EndOfText) {
    if (stop == f.Pos) return false;
    f.Pos = stop;
  } else {
    f.Pos = stop + 1 + (c == CR && f.Buf[stop + 1] == LF);
  }
  line.Text = std::string_view(reinterpret_cast<const char*>(text), n);
  line.FormFeed = f.FeedsHeld && std::memchr(text, FormFeed, n) != nullptr;
  return true;
}

}  // namespace

bool ReadLine(TextFile& f, size_t max, TextLine& line, SrcLoc at) {
  // A line longer than the buffer must leave it room to read on.
  max = std::min(max, TextBufferSize - 1);
  const bool got = CanRead(f) && Fill(f) && TakeLine(f, max, line);
  Check(f, at);
  return got;
}

uint64_t SkipToEnd(TextFile& f, SrcLoc at) {
  LineTally tally;
  if (CanRead(f)) {
    // Only counted: the fills need no marks, except the one left at a 26,
    // which later reads look at.
    for (bool more = f.Pos < f.Len; more || Refill(f, false); more = false) {
      f.Pos += Tally(f.Buf + f.Pos, f.Len - f.Pos, tally);
      if (f.Pos < f.Len) {
        f.FeedsHeld = MarkBreaks(f.Buf, f.Len, f.Breaks);
        break;
      }
    }
  }
  Check(f, at);
  return tally.Ends + tally.Open;
}

void PeekText(TextFile& f, size_t max, std::string& into, SrcLoc at) {
  into.clear();
  if (CanRead(f)) {
    max = std::min(max, TextBufferSize);
    for (;;) {
      const size_t stop = f.Pos < f.Len ? NextBreak(f, f.Pos) : f.Len;
      if (stop < f.Len || f.Len - f.Pos >= max) {
        into.assign(reinterpret_cast<const char*>(f.Buf + f.Pos), std::min(stop - f.Pos, max));
        break;
      }
      // The line goes on past what the buffer holds: the unread part moves to
      // the front, and more is read after it.
      Compact(f);
      if (!ReadMore(f)) {
        into.assign(reinterpret_cast<const char*>(f.Buf), f.Len);
        break;
      }
    }
  }
  Check(f, at);
}

int32_t ReadNumber(TextFile& f, SrcLoc at) {
  int32_t value = 0;
  if (CanRead(f)) {
    int c;
    while ((c = Peek(f)) >= 0 && c <= ' ' && c != EndOfText) ++f.Pos;
    if (c > ' ') {
      std::string run;
      while ((c = Peek(f)) > ' ') {
        if (run.size() < 32) run.push_back(static_cast<char>(c));
        ++f.Pos;
      }
      if (!ReadNumberText(run, FileNumbers, value)) {
        value = 0;
        Fail(f, IoBadNumber);
      }
    }
  }
  Check(f, at);
  return value;
}

uint8_t ReadChar(TextFile& f, SrcLoc at) {
  uint8_t ch = EndOfText;
  if (CanRead(f)) {
    const int c = Peek(f);
    if (c >= 0 && c != EndOfText) {
      ch = static_cast<uint8_t>(c);
      ++f.Pos;
    }
  }
  Check(f, at);
  return ch;
}

bool AtEnd(TextFile& f, SrcLoc at) {
  bool end = false;
  if (CanRead(f)) {
    const int c = Peek(f);
    end = c < 0 || c == EndOfText;
  }
  Check(f, at);
  return end;
}

uint64_t ReadOffset(TextFile& f, SrcLoc at) {
  uint64_t offset = 0;
  if (CanRead(f)) {
    // The descriptor stands where the buffered bytes end.
    const off_t end = ::lseek(f.Fd, 0, SEEK_CUR);
    if (end < 0) {
      const int err = errno;
      Fail(f, IoDiskRead, err);
    } else {
      offset = static_cast<uint64_t>(end) - (f.Len - f.Pos);
    }
  }
  Check(f, at);
  return offset;
}

void SeekRead(TextFile& f, uint64_t offset, SrcLoc at) {
  if (CanRead(f)) {
    // A place among the buffered bytes is reached without reading again.
    const off_t end = ::lseek(f.Fd, 0, SEEK_CUR);
    const uint64_t bufferEnd = end < 0 ? 0 : static_cast<uint64_t>(end);
    if (end >= 0 && offset <= bufferEnd && offset + f.Len >= bufferEnd) {
      f.Pos = static_cast<size_t>(offset + f.Len - bufferEnd);
    } else if (::lseek(f.Fd, static_cast<off_t>(offset), SEEK_SET) < 0) {
      const int err = errno;
      Fail(f, IoDiskRead, err);
    } else {
      f.Pos = f.Len = 0;
      f.SawEnd = false;
    }
  }
  Check(f, at);
}

void PutText(TextFile& f, std::string_view text, int width, SrcLoc at) {
  if (CanWrite(f)) PutPadded(f, text, width);
  Check(f, at);
}

void PutChar(TextFile& f, uint8_t ch, int width, SrcLoc at) {
  const char c = static_cast<char>(ch);
  if (CanWrite(f)) PutPadded(f, std::string_view(&c, 1), width);
  Check(f, at);
}

void PutNumber(TextFile& f, int32_t value, int width, SrcLoc at) {
  if (CanWrite(f)) {
    char digits[16];
    const int n = std::snprintf(digits, sizeof digits, "%d", value);
    PutPadded(f, std::string_view(digits, static_cast<size_t>(n)), width);
  }
  Check(f, at);
}

void EndLine(TextFile& f, SrcLoc at) {
  if (CanWrite(f)) Put(f, LineEnd.data(), LineEnd.size());
  Check(f, at);
}

namespace {

// A line in one copy where it fits the buffer. The line end is a template
// argument so that its size and bytes are constants of the copy.
template <const std::string_view& End>
void PutLineEnded(TextFile& f, std::string_view text, int width, SrcLoc at) {
  if (CanWrite(f)) {
    const size_t n = text.size();
    if (width <= static_cast<int>(n) && n + End.size() <= TextBufferSize - f.Pos) {
      CopyShort(f.Buf + f.Pos, text.data(), n);
      std::memcpy(f.Buf + f.Pos + n, End.data(), End.size());
      f.Pos += n + End.size();
    } else {
      PutPadded(f, text, width);
      if (!Pending(f)) Put(f, End.data(), End.size());
    }
  }
  Check(f, at);
}

}  // namespace

void PutLine(TextFile& f, std::string_view text, int width, SrcLoc at) { PutLineEnded<LineEnd>(f, text, width, at); }

void PutLineLf(TextFile& f, std::string_view text, int width, SrcLoc at) { PutLineEnded<LineEndLf>(f, text, width, at); }

void SyncFile(TextFile& f, SrcLoc at) {
  if (CanWrite(f)) {
    if (f.Pos > 0) FlushWrite(f);
    // A device or pipe has nothing to sync (EINVAL); that is no failure.
    if (!Pending(f) && f.OwnsFd && ::fsync(f.Fd) != 0 && errno != EINVAL) {
      const int err = errno;
      Fail(f, IoErrorFromErrno(err, true), err);
    }
  }
  Check(f, at);
}

namespace {

// The file a name leads to: its symbolic links followed as far as they lead
// (one that leads nowhere gives the name it leads to). A circle of links is
// left for the open to report.
std::string FollowLinks(std::string path) {
  for (int hop = 0; hop < 40; ++hop) {
    char to[4096];
    const ssize_t n = ::readlink(path.c_str(), to, sizeof to);
    if (n <= 0 || static_cast<size_t>(n) == sizeof to) return path;
    const std::string link(to, static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    path = link[0] == '/' || slash == std::string::npos ? link : path.substr(0, slash + 1) + link;
  }
  return path;
}

// A temporary beside target, with the old file's owner, group and
// permissions (a first file's: what creating it gives); -1, and temp
// cleared, where it cannot be made so.
int MakeTemporary(std::string& temp, const std::string& target, const struct stat* old) {
  temp = target + ".XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  bool made = fd >= 0;
  if (made && old) {
    made = ::fchown(fd, old->st_uid, old->st_gid) == 0 && ::fchmod(fd, old->st_mode & 07777) == 0;
  } else if (made) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    made = ::fchmod(fd, 0666 & ~mask) == 0;
  }
  if (made) return fd;
  if (fd >= 0) {
    ::close(fd);
    ::unlink(temp.c_str());
  }
  temp.clear();
  return -1;
}

}  // namespace

void OpenReplacement(IoState& io, TextFile& f, std::string_view name, SrcLoc at) {
  BindFile(io, f, name);
  Replacement r;
  r.Target = FollowLinks(f.Name);
  struct stat old;
  const bool hadOld = ::stat(r.Target.c_str(), &old) == 0;
  int fd = -1;
  if (hadOld) {
    // The rename would replace a file that may not be written all the same.
    fd = ::open(r.Target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
      const int err = errno;
      RunTimeError(OpenError(f.Name, err, true), at, {f.Name, err});
    }
  }
  // A new file takes the old one's place only for a regular file of one name.
  const bool renameKeepsIt = !hadOld || (S_ISREG(old.st_mode) && old.st_nlink == 1);
  const int temp = renameKeepsIt ? MakeTemporary(r.Temp, r.Target, hadOld ? &old : nullptr) : -1;
  if (temp >= 0) {
    if (fd >= 0) ::close(fd);
    fd = temp;
  } else if (fd >= 0) {
    if (S_ISREG(old.st_mode) && ::ftruncate(fd, 0) != 0) {
      const int err = errno;
      ::close(fd);
      RunTimeError(IoErrorFromErrno(err, true), at, {f.Name, err});
    }
  } else {
    fd = ::open(r.Target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
      const int err = errno;
      RunTimeError(OpenError(f.Name, err, true), at, {f.Name, err});
    }
  }
  f.Fd = fd;
  f.OwnsFd = true;
  f.Mode = FileMode::Writing;
  f.Replacing = std::move(r);
  TakeBuffer(f, false, at);
  RegisterOpenFile(&f);
}

void CommitReplacement(TextFile& f, SrcLoc at) {
  if (f.Replacing.Target.empty()) {
    Fail(f, IoNotOpen);
    Check(f, at);
    return;
  }
  // From here on the file is an ordinary output, closed below; the temporary
  // is this call's to remove.
  const Replacement r = std::move(f.Replacing);
  f.Replacing = Replacement{};
  if (r.Temp.empty()) {
    SyncFile(f, at);
    CloseFile(f, at);
    return;
  }
  IoFault error;
  {
    IoChecksOff quiet(*f.Io);
    SyncFile(f, at);
    CloseFile(f, at);
    error = TakeIoFault(*f.Io);
  }
  if (error.Code == 0 && ::rename(r.Temp.c_str(), r.Target.c_str()) != 0)
    error = IoFault{IoErrorFromErrno(errno, true), f.Name, errno};
  if (error.Code != 0) {
    ::unlink(r.Temp.c_str());
    RunTimeError(error.Code, at, {error.File, error.SysError});
  }
  // Makes the rename itself last; some file systems cannot sync a folder,
  // and the file is whole either way.
  const int dir = ::open(FolderOf(r.Target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

namespace {

// The descriptor an open file reads or writes.
int FdOf(const TextFile& f) { return f.OwnsFd ? f.Fd : f.Mode == FileMode::Reading ? STDIN_FILENO : StandardOutputFd(); }

std::string CutName(std::string_view name) { return std::string(name.substr(0, std::min(name.size(), MaxNameLength))); }

}  // namespace

bool OnRegularFile(const TextFile& f) {
  struct stat st;
  return f.Mode != FileMode::Closed && ::fstat(FdOf(f), &st) == 0 && S_ISREG(st.st_mode);
}

bool NameInUse(std::string_view name) {
  struct stat st;
  return !name.empty() && ::lstat(CutName(name).c_str(), &st) == 0;
}

bool SameFile(const TextFile& f, std::string_view name) {
  if (f.Mode == FileMode::Closed) return false;
  struct stat open, named;
  if (::fstat(FdOf(f), &open) != 0 || !S_ISREG(open.st_mode)) return false;
  if (name.empty()) {
    if (::fstat(StandardOutputFd(), &named) != 0) return false;
  } else if (::stat(CutName(name).c_str(), &named) != 0) {
    return false;
  }
  return open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

uint16_t TryOpen(std::string_view name) {
  if (name.empty()) return 0;
  const std::string path = CutName(name);
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return OpenError(path, errno, false);
  ::close(fd);
  return 0;
}

void WriteOutOpenFiles() {
  for (TextFile* f = openOutputs; f; f = f->NextOpen) {
    WriteOutHeldText(*f);
    StopWaitingOn(*f);  // the process ends without closing it
  }
}

void SetOutputWaiter(OutputWaiter waiter) { outputWaiter = waiter; }

ScanWidth WidestScan() { return widestScan; }

void UseScan(ScanWidth width) { scanWidth = std::min(width, widestScan); }
