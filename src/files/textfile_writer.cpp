// The write buffer: text, characters, numbers and lines copied into it, and
// written out as it fills, at the close, and by every program stop (the list
// of open outputs); the wait for an output that cannot take more now.
#include "files/textfile_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "files/textfile_internal.h"
#include "process/program_stop.h"
#include "process/stop_signals.h"

namespace {

// Open output files, so that a program stop can write out what they still
// hold. Process-wide, like the stop itself; trivially destructible, so files
// that outlive main's statics can still take themselves off the list.
TextFile* openOutputs = nullptr;

OutputWaiter outputWaiter = nullptr;

// With a waiter, fd is written without blocking: a full pipe is waited on
// together with the terminal rather than inside write. Two system calls per
// file, none per buffer.
void WaitOnOutput(TextFile& f, int fd) {
  if (!outputWaiter || f.Out.WaitFd == fd) return;
  StopWaitingOn(f);
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0) return;
  if (!(flags & O_NONBLOCK)) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  f.Out.WaitFd = fd;
  f.Out.WaitFdFlags = flags;
}

bool CanWrite(TextFile& f) {
  if (Pending(f)) return false;
  if (f.Mode == FileMode::Writing) return true;
  Fail(f, f.Mode == FileMode::Closed ? IoNotOpen : IoNotOpenForOutput);
  return false;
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
  WriteBuffer& out = f.Out;
  while (n > 0) {
    if (out.Pos == TextBufferSize) {
      FlushWrite(f);
      if (Pending(f)) return;
    }
    const size_t take = std::min(n, TextBufferSize - out.Pos);
    std::memcpy(out.Buf + out.Pos, p, take);
    out.Pos += take;
    p += take;
    n -= take;
  }
}

