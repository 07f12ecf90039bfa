// The read buffer: filled from the file, its line ends marked, and the
// reads that take text, lines, characters and numbers from it.
#include "files/textfile_reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <new>

#include "files/line_scan.h"
#include "files/textfile_internal.h"
#include "process/program_stop.h"
#include "process/stop_signals.h"
#include "text/number_text.h"

namespace {

constexpr size_t BreakWords = TextBufferSize / 64 + 1;  // one spare for NextBreak

BeforeRead beforeRead = nullptr;

// The first marked byte at or after from, or in.Len. Most lines end within
// the next two words, and that case needs no loop. Words past the filled
// ones may hold marks of an earlier fill; those lie beyond in.Len and are
// cut off by the min.
[[gnu::always_inline]] inline size_t NextBreak(const ReadBuffer& in, size_t from) {
  size_t w = from / 64;
  const uint64_t near = in.Breaks[w] & (~uint64_t{0} << (from % 64));
  const uint64_t next = in.Breaks[w + 1];
  if ((near | next) != 0) {
    // Picks near, or next when near is empty, by masks: which one it is
    // changes from line to line and would be a poorly predicted branch.
    const uint64_t useNext = uint64_t{0} - static_cast<uint64_t>(near == 0);
    const uint64_t bits = (near & ~useNext) | (next & useNext);
    const size_t at = w * 64 + (useNext & 64) + static_cast<size_t>(std::countr_zero(bits));
    return std::min(at, in.Len);
  }
  const size_t words = (in.Len + 63) / 64;
  for (w += 2; w < words; ++w)
    if (in.Breaks[w] != 0) return std::min(w * 64 + static_cast<size_t>(std::countr_zero(in.Breaks[w])), in.Len);
  return in.Len;
}

// Reading needs the file open for reading and no error pending.
bool CanRead(TextFile& f) {
  if (Pending(f)) return false;
  if (f.Mode == FileMode::Reading) return true;
  Fail(f, f.Mode == FileMode::Closed ? IoNotOpen : IoNotOpenForInput);
  return false;
}

// Reads more of the file into the buffer after the in.Len bytes it holds and
// marks the buffer's line ends, unless the caller only counts them; false at
// the physical end or on a read error (which is then pending).
bool ReadMore(TextFile& f, bool mark = true) {
  ReadBuffer& in = f.In;
  if (in.SawEnd) return false;
  for (;;) {
    if (beforeRead) beforeRead(f);
    // A pipe's producer may stall: a stop signal is acted on here, not by
    // the alarm, which can only end the process (a print job it streams
    // to would be left on its server).
    if (!WaitToRead(f.Fd)) ServiceStopSignal();
    const ssize_t n = ::read(f.Fd, in.Buf + in.Len, TextBufferSize - in.Len);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int err = n < 0 ? errno : 0;
      if (n < 0) Fail(f, err == EISDIR ? IoAccessDenied : IoDiskRead, err);
      in.SawEnd = true;
      return false;
    }
    in.Len += static_cast<size_t>(n);
    if (mark) in.FeedsHeld = MarkBreaks(in.Buf, in.Len, in.Breaks);
    return true;
  }
}

// Makes at least one unread byte available; false at the physical end or on
// a read error (which is then pending).
bool Refill(TextFile& f, bool mark = true) {
  if (f.In.SawEnd) return false;
  f.In.Pos = f.In.Len = 0;
  return ReadMore(f, mark);
}

inline bool Fill(TextFile& f) { return f.In.Pos < f.In.Len || Refill(f); }

// Moves the unread bytes to the buffer's front, to read more after them;
// their marks move with them.
void Compact(ReadBuffer& in) {
  if (in.Pos == 0) return;
  std::memmove(in.Buf, in.Buf + in.Pos, in.Len - in.Pos);
  in.Len -= in.Pos;
  in.Pos = 0;
  in.FeedsHeld = MarkBreaks(in.Buf, in.Len, in.Breaks);
}

// The next byte, or -1 at the physical end.
inline int Peek(TextFile& f) { return Fill(f) ? f.In.Buf[f.In.Pos] : -1; }

// A line too long for a reader that reads no line whole.
[[gnu::cold]] void FailLongLine(TextFile& f) { Fail(f, IoDiskRead, EFBIG); }

// Passes the rest of the line and its line end (CR, CR LF or LF); stops
// before a 26. Past limit bytes without an end it fails instead.
void PassLine(TextFile& f, size_t limit = SIZE_MAX) {
  ReadBuffer& in = f.In;
  size_t passed = 0;
  while (Fill(f)) {
    const size_t stop = NextBreak(in, in.Pos);
    passed += stop - in.Pos;
    if (passed > limit) {
      FailLongLine(f);
      break;
    }
    if (stop == in.Len) {
      in.Pos = in.Len;
      continue;
    }
    const unsigned char c = in.Buf[stop];
    if (c == EndOfText) {
      in.Pos = stop;
      break;
    }
    in.Pos = stop + 1;
    if (c == CR && Peek(f) == LF) ++in.Pos;
    break;
  }
}

