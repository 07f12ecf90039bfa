// An input read twice although it cannot seek (standard input, a pipe, a
// device): what is left of it is kept in a temporary file, which then takes
// its place.
#pragma once

#include <cstdint>

#include "files/textfile.h"

// The most of an input that is kept: past any real text (some two million
// pages), short of what fills the memory of a usual machine, where the
// temporary folder so often is.
constexpr uint64_t MaxKeptInput = uint64_t{4} << 30;

// Pre: f is open for reading. Copies what is left to read of f (what its
// buffer holds, then the rest up to the physical end) into a temporary file
// in $TMPDIR (or /tmp) and makes that f's file, open for reading at its
// start; f keeps its name, so messages name the input as before. The
// temporary has no name from the moment it is made: the system removes it
// when f is closed, and at any end of the program, a crash or a kill too.
// A file that can seek already is left as it is. A stop signal while the
// copy waits for more stops the program at once. The error of a failed
// read (100), of an input of more than limit bytes (101, which says so),
// or of a temporary that cannot be made or written (101, naming the
// temporary folder) follows the I/O test; what was read of f by then is
// lost.
void KeepForSecondRead(TextFile& f, uint64_t limit = MaxKeptInput, SrcLoc at = SrcLoc::current());
