/*
 * Buffered text files whose first error stays pending. One buffer serves both directions: when
 * reading, the bytes from Pos to Len are still unread; when writing, those below Pos wait for
 * FlushWrite. Reading and writing calls test the mode and the pending error, work through Fill or
 * Put, and end in Check, which raises the error at the caller's place if checks are on. With
 * checks off, later reads and writes do nothing until LastIoError takes the code. Byte 26 ends the
 * text for readers.
 */
#include "console/textfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "console/runtime.h"

namespace {

constexpr size_t MaxNameLength = 79;
constexpr uint8_t CR = 13, LF = 10, EndOfText = 26;

// The first CR, LF or 26 in [p, end), or end. This is the hot loop of
// counting and composing, so it looks at 16 bytes at a time where it can.
const unsigned char* FindBreak(const unsigned char* p, const unsigned char* end) {
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8(CR), lf = _mm_set1_epi8(LF), eot = _mm_set1_epi8(EndOfText);
  // Loads whole blocks only, so nothing past end is read; the plain loop below takes what is left.
  while (end - p >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)),
                                     _mm_cmpeq_epi8(v, eot));
    const int mask = _mm_movemask_epi8(hit);
    // Bit k of the mask stands for byte k, so the lowest set bit is the first hit: a mask of 0x28
    // gives p + 3.
    if (mask) return p + __builtin_ctz(static_cast<unsigned>(mask));
    p += 16;
  }
#endif
  while (p < end && *p != CR && *p != LF && *p != EndOfText) ++p;
  return p;
}

// A code already pending is not replaced, so the program hears of the cause and not of what
// followed from it. Without an IoState the error is dropped.
void Fail(TextFile& f, uint16_t code) {
  if (f.Io && f.Io->Pending == 0) f.Io->Pending = code;
}

bool Pending(const TextFile& f) { return f.Io && f.Io->Pending != 0; }

void Check(TextFile& f, const SrcLoc& at) {
  if (f.Io) IoTest(*f.Io, at);
}

// The path's folder exists (for telling "file not found" from "path not found").
bool ParentExists(const std::string& name) {
  const size_t slash = name.rfind('/');
  if (slash == std::string::npos) return true;
  const std::string dir = slash == 0 ? "/" : name.substr(0, slash);
  struct stat st;
  return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// ENOENT covers both a missing file and a missing folder. The caller's errno comes in as a value
// because the stat in ParentExists may overwrite it.
uint16_t OpenError(const std::string& name, int err, bool writing) {
  if (err == ENOENT && !ParentExists(name)) return IoPathNotFound;
  return IoErrorFromErrno(err, writing);
}

void EnsureBuffer(TextFile& f) {
  if (!f.Buf) f.Buf = new unsigned char[TextBufferSize];
  f.Pos = f.Len = 0;
  // Without this a reopened file would still look finished to Fill.
  f.SawEnd = false;
}

void ReleaseBuffer(TextFile& f) {
  delete[] f.Buf;
  f.Buf = nullptr;
  f.Pos = f.Len = 0;
}

// Gives up the descriptor and buffer without writing held text or reporting a failed close, so
// CloseFile and the destructor run FlushWrite first. Standard input and output are not owned and
// stay open.
void CloseQuietly(TextFile& f) {
  if (f.Mode == FileMode::Closed) return;
  UnregisterOpenFile(&f);
  if (f.OwnsFd && f.Fd >= 0) ::close(f.Fd);
  f.Fd = -1;
  f.OwnsFd = false;
  f.Mode = FileMode::Closed;
  ReleaseBuffer(f);
}

// Writes out what the buffer holds; a failure sets the error and drops it.
void FlushWrite(TextFile& f) {
  size_t done = 0;
  while (done < f.Pos) {
    const ssize_t n = ::write(f.Fd, f.Buf + done, f.Pos - done);
    if (n < 0 && errno == EINTR) continue;
    // A write of zero bytes sets no errno and could repeat for ever, so it counts as a full disk.
    if (n <= 0) {
      Fail(f, n < 0 ? IoErrorFromErrno(errno, true) : uint16_t{IoDiskFull});
      break;
    }
    // write may take only part: of 100 bytes held, perhaps 60 and then the other 40.
    done += static_cast<size_t>(n);
  }
  f.Pos = 0;
}

// Reading needs the file open for reading and no error pending.
bool CanRead(TextFile& f) {
  if (Pending(f)) return false;
  if (f.Mode == FileMode::Closed) {
    Fail(f, IoNotOpen);
    return false;
  }
  if (f.Mode != FileMode::Reading) {
    Fail(f, IoNotOpenForInput);
    return false;
  }
  return true;
}

bool CanWrite(TextFile& f) {
  if (Pending(f)) return false;
  if (f.Mode == FileMode::Closed) {
    Fail(f, IoNotOpen);
    return false;
  }
  if (f.Mode != FileMode::Writing) {
    Fail(f, IoNotOpenForOutput);
    return false;
  }
  return true;
}

// Makes at least one unread byte available; false at the physical end or on
// a read error (which is then pending).
bool Fill(TextFile& f) {
  if (f.Pos < f.Len) return true;
  // Once the end has been seen, a terminal or pipe is not asked again.
  if (f.SawEnd) return false;
  for (;;) {
    const ssize_t n = ::read(f.Fd, f.Buf, TextBufferSize);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      Fail(f, errno == EISDIR ? IoAccessDenied : IoDiskRead);
      // A failed read also ends the input, even after the program has taken the error.
      f.SawEnd = true;
      return false;
    }
    f.Pos = 0;
    f.Len = static_cast<size_t>(n);
    if (n == 0) f.SawEnd = true;
    return n > 0;
  }
}

