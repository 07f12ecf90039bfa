// A text file's life: bound to a name, opened for reading or one of the
// ways of writing (the append rule among them), closed; and what a name or
// an open file is.
#include "files/textfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "files/line_scan.h"
#include "files/textfile_internal.h"
#include "process/standard_streams.h"

namespace {

// What a plain message names a file by.
std::string_view MessageName(const TextFile& f, FileMode mode) {
  if (!f.Name.empty()) return f.Name;
  return mode == FileMode::Reading ? "standard input" : "standard output";
}

// The path's folder exists (for telling "file not found" from "path not found").
bool ParentExists(const std::string& name) {
  if (name.find('/') == std::string::npos) return true;
  struct stat st;
  return stat(FolderOf(name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The descriptor an open file reads or writes.
int FdOf(const TextFile& f) { return !f.OwnsFd && f.Mode == FileMode::Reading ? STDIN_FILENO : OutputFd(f); }

// Lets go of the descriptor and buffers, and drops a replacement that was
// not committed; gives close's errno, or 0.
int Release(TextFile& f) {
  int err = 0;
  if (f.Mode == FileMode::Writing) UnregisterOpenFile(&f);
  if (f.OwnsFd)
    f.Out.WaitFd = -1;  // closed below: its flags go with it
  else
    StopWaitingOn(f);
  if (f.OwnsFd && f.Fd >= 0 && ::close(f.Fd) != 0 && errno != EINTR) err = errno;
  f.Fd = -1;
  f.OwnsFd = false;
  f.Mode = FileMode::Closed;
  DropReadBuffer(f.In);
  DropWriteBuffer(f.Out);
  Replacement& r = f.Replacing;
  if (r.Folder >= 0) {
    if (r.Temp[0] != 0) ::unlinkat(r.Folder, r.Temp, 0);
    ::close(r.Folder);
  }
  if (r.Open) r = Replacement{};
  return err;
}

// Closes a file that is bound or opened again; what it holds is written out
// first, and a failure there becomes the pending error.
void Shut(TextFile& f) {
  if (f.Mode == FileMode::Writing && f.Out.Pos > 0) FlushWrite(f);
  if (f.Mode != FileMode::Closed) Release(f);
}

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
    // Appending reads the old tail, so it needs reading as well; a FIFO or a
    // device has no tail, and one held open for reading would never see its
    // reader go. A new file is written at its end too, so that runs
    // appending to it as it is made keep their text.
    constexpr int common = O_CLOEXEC | O_NOCTTY;
    const bool stream = how == WriteOpen::Append && KindOf(f.Name) != FileKind::Regular;
    const int flags = stream                     ? O_WRONLY | common
                      : how == WriteOpen::Append ? O_RDWR | common
                      : how == WriteOpen::New    ? O_WRONLY | O_CREAT | O_EXCL | O_APPEND | common
                                                 : O_WRONLY | O_CREAT | O_TRUNC | common;
    fd = ::open(f.Name.c_str(), flags, 0666);
    if (fd < 0) {
      const int err = errno;
      Fail(f, OpenError(f.Name, err, true), err);
      return;
    }
    struct stat st;
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (how == WriteOpen::Append && regular && !CutAtEndOfText(f, fd)) {
      ::close(fd);
      return;
    }
    // From the cut on every write goes to the end as it is then, so that
    // runs appending at the same time keep each other's text.
    if (how == WriteOpen::Append) {
      const int now = ::fcntl(fd, F_GETFL);
      if (now < 0 || ::fcntl(fd, F_SETFL, now | O_APPEND) != 0) {
        const int err = errno;
        ::close(fd);
        Fail(f, IoErrorFromErrno(err, true), err);
        return;
      }
    }
  }
  f.Fd = fd;
  f.OwnsFd = owns;
  f.Mode = FileMode::Writing;
  TakeWriteBuffer(f, at);
  RegisterOpenFile(&f);
}

}  // namespace

// Out of line, so the reads and writes that check for it stay small.
[[gnu::cold, gnu::noinline]] void Fail(TextFile& f, uint16_t code, int sysError) {
  if (f.Io) SetIoError(*f.Io, code, MessageName(f, f.Mode), sysError);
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

TextFile::~TextFile() {
  WriteOutHeldText(*this);
  Release(*this);
}

void BindFile(IoState& io, TextFile& f, std::string_view name) {
  Shut(f);
  f.Io = &io;
  f.Name = std::string(name);
}

void OpenRead(TextFile& f, SrcLoc at) {
  if (!Pending(f)) Shut(f);
  if (!Pending(f)) {
    int fd = STDIN_FILENO;
    const bool owns = !f.Name.empty();
    if (owns) fd = ::open(f.Name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    struct stat st;
    if (!owns && StandardStreamWasClosed(STDIN_FILENO)) {
      // Named by the mode it was to have, not yet set.
      if (f.Io) SetIoError(*f.Io, IoNotOpenForInput, MessageName(f, FileMode::Reading));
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
      TakeReadBuffer(f, at);
    }
  }
  Check(f, at);
}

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
    f.Out.InMemory = true;
    f.Out.Memory = into;
    TakeWriteBuffer(f, at);
  }
  Check(f, at);
}

void OpenOnSink(IoState& io, TextFile& f, std::string_view name, ByteSink& sink, SrcLoc at) {
  BindFile(io, f, name);
  if (!Pending(f)) {
    f.Mode = FileMode::Writing;
    f.Out.Sink = &sink;
    TakeWriteBuffer(f, at);
  }
  Check(f, at);
}

void DropReplacement(TextFile& f) {
  f.Out.Pos = 0;
  if (f.Mode != FileMode::Closed) Release(f);
}

void CloseFile(TextFile& f, SrcLoc at) {
  if (f.Mode == FileMode::Closed) {
    Fail(f, IoNotOpen);
  } else {
    if (f.Mode == FileMode::Writing && f.Out.Pos > 0) FlushWrite(f);
    const int err = Release(f);
    if (err != 0) Fail(f, IoErrorFromErrno(err, true), err);
  }
  Check(f, at);
}

bool OnRegularFile(const TextFile& f) {
  struct stat st;
  return f.Mode != FileMode::Closed && ::fstat(FdOf(f), &st) == 0 && S_ISREG(st.st_mode);
}

uint64_t FileBytes(const TextFile& f) {
  struct stat st;
  if (f.Mode == FileMode::Closed || ::fstat(FdOf(f), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  return static_cast<uint64_t>(st.st_size);
}

bool NameInUse(std::string_view name) { return NameLookUpError(name) == 0; }

int NameLookUpError(std::string_view name) {
  struct stat st;
  if (name.empty()) return ENOENT;
  return ::lstat(std::string(name).c_str(), &st) == 0 ? 0 : errno;
}

bool SameFile(const TextFile& f, std::string_view name) {
  if (f.Mode == FileMode::Closed) return false;
  struct stat open, named;
  if (::fstat(FdOf(f), &open) != 0 || !S_ISREG(open.st_mode)) return false;
  if (name.empty()) {
    if (::fstat(StandardOutputFd(), &named) != 0) return false;
  } else if (::stat(std::string(name).c_str(), &named) != 0) {
    return false;
  }
  return open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

FileKind KindOf(std::string_view name) {
  struct stat st;
  if (name.empty() || ::stat(std::string(name).c_str(), &st) != 0) return FileKind::Missing;
  if (S_ISREG(st.st_mode)) return FileKind::Regular;
  if (S_ISDIR(st.st_mode)) return FileKind::Folder;
  if (S_ISFIFO(st.st_mode)) return FileKind::Fifo;
  if (S_ISCHR(st.st_mode)) return FileKind::CharDevice;
  if (S_ISBLK(st.st_mode)) return FileKind::BlockDevice;
  return FileKind::Socket;  // the one kind left once the links are followed
}

std::string_view FileKindWords(FileKind kind) {
  switch (kind) {
    case FileKind::Missing: return "missing";
    case FileKind::Regular: return "a regular file";
    case FileKind::Folder: return "a folder";
    case FileKind::Fifo: return "a FIFO";
    case FileKind::CharDevice: return "a character device";
    case FileKind::BlockDevice: return "a block device";
    case FileKind::Socket: return "a socket";
  }
  return "";
}

bool CanReadRegularFile(std::string_view name) {
  if (KindOf(name) != FileKind::Regular) return false;
  // Not blocking, and looked at again once open: the name may have changed
  // to a FIFO since.
  const int fd = ::open(std::string(name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  struct stat st;
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  return regular;
}

uint16_t TryOpen(std::string_view name) {
  if (name.empty()) return 0;
  const std::string path(name);
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return OpenError(path, errno, false);
  ::close(fd);
  return 0;
}
