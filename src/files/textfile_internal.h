// What the parts of the text-file layer (textfile*.cpp) share and nothing
// else may use: the pending error of a file, the buffers' lives, the write
// out and the open-file list.
#pragma once

#include <cstdint>
#include <string>

#include "files/textfile.h"
#include "process/standard_streams.h"

// The error, unless one is pending already; sysError is errno where the
// system gave one. The file is named as its plain message names it.
[[gnu::cold]] void Fail(TextFile& f, uint16_t code, int sysError = 0);

inline bool Pending(const TextFile& f) { return f.Io && f.Io->Pending != 0; }

// The I/O test after an operation. The errors of a replacement written
// aside wait for its commit, which drops the text before it stops the
// program; one written in place has none to drop.
inline void Check(TextFile& f, const SrcLoc& at) {
  if (f.Io && f.Io->Pending != 0 && f.Io->Checks && f.Replacing.Folder < 0) IoTest(*f.Io, at);
}

// Standard output is looked up at each write: while the screen is on the
// terminal it is a spool. An output into memory or a sink has no
// descriptor (-1): it is no standard output.
inline int OutputFd(const TextFile& f) {
  if (f.Out.InMemory || f.Out.Sink) return -1;
  return f.OwnsFd ? f.Fd : StandardOutputFd();
}

// The folder a path names its file in ("." for a bare name).
std::string FolderOf(const std::string& name);

// The error of an open that failed with err: "path not found" where the
// path's folder does not exist.
uint16_t OpenError(const std::string& name, int err, bool writing);

// The buffers of a file just opened for reading (textfile_reader.cpp) or
// writing (textfile_writer.cpp), empty; a failed memory request stops the
// program, as every other one does. Dropped at the close.
void TakeReadBuffer(TextFile& f, const SrcLoc& at);
void DropReadBuffer(ReadBuffer& in);
void TakeWriteBuffer(TextFile& f, const SrcLoc& at);
void DropWriteBuffer(WriteBuffer& out);

// Writes out what the buffer holds; a failure sets the error and drops it.
void FlushWrite(TextFile& f);
// The same for an output the program lets go of (its end, a stop), errors
// ignored.
void WriteOutHeldText(TextFile& f);
// Gives the descriptor made non-blocking for the output waiter its flags
// back.
void StopWaitingOn(TextFile& f);

// Puts an output on the list whose held text a program stop writes out, or
// takes it off.
void RegisterOpenFile(TextFile* f);
void UnregisterOpenFile(TextFile* f);
