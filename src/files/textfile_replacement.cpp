// The replacement of a whole file: a temporary beside the file the name
// leads to, renamed over it once it is whole; written in place where a new
// file would not be the same one.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "files/textfile.h"
#include "files/textfile_internal.h"
#include "files/textfile_writer.h"
#include "process/program_stop.h"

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

// The error at an open or a commit: it stops the program, unless the I/O
// test is off, when it is left pending for the caller to take.
void FailReplacement(TextFile& f, uint16_t code, int err, const SrcLoc& at) {
  Fail(f, code, err);
  IoTest(*f.Io, at);
}

}  // namespace

void OpenReplacement(IoState& io, TextFile& f, std::string_view name, SrcLoc at) {
  BindFile(io, f, name);
  Replacement r;
  r.Target = FollowLinks(f.Name);
  struct stat old;
  const bool hadOld = ::stat(r.Target.c_str(), &old) == 0;
  // Only a name that leads nowhere gets a new file: a circle of links (or a
  // path through a file) is no place for one, and a rename there would put a
  // file in the link's place.
  if (!hadOld && errno != ENOENT) {
    const int err = errno;
    FailReplacement(f, OpenError(f.Name, err, true), err, at);
    return;
  }
  int fd = -1;
  if (hadOld) {
    // The rename would replace a file that may not be written all the same.
    fd = ::open(r.Target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
      const int err = errno;
      FailReplacement(f, OpenError(f.Name, err, true), err, at);
      return;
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
      FailReplacement(f, IoErrorFromErrno(err, true), err, at);
      return;
    }
  } else {
    fd = ::open(r.Target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
      const int err = errno;
      FailReplacement(f, OpenError(f.Name, err, true), err, at);
      return;
    }
  }
  f.Fd = fd;
  f.OwnsFd = true;
  f.Mode = FileMode::Writing;
  f.Replacing = std::move(r);
  TakeWriteBuffer(f, at);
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
  if (error.Code == 0 && ::rename(r.Temp.c_str(), r.Target.c_str()) != 0) {
    const int err = errno;
    error = IoFault{IoErrorFromErrno(err, true), f.Name, err};
  }
  if (error.Code != 0) {
    ::unlink(r.Temp.c_str());
    if (f.Io->Checks) RunTimeError(error.Code, at, {error.File, error.SysError});
    SetIoError(*f.Io, error.Code, error.File, error.SysError);
    return;
  }
  // Makes the rename itself last; some file systems cannot sync a folder,
  // and the file is whole either way.
  const int dir = ::open(FolderOf(r.Target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}