// A line that goes on past what the buffer can hold: its first max
// characters (the line up to stop, the buffer's end or its last byte, a CR)
// are kept aside while the rest is passed.
[[gnu::noinline]] void TakeLongLine(TextFile& f, size_t max, size_t stop, TextLine& line) {
  ReadBuffer& in = f.In;
  in.LongLine.assign(reinterpret_cast<const char*>(in.Buf + in.Pos), std::min(stop - in.Pos, max));
  in.Pos = stop;
  PassLine(f);
  line.Text = in.LongLine;
  line.FormFeed = in.LongLine.find(static_cast<char>(FormFeed)) != std::string::npos;
  line.Cut = true;
  if (in.Pos < in.Len && in.Buf[in.Pos] == EndOfText) in.EndOfTextInLine = true;
}

// The line at in.Pos, which Fill has made available, as TakeLine gives it.
// A line that the buffer holds only in part is moved to the front and read
// on; so is one that ends at a CR in the buffer's last byte, for the LF that
// may follow it.
[[gnu::noinline]] bool TakeLineAtEdge(TextFile& f, size_t max, TextLine& line) {
  ReadBuffer& in = f.In;
  for (;;) {
    const size_t stop = NextBreak(in, in.Pos);
    const bool crAtEdge = stop + 1 == in.Len && in.Buf[stop] == CR;
    if ((stop < in.Len && !crAtEdge) || in.SawEnd) {
      const unsigned char c = stop < in.Len ? in.Buf[stop] : 0;
      if (c == EndOfText && stop == in.Pos) return false;
      const size_t n = std::min(stop - in.Pos, max);
      const unsigned char* text = in.Buf + in.Pos;
      line.Text = std::string_view(reinterpret_cast<const char*>(text), n);
      line.FormFeed = in.FeedsHeld && std::memchr(text, FormFeed, n) != nullptr;
      line.Cut = stop - in.Pos > max;
      if (c == EndOfText) in.EndOfTextInLine = true;
      if (stop == in.Len || c == EndOfText)
        in.Pos = stop;
      else
        in.Pos = stop + 1 + (c == CR && stop + 1 < in.Len && in.Buf[stop + 1] == LF);
      return true;
    }
    if (in.Len - in.Pos > max) {
      TakeLongLine(f, max, stop, line);
      return true;
    }
    Compact(in);
    ReadMore(f);  // at the end (or on an error) SawEnd: the line is what is held
  }
}

// Most lines end, with the byte after their end, inside the buffer.
inline bool TakeLine(TextFile& f, size_t max, TextLine& line) {
  ReadBuffer& in = f.In;
  const size_t stop = NextBreak(in, in.Pos);
  if (stop + 1 >= in.Len) return TakeLineAtEdge(f, max, line);
  const unsigned char c = in.Buf[stop];
  const unsigned char* text = in.Buf + in.Pos;
  const size_t n = std::min(stop - in.Pos, max);
  line.Cut = stop - in.Pos > max;
  if (c == EndOfText) {
    if (stop == in.Pos) return false;
    in.Pos = stop;
    in.EndOfTextInLine = true;
  } else {
    in.Pos = stop + 1 + (c == CR && in.Buf[stop + 1] == LF);
  }
  line.Text = std::string_view(reinterpret_cast<const char*>(text), n);
  line.FormFeed = in.FeedsHeld && std::memchr(text, FormFeed, n) != nullptr;
  return true;
}

}  // namespace

void TakeReadBuffer(TextFile& f, const SrcLoc& at) {
  ReadBuffer& in = f.In;
  in.Buf = new (std::nothrow) unsigned char[TextBufferSize];
  in.Breaks = new (std::nothrow) uint64_t[BreakWords]();
  if (!in.Buf || !in.Breaks) RunTimeError(IoOutOfMemory, at, {f.Name});
  in.Pos = in.Len = 0;
  in.SawEnd = false;
  in.EndOfTextInLine = false;
}

void DropReadBuffer(ReadBuffer& in) {
  delete[] in.Buf;
  delete[] in.Breaks;
  in.Buf = nullptr;
  in.Breaks = nullptr;
  in.Pos = in.Len = 0;
  in.SawEnd = false;
  in.FeedsHeld = false;
  in.EndOfTextInLine = false;
  in.LongLine.clear();
}

