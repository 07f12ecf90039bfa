// An input read twice although it cannot seek (standard input, a pipe, a
// device): what is left of it is kept in a temporary file, which then takes
// its place.
#pragma once

#include "files/textfile.h"

// Pre: f is open for reading. Copies what is left to read of f (what its
// buffer holds, then the rest up to the physical end) into a temporary file
// in $TMPDIR (or /tmp) and makes that f's file, open for reading at its
// start; f keeps its name, so messages name the input as before. The
// temporary has no name from the moment it is made: the system removes it
// when f is closed, and at any end of the program, a crash or a kill too.
// A file that can seek already is left as it is. The error of a failed
// read (100), or of a temporary that cannot be made or written (101),
// follows the I/O test; what was read of f by then is lost.
void KeepForSecondRead(TextFile& f, SrcLoc at = SrcLoc::current());
