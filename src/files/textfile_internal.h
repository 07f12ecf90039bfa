// What the parts of the text-file layer (textfile*.cpp) share and nothing
// else may use: the pending error, the buffers and the open-file list.
#pragma once

#include <cstdint>
#include <string>

#include "files/textfile.h"

// The error, unless one is pending already; sysError is errno where the
// system gave one.
void Fail(TextFile& f, uint16_t code, int sysError = 0);

inline bool Pending(const TextFile& f) { return f.Io && f.Io->Pending != 0; }

// The I/O test after an operation. A replacement's errors wait for its
// commit, which removes the temporary before it stops the program; one
// written in place has none to remove.
inline void Check(TextFile& f, const SrcLoc& at) {
  if (f.Io && f.Io->Pending != 0 && f.Io->Checks && f.Replacing.Temp.empty()) IoTest(*f.Io, at);
}

// The folder a path names its file in ("." for a bare name).
std::string FolderOf(const std::string& name);

// The error of an open that failed with err: "path not found" where the
// path's folder does not exist.
uint16_t OpenError(const std::string& name, int err, bool writing);

// A read's or a write's buffer for f; a failed memory request stops the
// program, as every other one does.
void TakeBuffer(TextFile& f, bool reading, const SrcLoc& at);

// Puts an output on the list whose held text a program stop writes out.
void RegisterOpenFile(TextFile* f);