void ReadText(TextFile& f, size_t max, std::string& into, SrcLoc at) {
  into.clear();
  if (CanRead(f)) {
    ReadBuffer& in = f.In;
    while (into.size() < max && Fill(f)) {
      const size_t room = max - into.size();
      size_t stop = NextBreak(in, in.Pos);
      if (stop - in.Pos > room) stop = in.Pos + room;
      into.append(reinterpret_cast<const char*>(in.Buf + in.Pos), stop - in.Pos);
      in.Pos = stop;
      if (stop < in.Len) break;  // at a line end, 26 or max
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

void SkipLineWithin(TextFile& f, size_t most, SrcLoc at) {
  if (CanRead(f)) PassLine(f, most);
  Check(f, at);
}

// Starts on a cache line, as PutLine does: a job's two hottest calls then
// run at the same speed whatever the linker puts before them.
[[gnu::aligned(64)]] bool ReadLine(TextFile& f, size_t max, TextLine& line, SrcLoc at) {
  // A line longer than the buffer must leave it room to read on.
  max = std::min(max, TextBufferSize - 1);
  const bool got = CanRead(f) && Fill(f) && TakeLine(f, max, line);
  Check(f, at);
  return got;
}

uint64_t SkipToEnd(TextFile& f, SrcLoc at) {
  LineTally tally;
  if (CanRead(f)) {
    ReadBuffer& in = f.In;
    // Only counted: the fills need no marks, except the one left at a 26,
    // which later reads look at.
    for (bool more = in.Pos < in.Len; more || Refill(f, false); more = false) {
      in.Pos += Tally(in.Buf + in.Pos, in.Len - in.Pos, tally);
      if (in.Pos < in.Len) {
        in.FeedsHeld = MarkBreaks(in.Buf, in.Len, in.Breaks);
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
    ReadBuffer& in = f.In;
    max = std::min(max, TextBufferSize);
    for (;;) {
      const size_t stop = in.Pos < in.Len ? NextBreak(in, in.Pos) : in.Len;
      if (stop < in.Len || in.Len - in.Pos >= max) {
        into.assign(reinterpret_cast<const char*>(in.Buf + in.Pos), std::min(stop - in.Pos, max));
        break;
      }
      // The line goes on past what the buffer holds: the unread part moves to
      // the front, and more is read after it.
      Compact(in);
      if (!ReadMore(f)) {
        into.assign(reinterpret_cast<const char*>(in.Buf), in.Len);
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
    size_t inLine = 0;
    while ((c = Peek(f)) >= 0 && c <= ' ' && c != EndOfText) {
      inLine = c == CR || c == LF ? 0 : inLine + 1;
      if (inLine > LineReadLimit) {
        FailLongLine(f);
        break;
      }
      ++f.In.Pos;
    }
    if (c > ' ') {
      // Read whole, so leading zeros take nothing from the number; a run
      // too long for any number stops the read.
      std::string run;
      while ((c = Peek(f)) > ' ' && run.size() <= LineReadLimit) {
        run.push_back(static_cast<char>(c));
        ++f.In.Pos;
      }
      if (run.size() > LineReadLimit || !ReadNumberText(run, FileNumbers, value)) {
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
      ++f.In.Pos;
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
      offset = static_cast<uint64_t>(end) - (f.In.Len - f.In.Pos);
    }
  }
  Check(f, at);
  return offset;
}

void SeekRead(TextFile& f, uint64_t offset, SrcLoc at) {
  if (CanRead(f)) {
    ReadBuffer& in = f.In;
    // A place among the buffered bytes is reached without reading again.
    const off_t end = ::lseek(f.Fd, 0, SEEK_CUR);
    const uint64_t bufferEnd = end < 0 ? 0 : static_cast<uint64_t>(end);
    if (end >= 0 && offset <= bufferEnd && offset + in.Len >= bufferEnd) {
      in.Pos = static_cast<size_t>(offset + in.Len - bufferEnd);
    } else if (::lseek(f.Fd, static_cast<off_t>(offset), SEEK_SET) < 0) {
      const int err = errno;
      Fail(f, IoDiskRead, err);
    } else {
      in.Pos = in.Len = 0;
      in.SawEnd = false;
    }
    in.EndOfTextInLine = false;
  }
  Check(f, at);
}

bool StoppedAtEndOfText(TextFile& f, TextEnd& end, SrcLoc at) {
  bool stopped = false;
  if (CanRead(f) && Fill(f) && f.In.Buf[f.In.Pos] == EndOfText) {
    ReadBuffer& in = f.In;
    stopped = true;
    end.InLine = in.EndOfTextInLine;
    struct stat st;
    const off_t next = ::lseek(f.Fd, 0, SEEK_CUR);
    if (::fstat(f.Fd, &st) == 0 && S_ISREG(st.st_mode) && next >= 0) {
      // A regular file tells its size: what follows is not read.
      const uint64_t from = static_cast<uint64_t>(next) - (in.Len - in.Pos) + 1;
      end.After = static_cast<uint64_t>(st.st_size) > from ? static_cast<uint64_t>(st.st_size) - from : 0;
      in.Pos = in.Len;
    } else {
      end.After = in.Len - in.Pos - 1;
      in.Pos = in.Len;
      while (Refill(f, false)) {
        end.After += in.Len;
        in.Pos = in.Len;
      }
    }
  }
  Check(f, at);
  return stopped;
}

void SetBeforeRead(BeforeRead hook) { beforeRead = hook; }
