// Reading a text file opened by OpenRead (files/textfile.h): text up to a
// line end, whole lines in one call, characters, numbers, a look ahead, the
// count of the lines left, and places to come back to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "files/textfile.h"

// The most of one line that ReadNumber passes or takes as its run, and that
// a reader of short lines passes with SkipLineWithin: a file whose lines
// never end (a hostile one) fails there with error 100 (EFBIG), or 106 for
// the run, instead of being read for ever.
constexpr size_t LineReadLimit = 64 * 1024;

// ReadText stops before a line end or 26; SkipLine passes one line end (CR,
// CR LF or LF) and stops before 26.
std::string ReadText(TextFile& f, size_t max, SrcLoc at = SrcLoc::current());
// The same into a string the caller keeps, so a loop over many lines does
// not allocate for each one.
void ReadText(TextFile& f, size_t max, std::string& into, SrcLoc at = SrcLoc::current());
void SkipLine(TextFile& f, SrcLoc at = SrcLoc::current());
// SkipLine for a line of at most most bytes from here: past them it fails
// with error 100 (EFBIG).
void SkipLineWithin(TextFile& f, size_t most, SrcLoc at = SrcLoc::current());
// What ReadText would give, without reading it: the next read starts at the
// same place. Reads on into the buffer as far as it must, so a line can be
// looked at before it is read where the file cannot be read twice (standard
// input, a pipe). max is at most TextBufferSize.
void PeekText(TextFile& f, size_t max, std::string& into, SrcLoc at = SrcLoc::current());
// Passes everything up to and including space (line ends too), then reads
// the run of characters above space, whole, with the FileNumbers rules
// (text/number_text.h): 106 when it is no number, 0 at the end.
int32_t ReadNumber(TextFile& f, SrcLoc at = SrcLoc::current());
uint8_t ReadChar(TextFile& f, SrcLoc at = SrcLoc::current());
bool AtEnd(TextFile& f, SrcLoc at = SrcLoc::current());
// Places in a file open for reading that can seek (a regular file), for a
// reader that comes back to where it has been: the offset from the file's
// start of the next character a read gives, and a jump after which the reads
// go on from offset. Where the file cannot seek (a pipe), the error of a
// failed read.
uint64_t ReadOffset(TextFile& f, SrcLoc at = SrcLoc::current());
void SeekRead(TextFile& f, uint64_t offset, SrcLoc at = SrcLoc::current());

// One line as ReadText with max and then SkipLine give it, in one call:
// false, with nothing read, where AtEnd would be true. The text is a view
// that lives until the next operation on f (it points into the buffer where
// the line lies whole in it); FormFeed tells whether it holds a 12. A max
// of TextBufferSize or more counts as TextBufferSize - 1.
struct TextLine {
  std::string_view Text;
  bool FormFeed = false;
  bool Cut = false;  // the line went on past max: Text is its start
};
bool ReadLine(TextFile& f, size_t max, TextLine& line, SrcLoc at = SrcLoc::current());
// Passes every line that is left, as SkipLine until AtEnd would, and gives
// how many there were: a last line without a line end counts, and so does a
// line of any length; the text ends at the physical end or a 26, before
// which it stops.
uint64_t SkipToEnd(TextFile& f, SrcLoc at = SrcLoc::current());

// Where the text ended at a 26 before the file's physical end.
struct TextEnd {
  bool InLine = false;  // the 26 came in the middle of the last line read
  uint64_t After = 0;   // bytes after it, to the physical end
};
// True, with end told, when the next byte is a 26 (where ReadLine gave
// false, the text ended there). The file is then read to its physical end,
// or only looked at where it is a regular file.
bool StoppedAtEndOfText(TextFile& f, TextEnd& end, SrcLoc at = SrcLoc::current());

// Called before each read of a file from the system, with the file: where a
// test slows the reads down or changes the file between them. nullptr: none.
using BeforeRead = void (*)(const TextFile& f);
void SetBeforeRead(BeforeRead hook);
