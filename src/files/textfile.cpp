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

#include "files/line_scan.h"
#include "files/program_stop.h"
#include "files/textfile_internal.h"
#include "text/number_text.h"

namespace {

constexpr size_t BreakWords = TextBufferSize / 64 + 1;  // one spare for NextBreak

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

void UnregisterOpenFile(TextFile* f) {
  for (TextFile** p = &openOutputs; *p; p = &(*p)->NextOpen)
    if (*p == f) {
      *p = f->NextOpen;
      break;
    }
  f->NextOpen = nullptr;
}

// The path's folder exists (for telling "file not found" from "path not found").
bool ParentExists(const std::string& name) {
  if (name.find('/') == std::string::npos) return true;
  struct stat st;
  return stat(FolderOf(name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

void RegisterOpenFile(TextFile* f) {
  UnregisterOpenFile(f);
  f->NextOpen = openOutputs;
  openOutputs = f;
  SetOutputWriteOut(&WriteOutOpenFiles);
}

// Out of line, so the reads and writes that check for it stay small.
[[gnu::cold, gnu::noinline]] void Fail(TextFile& f, uint16_t code, int sysError) {
  if (!f.Io || f.Io->Pending != 0) return;
  f.Io->Pending = code;
  f.Io->PendingSysError = sysError;
  if (!f.Name.empty())
    f.Io->PendingFile = f.Name;
  else
    f.Io->PendingFile = f.Mode == FileMode::Reading ? "standard input" : "standard output";
}

std::string FolderOf(const std::string& name) {
  const size_t slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : name.substr(0, slash);
}

uint16_t OpenError(const std::string& name, int err, bool writing) {
  if (err == ENOENT && !ParentExists(name)) return IoPathNotFound;
  return IoErrorFromErrno(err, writing);
}

void TakeBuffer(TextFile& f, bool reading, const SrcLoc& at) {
  f.Buf = new (std::nothrow) unsigned char[TextBufferSize];
  if (reading) f.Breaks = new (std::nothrow) uint64_t[BreakWords]();
  if (!f.Buf || (reading && !f.Breaks)) RunTimeError(IoOutOfMemory, at, {f.Name});
  f.Pos = f.Len = 0;
  f.SawEnd = false;
}

namespace {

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

// Standard output is looked up at each write: while the screen is on the
// terminal it is a spool.
int OutputFd(const TextFile& f) { return f.OwnsFd ? f.Fd : StandardOutputFd(); }

// The descriptor an open file reads or writes.
int FdOf(const TextFile& f) { return !f.OwnsFd && f.Mode == FileMode::Reading ? STDIN_FILENO : OutputFd(f); }

// A name as the files keep it: its first MaxNameLength characters.
std::string CutName(std::string_view name) { return std::string(name.substr(0, MaxNameLength)); }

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
  f.Name = CutName(name);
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

