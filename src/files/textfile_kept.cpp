/*
 * Makes an input that cannot seek readable a second time by swapping the descriptor under an open
 * text file. The unread bytes already in the read buffer go to a nameless temporary first, then
 * the descriptor is drained through that same buffer into it. Only when the whole copy is written
 * and rewound does the text file take over the temporary; until then a failure closes it and
 * leaves an error for the closing check.
 */
#include "files/textfile_kept.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "files/textfile_internal.h"
#include "process/program_stop.h"
#include "process/stop_signals.h"

namespace {

// A file no name leads to, in folder: O_TMPFILE where the file system has
// it, else a name made and removed at once. -1 with errno set on failure.
int NamelessFile(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  // These three errors mean the folder has no O_TMPFILE support; any other, such as EACCES, would
  // meet the named file too.
  if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
  std::string name = folder + "/leaftrim-input-XXXXXX";
  const int made = ::mkostemp(name.data(), O_CLOEXEC);
  if (made >= 0) ::unlink(name.c_str());
  return made;
}

std::string TemporaryFolder() {
  const char* dir = std::getenv("TMPDIR");
  return dir && *dir ? std::string(dir) : std::string("/tmp");
}

// Writes all of n bytes; false with errno set.
bool WriteAll(int fd, const unsigned char* bytes, size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, bytes, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      // A write that returns 0 sets no errno, so one is supplied for the message.
      if (w == 0) errno = ENOSPC;
      return false;
    }
    bytes += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// "4 GiB", "12 MiB", "1000 bytes".
std::string SizeWords(uint64_t bytes) {
  // The zero test keeps 0 from reading as "0 GiB"; 1536 MiB is no whole number of GiB and stays
  // "1536 MiB".
  if (bytes > 0 && bytes % (uint64_t{1} << 30) == 0) return std::to_string(bytes >> 30) + " GiB";
  if (bytes > 0 && bytes % (uint64_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  return std::to_string(bytes) + " bytes";
}

// What keeps an input from being kept.
enum class Loss : uint8_t { None, Read, TooLong, Folder };

bool CanSeek(const TextFile& f) {
  struct stat st;
  return ::fstat(f.Fd, &st) == 0 && S_ISREG(st.st_mode) && ::lseek(f.Fd, 0, SEEK_CUR) >= 0;
}

}  // namespace

void KeepForSecondRead(TextFile& f, uint64_t limit, SrcLoc at) {
  if (!Pending(f) && f.Mode != FileMode::Reading) {
    Fail(f, f.Mode == FileMode::Closed ? IoNotOpen : IoNotOpenForInput);
  } else if (!Pending(f) && !CanSeek(f)) {
    const std::string folder = TemporaryFolder();
    const int fd = NamelessFile(folder);
    ReadBuffer& in = f.In;
    // With Pos 100 and Len 300, 200 bytes already count towards limit.
    uint64_t kept = in.Len - in.Pos;
    Loss loss = fd < 0 ? Loss::Folder : kept > limit ? Loss::TooLong : Loss::None;
    if (loss == Loss::None && !WriteAll(fd, in.Buf + in.Pos, in.Len - in.Pos)) loss = Loss::Folder;
    // The rest goes through the buffer, whose bytes are all copied now.
    while (loss == Loss::None && !in.SawEnd) {
      if (!WaitToRead(f.Fd)) ServiceStopSignal();
      const ssize_t n = ::read(f.Fd, in.Buf, TextBufferSize);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        if (n < 0) loss = Loss::Read;
        break;
      }
      kept += static_cast<uint64_t>(n);
      // Tested before the write, so the temporary never grows past limit; exactly limit bytes
      // still pass.
      if (kept > limit)
        loss = Loss::TooLong;
      else if (!WriteAll(fd, in.Buf, static_cast<size_t>(n)))
        loss = Loss::Folder;
    }
    if (loss == Loss::None && ::lseek(fd, 0, SEEK_SET) != 0) loss = Loss::Folder;
    if (loss != Loss::None) {
      // Saved first, as close and the string work below may change errno.
      const int err = errno;
      if (fd >= 0) ::close(fd);
      in.Pos = in.Len = 0;  // what was read is gone with the temporary
      const std::string input = f.Name.empty() ? std::string("standard input") : f.Name;
      if (loss == Loss::Read)
        Fail(f, IoDiskRead, err);
      else if (loss == Loss::TooLong)
        SetIoError(*f.Io, IoDiskFull, input, 0,
                   "over " + SizeWords(limit) + ", more than is kept for a second read; give it as a file");
      else
        SetIoError(*f.Io, IoDiskFull, folder, err,
                   "cannot keep the copy of " + input + " there: " + std::string(RunTimeErrorReason(IoDiskFull, err)));
    } else {
      // A descriptor f does not own stays open for its owner.
      if (f.OwnsFd) ::close(f.Fd);
      f.Fd = fd;
      f.OwnsFd = true;
      in.Pos = in.Len = 0;
      // Left set, it would make Refill report the end before the copy is read.
      in.SawEnd = false;
      in.FeedsHeld = false;
      in.LongLine.clear();
    }
  }
  Check(f, at);
}
