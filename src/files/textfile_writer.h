// Writing a text file opened by OpenCreate, OpenNew, OpenAppend,
// OpenInMemory or OpenReplacement (files/textfile.h): text, characters,
// numbers and lines into a buffer that is written out as it fills, at the
// close and by every program stop; and the wait for an output that cannot
// take more now.
#pragma once

#include <string_view>

#include "files/textfile.h"

// What ends every line the text files write (EndLine, PutLine), and what a
// caller that lays out several lines at once puts between them; and the
// line end of a writer that asks for Linux text (PutLineLf).
constexpr std::string_view LineEnd = "\r\n";
constexpr std::string_view LineEndLf = "\n";

// Width pads with spaces in front.
void PutText(TextFile& f, std::string_view text, int width = 0, SrcLoc at = SrcLoc::current());
void PutChar(TextFile& f, uint8_t ch, int width = 0, SrcLoc at = SrcLoc::current());
void PutNumber(TextFile& f, int32_t value, int width = 0, SrcLoc at = SrcLoc::current());
void EndLine(TextFile& f, SrcLoc at = SrcLoc::current());
// PutText and EndLine in one call.
void PutLine(TextFile& f, std::string_view text, int width = 0, SrcLoc at = SrcLoc::current());
// The same with LineEndLf, for writers that end their lines as Linux text
// files do.
void PutLineLf(TextFile& f, std::string_view text, int width = 0, SrcLoc at = SrcLoc::current());

// Writes out what an output file holds and waits until it is on the disk,
// for a file that is to replace another only once it is whole. 103 if not
// open, 105 if open for reading; standard output is only written out.
void SyncFile(TextFile& f, SrcLoc at = SrcLoc::current());

// Writes out what every open output file still holds; errors are ignored,
// since only a program stop calls it.
void WriteOutOpenFiles();
// The same from the stop signal's alarm, async-signal-safe: only outputs
// that are regular files (which take it without waiting), each up to the
// last line end it holds, so the file ends at a whole line; one whose
// write-out the alarm cut into is left as it is.
void WriteOutOpenFilesNow();

// The wait for an output that cannot take more now (a pipe or FIFO whose
// reader is slow, say): called with its descriptor, it returns when the
// write may be tried again, and keeps the screen alive meanwhile. The
// terminal backend sets one. With it, an output's descriptor is made
// non-blocking at its first write out, once per file, and gets its flags
// back when the file lets go of it (standard output is the shell's too);
// without it, writes wait in the system as they always did. The waiter may
// stop the program: the file then holds only what is still to be written.
using OutputWaiter = void (*)(int fd);
void SetOutputWaiter(OutputWaiter waiter);
