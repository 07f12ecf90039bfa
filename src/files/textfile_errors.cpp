#include "files/textfile_errors.h"

#include <cerrno>
#include <utility>

#include "process/program_stop.h"

void SetIoError(IoState& io, uint16_t code, std::string_view file, int sysError) {
  if (io.Pending != 0) return;
  io.Pending = code;
  io.PendingFile = file;
  io.PendingSysError = sysError;
}

uint16_t LastIoError(IoState& io) { return TakeIoFault(io).Code; }

IoFault TakeIoFault(IoState& io) {
  IoFault fault{io.Pending, std::move(io.PendingFile), io.PendingSysError};
  io.Pending = 0;
  io.PendingFile.clear();
  io.PendingSysError = 0;
  return fault;
}

void IoTest(IoState& io, SrcLoc at) {
  if (io.Checks && io.Pending != 0) {
    const IoFault fault = TakeIoFault(io);
    RunTimeError(fault.Code, at, {fault.File, fault.SysError});
  }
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
    default: return writing ? IoDiskFull : IoDiskRead;
  }
}
