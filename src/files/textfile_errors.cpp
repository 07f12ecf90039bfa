/*
 * Keeps the first failure in an IoState until a caller takes it or the I/O test stops the program
 * with it. Taking empties the whole record, and only then can a later failure be recorded.
 */
#include "files/textfile_errors.h"

#include <cerrno>
#include <utility>

#include "process/program_stop.h"

void SetIoError(IoState& io, uint16_t code, std::string_view file, int sysError, std::string_view reason) {
  if (io.Pending != 0) return;
  io.Pending = code;
  io.PendingFile = file;
  io.PendingSysError = sysError;
  io.PendingReason = reason;
}

uint16_t LastIoError(IoState& io) { return TakeIoFault(io).Code; }

IoFault TakeIoFault(IoState& io) {
  IoFault fault{io.Pending, std::move(io.PendingFile), io.PendingSysError, std::move(io.PendingReason)};
  io.Pending = 0;
  // A moved-from string is valid but its text is unspecified, so both strings are cleared
  // explicitly.
  io.PendingFile.clear();
  io.PendingSysError = 0;
  io.PendingReason.clear();
  return fault;
}

void RunTimeErrorOf(const IoFault& fault, SrcLoc at) {
  RunTimeError(fault.Code, at, {fault.File, fault.SysError, fault.Reason});
}

void IoTest(IoState& io, SrcLoc at) {
  if (io.Checks && io.Pending != 0) RunTimeErrorOf(TakeIoFault(io), at);
}

uint16_t IoErrorFromErrno(int err, bool writing) {
  switch (err) {
    case ENOENT: return IoFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return IoPathNotFound;
    case EMFILE:
    case ENFILE: return IoTooManyFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY:
    case EEXIST: return IoAccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return IoDiskFull;
    // EIO, for one, lands here: IoDiskFull when writing, IoDiskRead when reading. No other case
    // looks at writing.
    default: return writing ? IoDiskFull : IoDiskRead;
  }
}