// The next byte, or -1 at the physical end.
int Peek(TextFile& f) { return Fill(f) ? f.Buf[f.Pos] : -1; }

void Put(TextFile& f, const char* p, size_t n) {
  while (n > 0) {
    // A buffer filled exactly stays held until more text or a close comes. After a failed flush
    // the rest of the text is dropped.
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

// The blanks come first, and text longer than width is put whole. One character at width 70 needs
// 69 blanks, put as 64 and then 5.
void PutPadded(TextFile& f, std::string_view text, int width) {
  static const char spaces[64] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                  ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                  ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                  ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  for (int pad = width - static_cast<int>(text.size()); pad > 0; pad -= 64)
    Put(f, spaces, static_cast<size_t>(std::min(pad, 64)));
  Put(f, text.data(), text.size());
}

}  // namespace

// An error found here is at most left pending, since nothing calls Check. For a file still open
// for writing, its IoState must still exist.
TextFile::~TextFile() {
  if (Mode == FileMode::Writing && Fd >= 0 && !Pending(*this)) FlushWrite(*this);
  CloseQuietly(*this);
  ReleaseBuffer(*this);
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
    // Other codes follow the direction: EIO becomes IoDiskFull on a write and IoDiskRead on a
    // read.
    default:
      return writing ? IoDiskFull : IoDiskRead;
  }
}

void IoTest(IoState& io, SrcLoc at) {
  if (io.Checks && io.Pending != 0) {
    const uint16_t code = io.Pending;
    // Cleared first, so the code is not still pending while RunTimeError runs.
    io.Pending = 0;
    RunTimeError(code, at);
  }
}

uint16_t LastIoError(IoState& io) {
  const uint16_t code = io.Pending;
  io.Pending = 0;
  return code;
}

// Leaves the file closed under its new name. An empty name makes the next open use standard input
// or output.
void BindFile(IoState& io, TextFile& f, std::string_view name) {
  CloseQuietly(f);
  f.Io = &io;
  f.Name.assign(name.substr(0, std::min(name.size(), MaxNameLength)));
}

void OpenRead(TextFile& f, SrcLoc at) {
  if (!Pending(f)) {
    CloseQuietly(f);
    int fd = STDIN_FILENO;
    bool owns = false;
    if (!f.Name.empty()) {
      fd = ::open(f.Name.c_str(), O_RDONLY | O_CLOEXEC);
      owns = true;
    }
    // Opening a directory read-only succeeds on POSIX systems, so it has to be refused here.
    struct stat st;
    if (fd < 0) {
      Fail(f, OpenError(f.Name, errno, false));
    } else if (owns && fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
      ::close(fd);
      Fail(f, IoAccessDenied);
    } else {
      f.Fd = fd;
      f.OwnsFd = owns;
      f.Mode = FileMode::Reading;
      EnsureBuffer(f);
    }
  }
  Check(f, at);
}

