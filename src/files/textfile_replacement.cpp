// The replacement of a whole file: the text goes to a file of its own in the
// folder of the file the name leads to, with no name where the file system
// has such files, and is put at the name once it is whole; written in place
// where a new file would not be the same one, and through to what is no
// regular file.
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string>
#include <utility>

#include "files/textfile.h"
#include "files/textfile_internal.h"
#include "files/textfile_writer.h"

namespace {

// A name in the proc file system (/proc/self/fd/1, what /dev/stdout leads
// to) stands for an open descriptor: its link's text is no path to replace.
bool InProcFileSystem(const std::string& folder) {
  struct statfs fs;
  return ::statfs(folder.c_str(), &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

// The file a name leads to: its symbolic links followed as far as they lead
// (one that leads nowhere gives the name it leads to). A circle of links is
// left for the open to report. Empty where a link of the proc file system
// is on the way.
std::string FollowLinks(std::string path) {
  for (int hop = 0; hop < 40; ++hop) {
    if (InProcFileSystem(FolderOf(path))) return std::string();
    char to[4096];
    const ssize_t n = ::readlink(path.c_str(), to, sizeof to);
    if (n <= 0 || static_cast<size_t>(n) == sizeof to) return path;
    const std::string link(to, static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    path = link[0] == '/' || slash == std::string::npos ? link : path.substr(0, slash + 1) + link;
  }
  return path;
}

// The folder held open, for making, naming and removing the file aside in
// it whatever becomes of its path meanwhile: open for reading where it may
// be, so it can be synced; -1 where it cannot be opened at all.
int OpenFolder(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return fd >= 0 ? fd : ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// A name of the program's own for a file aside, short whatever the target's
// name: ".leaftrim-" and eight hex digits.
void OwnName(char (&name)[24]) {
  uint32_t bits = 0;
  if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != sizeof bits) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    bits = static_cast<uint32_t>(now.tv_nsec) ^ (static_cast<uint32_t>(::getpid()) << 12);
  }
  std::snprintf(name, sizeof name, ".leaftrim-%08x", static_cast<unsigned>(bits));
}

// A file with no name can be given one later only through /proc (linkat by
// descriptor otherwise needs a privilege few processes have).
bool NamelessFilesCanBeLinked() { return ::access("/proc/self/fd", X_OK) == 0; }

// Gives the nameless file fd the name name in folder.
bool LinkNameless(int fd, int folder, const char* name) {
  char path[40];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  return ::linkat(AT_FDCWD, path, folder, name, AT_SYMLINK_FOLLOW) == 0;
}

// The file aside in r.Folder, with the old file's owner, group and
// permissions (a first file's: what creating it gives); nameless where the
// file system has such files, else with r.Temp its own name. -1, and
// r.Temp empty, where it cannot be made so.
int MakeAside(Replacement& r, const struct stat* old) {
  r.Temp[0] = 0;
  int fd = -1;
  if (NamelessFilesCanBeLinked()) {
    fd = ::openat(r.Folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return -1;
  }
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    OwnName(r.Temp);
    fd = ::openat(r.Folder, r.Temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    r.Temp[0] = 0;
    return -1;
  }
  if (!old || (::fchown(fd, old->st_uid, old->st_gid) == 0 && ::fchmod(fd, old->st_mode & 07777) == 0)) return fd;
  ::close(fd);
  if (r.Temp[0] != 0) ::unlinkat(r.Folder, r.Temp, 0);
  r.Temp[0] = 0;
  return -1;
}

// The error at an open or a commit: it stops the program, unless the I/O
// test is off, when it is left pending for the caller to take.
void FailReplacement(TextFile& f, uint16_t code, int err, const SrcLoc& at) {
  Fail(f, code, err);
  IoTest(*f.Io, at);
}

void Start(TextFile& f, int fd, bool owns, Replacement&& r, const SrcLoc& at) {
  f.Fd = fd;
  f.OwnsFd = owns;
  f.Mode = FileMode::Writing;
  r.Open = true;
  f.Replacing = std::move(r);
  TakeWriteBuffer(f, at);
  RegisterOpenFile(&f);
}

// Writes to the name itself: in place for a regular file (emptied at its
// first write out), through to anything else or to a descriptor's name;
// created where nothing is.
void OpenThrough(TextFile& f, const std::string& path, Replacement&& r, const SrcLoc& at, bool descriptor = false) {
  const int create = r.HadFile ? 0 : O_CREAT | (r.OnlyNew ? O_EXCL : 0);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | create, 0666);
  if (fd < 0) {
    const int err = errno;
    FailReplacement(f, OpenError(f.Name, err, true), err, at);
    return;
  }
  struct stat st;
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  r.InPlace = regular && !descriptor;
  r.Untouched = regular && st.st_size > 0;
  Start(f, fd, true, std::move(r), at);
}

// Puts the whole text aside at its name: false with errno set where it
// cannot be.
bool PutAtName(TextFile& f) {
  Replacement& r = f.Replacing;
  if (r.Temp[0] == 0 && r.OnlyNew) return LinkNameless(f.Fd, r.Folder, r.TargetName.c_str());
  if (r.Temp[0] == 0) {
    // A name of its own first, which the stop removes, then over the old one.
    for (int attempt = 0;; ++attempt) {
      OwnName(r.Temp);
      if (LinkNameless(f.Fd, r.Folder, r.Temp)) break;
      const int err = errno;
      r.Temp[0] = 0;
      errno = err;
      if (err != EEXIST || attempt == 100) return false;
    }
  }
  if (!r.OnlyNew) return ::renameat(r.Folder, r.Temp, r.Folder, r.TargetName.c_str()) == 0;
  if (::renameat2(r.Folder, r.Temp, r.Folder, r.TargetName.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the flag: a second name, then the first one goes.
  if (::linkat(r.Folder, r.Temp, r.Folder, r.TargetName.c_str(), 0) != 0) return false;
  ::unlinkat(r.Folder, r.Temp, 0);
  return true;
}

}  // namespace

void OpenReplacement(IoState& io, TextFile& f, std::string_view name, ReplaceMode mode, SrcLoc at) {
  BindFile(io, f, name);
  if (Pending(f)) {
    Check(f, at);
    return;
  }
  Replacement r;
  r.OnlyNew = mode == ReplaceMode::OnlyNew;
  if (f.Name.empty()) {
    if (StandardStreamWasClosed(STDOUT_FILENO)) {
      FailReplacement(f, IoNotOpenForOutput, 0, at);
      return;
    }
    Start(f, -1, false, std::move(r), at);
    return;
  }
  struct stat old, link;
  r.HadFile = ::stat(f.Name.c_str(), &old) == 0;
  // Only a name that leads nowhere gets a new file: a circle of links (or a
  // path through a file) is no place for one, and a rename there would put a
  // file in the link's place.
  if (!r.HadFile && errno != ENOENT) {
    const int err = errno;
    FailReplacement(f, OpenError(f.Name, err, true), err, at);
    return;
  }
  if (r.HadFile && !S_ISREG(old.st_mode)) {
    OpenThrough(f, f.Name, std::move(r), at);
    return;
  }
  if (r.OnlyNew && ::lstat(f.Name.c_str(), &link) == 0) {
    FailReplacement(f, IoAccessDenied, EEXIST, at);
    return;
  }
  r.Target = FollowLinks(f.Name);
  const size_t slash = r.Target.rfind('/');
  r.TargetName = slash == std::string::npos ? r.Target : r.Target.substr(slash + 1);
  struct stat target;
  // A descriptor's name, or links that changed under the look: the file the
  // name leads to now is written.
  if (r.TargetName.empty() || (r.HadFile && (::stat(r.Target.c_str(), &target) != 0 || target.st_ino != old.st_ino ||
                                             target.st_dev != old.st_dev))) {
    OpenThrough(f, f.Name, std::move(r), at, true);
    return;
  }
  int inPlace = -1;
  if (r.HadFile) {
    // The rename would replace a file that may not be written all the same.
    inPlace = ::open(r.Target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (inPlace < 0) {
      const int err = errno;
      FailReplacement(f, OpenError(f.Name, err, true), err, at);
      return;
    }
  }
  // A new file takes the old one's place only for a file of one name.
  r.Folder = !r.HadFile || old.st_nlink == 1 ? OpenFolder(FolderOf(r.Target)) : -1;
  const int aside = r.Folder >= 0 ? MakeAside(r, r.HadFile ? &old : nullptr) : -1;
  if (aside < 0) {
    if (r.Folder >= 0) ::close(r.Folder);
    r.Folder = -1;
    if (inPlace >= 0) ::close(inPlace);
    OpenThrough(f, r.Target, std::move(r), at);
    return;
  }
  if (inPlace >= 0) ::close(inPlace);
  Start(f, aside, true, std::move(r), at);
}

void CommitReplacement(TextFile& f, SrcLoc at) {
  if (!f.Replacing.Open) {
    Fail(f, IoNotOpen);
    Check(f, at);
    return;
  }
  Replacement& r = f.Replacing;
  if (r.Folder < 0) {
    // Written to the name itself: the empty text empties a file too.
    if (r.Untouched && ::ftruncate(f.Fd, 0) != 0) {
      const int err = errno;
      Fail(f, IoErrorFromErrno(err, true), err);
    }
    r = Replacement{};
    SyncFile(f, at);
    CloseFile(f, at);
    return;
  }
  IoFault error;
  {
    IoChecksOff quiet(*f.Io);
    if (f.Out.Pos > 0) FlushWrite(f);
    // A file replaced must be on the disk before its name moves: a crash
    // between the two would leave neither text.
    if (!Pending(f) && r.HadFile && ::fsync(f.Fd) != 0) {
      const int err = errno;
      Fail(f, IoErrorFromErrno(err, true), err);
    }
    if (!Pending(f) && !PutAtName(f)) {
      const int err = errno;
      Fail(f, IoErrorFromErrno(err, true), err);
    }
    error = TakeIoFault(*f.Io);
  }
  const bool synced = error.Code == 0 && r.HadFile;
  const int folder = synced ? ::dup(r.Folder) : -1;
  // Put in place, the file aside has no name of its own to remove any more.
  if (error.Code == 0) r.Temp[0] = 0;
  {
    IoChecksOff quiet(*f.Io);
    CloseFile(f, at);
    if (error.Code == 0) error = TakeIoFault(*f.Io);
  }
  // Makes the rename itself last; some file systems cannot sync a folder,
  // and the file is whole either way.
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  if (error.Code != 0) {
    if (f.Io->Checks) RunTimeErrorOf(error, at);
    SetIoError(*f.Io, error.Code, error.File, error.SysError, error.Reason);
  }
}

ReplacementWay WayOf(const TextFile& f) {
  const Replacement& r = f.Replacing;
  if (!r.Open || f.Mode != FileMode::Writing) return ReplacementWay::None;
  if (r.Folder >= 0) return r.HadFile ? ReplacementWay::AsideOfFile : ReplacementWay::AsideOfNothing;
  return r.InPlace ? ReplacementWay::InPlace : ReplacementWay::Through;
}
