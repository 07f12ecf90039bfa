#include "files/textfile_kept.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "files/textfile_internal.h"

namespace {

// A file no name leads to, in folder: O_TMPFILE where the file system has
// it, else a name made and removed at once. -1 with errno set on failure.
int NamelessFile(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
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
      if (w == 0) errno = ENOSPC;
      return false;
    }
    bytes += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

bool CanSeek(const TextFile& f) {
  struct stat st;
  return ::fstat(f.Fd, &st) == 0 && S_ISREG(st.st_mode) && ::lseek(f.Fd, 0, SEEK_CUR) >= 0;
}

}  // namespace

void KeepForSecondRead(TextFile& f, SrcLoc at) {
  if (!Pending(f) && f.Mode != FileMode::Reading) {
    Fail(f, f.Mode == FileMode::Closed ? IoNotOpen : IoNotOpenForInput);
  } else if (!Pending(f) && !CanSeek(f)) {
    const int fd = NamelessFile(TemporaryFolder());
    ReadBuffer& in = f.In;
    bool ok = fd >= 0 && WriteAll(fd, in.Buf + in.Pos, in.Len - in.Pos);
    uint16_t code = IoDiskFull;
    if (ok && !in.SawEnd) {
      // The rest goes through the buffer, whose bytes are all copied now.
      for (;;) {
        const ssize_t n = ::read(f.Fd, in.Buf, TextBufferSize);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
          ok = false;
          code = IoDiskRead;
          break;
        }
        if (n == 0) break;
        if (!WriteAll(fd, in.Buf, static_cast<size_t>(n))) {
          ok = false;
          break;
        }
      }
    }
    if (ok && ::lseek(fd, 0, SEEK_SET) != 0) ok = false;
    if (!ok) {
      const int err = errno;
      if (fd >= 0) ::close(fd);
      in.Pos = in.Len = 0;  // what was read is gone with the temporary
      Fail(f, code, err);
    } else {
      if (f.OwnsFd) ::close(f.Fd);
      f.Fd = fd;
      f.OwnsFd = true;
      in.Pos = in.Len = 0;
      in.SawEnd = false;
      in.FeedsHeld = false;
      in.LongLine.clear();
    }
  }
  Check(f, at);
}