namespace {

// The fields of f are set only after the last step that can fail, so a failure leaves the file
// closed.
void OpenForWriting(TextFile& f, bool append) {
  CloseQuietly(f);
  int fd = StandardOutputFd();
  bool owns = false;
  if (!f.Name.empty()) {
    owns = true;
    // Appending needs read access to look at the tail, and has no O_CREAT, so a missing file is an
    // error.
    fd = append ? ::open(f.Name.c_str(), O_RDWR | O_CLOEXEC)
                : ::open(f.Name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
      Fail(f, OpenError(f.Name, errno, true));
      return;
    }
    if (append) {
      // The old text ends at its first 26 within the last 128 bytes; the new
      // text goes in from there.
      const off_t size = ::lseek(fd, 0, SEEK_END);
      off_t cut = -1;
      if (size > 0) {
        unsigned char tail[128];
        const off_t from = size > 128 ? size - 128 : 0;
        const ssize_t n = ::pread(fd, tail, static_cast<size_t>(size - from), from);
        for (ssize_t i = 0; i < n; ++i)
          if (tail[i] == EndOfText) {
            // At size 200 the tail starts at 72, so a 26 at tail[100] cuts the file to 172 bytes.
            cut = from + i;
            break;
          }
      }
      // cut is still -1 when no 26 was found, the file was empty or the tail could not be read;
      // the file then keeps its length.
      if (cut >= 0 && ::ftruncate(fd, cut) != 0) {
        // Taken before close can change errno.
        Fail(f, IoErrorFromErrno(errno, true));
        ::close(fd);
        return;
      }
      ::lseek(fd, 0, SEEK_END);
    }
  }
  f.Fd = fd;
  f.OwnsFd = owns;
  f.Mode = FileMode::Writing;
  EnsureBuffer(f);
  RegisterOpenFile(&f);
}

}  // namespace

void OpenCreate(TextFile& f, SrcLoc at) {
  if (!Pending(f)) OpenForWriting(f, false);
  Check(f, at);
}

void OpenAppend(TextFile& f, SrcLoc at) {
  if (!Pending(f)) OpenForWriting(f, true);
  Check(f, at);
}

void CloseFile(TextFile& f, SrcLoc at) {
  if (f.Mode == FileMode::Closed) {
    Fail(f, IoNotOpen);
  } else {
    // A pending error does not stop the close; only the held text is given up.
    if (f.Mode == FileMode::Writing && !Pending(f)) FlushWrite(f);
    const bool owns = f.OwnsFd;
    const int fd = f.Fd;
    f.OwnsFd = false;  // closed below, so its error can be reported
    CloseQuietly(f);
    // Some write errors first show at close. EINTR is passed over, as Linux has released the
    // descriptor by then.
    if (owns && fd >= 0 && ::close(fd) != 0 && errno != EINTR) Fail(f, IoErrorFromErrno(errno, true));
  }
  Check(f, at);
}

// Leaves the line end in place for SkipLine. With "ABCDEFG" on the line and max 5, calls give
// "ABCDE", "FG" and then "" until the line is skipped.
std::string ReadText(TextFile& f, size_t max, SrcLoc at) {
  std::string out;
  if (CanRead(f)) {
    while (out.size() < max && Fill(f)) {
      const unsigned char* from = f.Buf + f.Pos;
      const size_t room = std::min(f.Len - f.Pos, max - out.size());
      const unsigned char* stop = FindBreak(from, from + room);
      out.append(reinterpret_cast<const char*>(from), static_cast<size_t>(stop - from));
      f.Pos += static_cast<size_t>(stop - from);
      if (stop < from + room) break;  // at a line end or 26
    }
  }
  Check(f, at);
  return out;
}

// Passes the rest of the line and its end, which may be CR, LF or the pair CR LF. A 26 is not
// passed, so the text stays at its end however often this is called.
void SkipLine(TextFile& f, SrcLoc at) {
  if (CanRead(f)) {
    while (Fill(f)) {
      const unsigned char* from = f.Buf + f.Pos;
      const unsigned char* stop = FindBreak(from, f.Buf + f.Len);
      f.Pos = static_cast<size_t>(stop - f.Buf);
      if (f.Pos == f.Len) continue;
      // A copy, because the Peek below refills the buffer when CR was its last byte.
      const unsigned char c = *stop;
      if (c == EndOfText) break;
      ++f.Pos;
      if (c == CR && Peek(f) == LF) ++f.Pos;
      break;
    }
  }
  Check(f, at);
}