inline void Put(TextFile& f, const char* p, size_t n) {
  // An empty text may come without characters at all (a null pointer), which
  // memcpy must not be given even for no bytes.
  if (n == 0) return;
  WriteBuffer& out = f.Out;
  if (n <= TextBufferSize - out.Pos) {
    std::memcpy(out.Buf + out.Pos, p, n);
    out.Pos += n;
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

// A line in one copy where it fits the buffer. The line end is a template
// argument so that its size and bytes are constants of the copy.
template <const std::string_view& End>
void PutLineEnded(TextFile& f, std::string_view text, int width, SrcLoc at) {
  if (CanWrite(f)) {
    WriteBuffer& out = f.Out;
    const size_t n = text.size();
    if (width <= static_cast<int>(n) && n + End.size() <= TextBufferSize - out.Pos) {
      CopyShort(out.Buf + out.Pos, text.data(), n);
      std::memcpy(out.Buf + out.Pos + n, End.data(), End.size());
      out.Pos += n + End.size();
    } else {
      PutPadded(f, text, width);
      if (!Pending(f)) Put(f, End.data(), End.size());
    }
  }
  Check(f, at);
}

// A stop lets go of a replacement that is not whole: a file aside goes (by
// its own name, if it has one), a file in place that nothing reached yet
// stays as it was. True for such a file, which has nothing to write out.
bool LetGoOfReplacement(TextFile& f) {
  Replacement& r = f.Replacing;
  if (r.Folder >= 0 && r.Temp[0] != 0) {
    ::unlinkat(r.Folder, r.Temp, 0);
    r.Temp[0] = 0;
  }
  return r.Folder >= 0 || r.Untouched;
}

}  // namespace

void TakeWriteBuffer(TextFile& f, const SrcLoc& at) {
  f.Out.Buf = new (std::nothrow) unsigned char[TextBufferSize];
  if (!f.Out.Buf) RunTimeError(IoOutOfMemory, at, {f.Name});
  f.Out.Pos = 0;
}

void DropWriteBuffer(WriteBuffer& out) {
  delete[] out.Buf;
  out.Buf = nullptr;
  out.Pos = 0;
  out.InMemory = false;
  out.Memory = nullptr;
  out.Sink = nullptr;
}

void FlushWrite(TextFile& f) {
  WriteBuffer& out = f.Out;
  if (out.InMemory) {
    if (out.Memory) out.Memory->append(reinterpret_cast<const char*>(out.Buf), out.Pos);
    out.Pos = 0;
    return;
  }
  if (out.Sink) {
    const bool taken = out.Sink->Take(std::string_view(reinterpret_cast<const char*>(out.Buf), out.Pos));
    out.Pos = 0;
    if (!taken && f.Io) SetIoError(*f.Io, IoDiskFull, f.Name, 0, out.Sink->Reason());
    return;
  }
  size_t done = 0;
  const int fd = OutputFd(f);
  if (f.Replacing.Untouched) {
    // A file written in place is emptied only now that its text comes.
    f.Replacing.Untouched = false;
    if (::ftruncate(fd, 0) != 0) {
      const int err = errno;
      out.Pos = 0;
      Fail(f, IoErrorFromErrno(err, true), err);
      return;
    }
  }
  WaitOnOutput(f, fd);
  out.Flushing = 1;  // the stop's alarm leaves the buffer alone meanwhile
  while (done < out.Pos) {
    const ssize_t n = ::write(fd, out.Buf + done, out.Pos - done);
    if (n < 0 && (errno == EAGAIN || errno == EINTR) && outputWaiter) {
      // What is written goes from the buffer first: a stop while waiting
      // writes out what the file holds.
      std::memmove(out.Buf, out.Buf + done, out.Pos - done);
      out.Pos -= done;
      done = 0;
      outputWaiter(fd);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int err = n < 0 ? errno : 0;
      if (err == EPIPE && fd == STDOUT_FILENO) NoteStandardOutputGone();
      Fail(f, n < 0 ? IoErrorFromErrno(err, true) : uint16_t{IoDiskFull}, err);
      break;
    }
    done += static_cast<size_t>(n);
  }
  out.Pos = 0;
  out.Flushing = 0;
}

void WriteOutHeldText(TextFile& f) {
  if (f.Mode != FileMode::Writing || f.Out.Pos == 0) return;
  IoState scratch;
  IoState* io = f.Io;
  f.Io = &scratch;
  FlushWrite(f);
  f.Io = io;
}

void StopWaitingOn(TextFile& f) {
  if (f.Out.WaitFd < 0) return;
  ::fcntl(f.Out.WaitFd, F_SETFL, f.Out.WaitFdFlags);
  f.Out.WaitFd = -1;
}

void RegisterOpenFile(TextFile* f) {
  UnregisterOpenFile(f);
  f->Out.NextOpen = openOutputs;
  openOutputs = f;
  SetOutputWriteOut(&WriteOutOpenFiles);
  SetEmergencyWriteOut(&WriteOutOpenFilesNow);
}

void UnregisterOpenFile(TextFile* f) {
  for (TextFile** p = &openOutputs; *p; p = &(*p)->Out.NextOpen)
    if (*p == f) {
      *p = f->Out.NextOpen;
      break;
    }
  f->Out.NextOpen = nullptr;
}

void WriteOutOpenFilesNow() {
  for (TextFile* f = openOutputs; f; f = f->Out.NextOpen) {
    const WriteBuffer& out = f->Out;
    if (f->Mode != FileMode::Writing || out.InMemory || LetGoOfReplacement(*f) || out.Flushing || out.Pos == 0)
      continue;
    // Standard output is the file only where it is one: a spool is never a
    // terminal's, and a terminal or pipe may make the write wait.
    const int fd = f->OwnsFd ? f->Fd : STDOUT_FILENO;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) continue;
    size_t n = out.Pos;
    while (n > 0 && out.Buf[n - 1] != '\n') --n;
    const unsigned char* p = out.Buf;
    while (n > 0) {
      const ssize_t w = ::write(fd, p, n);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) break;
      p += w;
      n -= static_cast<size_t>(w);
    }
  }
}

void WriteOutOpenFiles() {
  for (TextFile* f = openOutputs; f; f = f->Out.NextOpen) {
    if (!LetGoOfReplacement(*f)) WriteOutHeldText(*f);
    StopWaitingOn(*f);  // the process ends without closing it
  }
}

void SetOutputWaiter(OutputWaiter waiter) { outputWaiter = waiter; }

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

// Starts on a cache line, as ReadLine does.
[[gnu::aligned(64)]] void PutLine(TextFile& f, std::string_view text, int width, SrcLoc at) {
  PutLineEnded<LineEnd>(f, text, width, at);
}

[[gnu::aligned(64)]] void PutLineLf(TextFile& f, std::string_view text, int width, SrcLoc at) {
  PutLineEnded<LineEndLf>(f, text, width, at);
}

void SyncFile(TextFile& f, SrcLoc at) {
  if (CanWrite(f)) {
    if (f.Out.Pos > 0) FlushWrite(f);
    // A device or pipe has nothing to sync (EINVAL); that is no failure.
    if (!Pending(f) && f.OwnsFd && ::fsync(f.Fd) != 0 && errno != EINVAL) {
      const int err = errno;
      Fail(f, IoErrorFromErrno(err, true), err);
    }
  }
  Check(f, at);
}