// Takes an optional sign, then decimal digits or $ with one to eight hex digits, and nothing after
// them. value is set only on success.
bool ParseRunTimeInteger(std::string_view s, int32_t& value) {
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  if (i >= s.size()) return false;
  uint64_t v = 0;
  if (s[i] == '$') {
    if (++i >= s.size() || s.size() - i > 8) return false;
    for (; i < s.size(); ++i) {
      const char c = s[i];
      int d;
      if (c >= '0' && c <= '9')
        d = c - '0';
      else if (c >= 'a' && c <= 'f')
        d = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F')
        d = c - 'A' + 10;
      else
        return false;
      v = v * 16 + static_cast<uint64_t>(d);
    }
    // Hex gives the 32-bit pattern, so $FFFFFFFF is -1.
    const uint32_t bits = static_cast<uint32_t>(v);
    // Unsigned subtraction wraps: -$10 gives 0xFFFFFFF0, which is -16.
    value = static_cast<int32_t>(negative ? 0u - bits : bits);
    return true;
  }
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + static_cast<uint64_t>(s[i] - '0');
    // Stopping here keeps v from overflowing however many digits follow. The limit lets
    // -2147483648 through; the test below refuses 2147483648 without a minus.
    if (v > 2147483648ull) return false;
  }
  if (!negative && v > 2147483647ull) return false;
  value = negative ? static_cast<int32_t>(-static_cast<int64_t>(v)) : static_cast<int32_t>(v);
  return true;
}

// Skips blanks, control characters and line ends, then reads up to the next of these, which stays
// unread. At the end of the text it gives 0 with no error.
int32_t ReadNumber(TextFile& f, SrcLoc at) {
  int32_t value = 0;
  if (CanRead(f)) {
    int c;
    while ((c = Peek(f)) >= 0 && c <= ' ' && c != EndOfText) ++f.Pos;
    if (c > ' ') {
      std::string run;
      while ((c = Peek(f)) > ' ') {
        // The run is consumed whole though only 32 characters are kept, so a bad number leaves no
        // tail for the next read.
        if (run.size() < 32) run.push_back(static_cast<char>(c));
        ++f.Pos;
      }
      if (!ParseRunTimeInteger(run, value)) {
        value = 0;
        Fail(f, IoBadNumber);
      }
    }
  }
  Check(f, at);
  return value;
}

// CR and LF come through one at a time like other characters. At the end it gives 26 without
// moving on.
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

// Looking ahead may have to wait for input on a terminal. A failed read counts as the end, but a
// file not open for reading gives false.
bool AtEnd(TextFile& f, SrcLoc at) {
  bool end = false;
  if (CanRead(f)) {
    const int c = Peek(f);
    end = c < 0 || c == EndOfText;
  }
  Check(f, at);
  return end;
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
    // The longest value, -2147483648, takes 11 characters and the closing zero.
    char digits[16];
    const int n = std::snprintf(digits, sizeof digits, "%d", value);
    PutPadded(f, std::string_view(digits, static_cast<size_t>(n)), width);
  }
  Check(f, at);
}

void EndLine(TextFile& f, SrcLoc at) {
  if (CanWrite(f)) Put(f, "\r\n", 2);
  Check(f, at);
}

// Asks for read and write access, so a file that may only be read gives an error code. An empty
// name gives 0 without a test.
uint16_t TryOpen(std::string_view name) {
  if (name.empty()) return 0;
  const std::string path(name.substr(0, std::min(name.size(), MaxNameLength)));
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return OpenError(path, errno, false);
  ::close(fd);
  return 0;
}

void WriteOutHeldText(TextFile& f) {
  if (f.Mode != FileMode::Writing || f.Fd < 0 || Pending(f) || f.Pos == 0) return;
  IoState scratch;
  IoState* io = f.Io;
  // A failure goes to the scratch state and not to the program's own; the held text is dropped
  // then, and the file stays open for writing.
  f.Io = &scratch;
  FlushWrite(f);
  f.Io = io;
}
