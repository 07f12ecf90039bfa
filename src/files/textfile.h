// Text files in the current directory, with the PC run-time's rules: one
// pending error number for all files, reads and writes that do nothing while
// it is set, and the I/O test after each operation that stops the program on
// a pending error (unless the caller turned the tests off to take the error
// itself with LastIoError).
//
// Lines end at CR, CR LF or a bare LF (Linux text files end lines with LF);
// written lines end with CR LF, or LF for a writer that asks for it.
// Character 26 ends the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "files/line_scan.h"
#include "files/program_stop.h"

struct IoState {
  uint16_t Pending = 0;  // the pending error number, shared by all files
  bool Checks = true;    // the I/O test runs after each operation
  // What a plain message of the pending error names: the file (empty
  // names as "standard input" or "standard output") and the system's error
  // number (0 when the error is the run-time's own, such as 106).
  std::string PendingFile;
  int PendingSysError = 0;
};

// Turns the I/O test off for a scope, so the caller can take errors itself.
struct IoChecksOff {
  explicit IoChecksOff(IoState& io) : Io(io), Was(io.Checks) { io.Checks = false; }
  ~IoChecksOff() { Io.Checks = Was; }
  IoChecksOff(const IoChecksOff&) = delete;
  IoChecksOff& operator=(const IoChecksOff&) = delete;
  IoState& Io;
  bool Was;
};

enum class FileMode : uint8_t { Closed, Reading, Writing };

// A file being written to take another's place whole (OpenReplacement):
// Target is the file itself (the name with its symbolic links followed);
// the text goes to Temp, in Target's folder, until the commit renames it
// over Target. Without Temp the text goes into Target in place.
struct Replacement {
  std::string Target;  // empty: the file replaces nothing
  std::string Temp;    // empty: written in place
};

// A file's name is cut to this many characters when it is bound.
constexpr size_t MaxNameLength = 79;

// Large enough that reading and writing cost little more than the copy
// itself (a few hundred system calls for a file of 40 MB), small enough that
// the buffers of a job stay in the processor's cache; the run-time's 128
// bytes survive only in the append rule.
constexpr size_t TextBufferSize = 256 * 1024;

// What ends every line the text files write (EndLine, PutLine), and what a
// caller that lays out several lines at once puts between them; and the
// line end of a writer that asks for Linux text (PutLineLf).
constexpr std::string_view LineEnd = "\r\n";
constexpr std::string_view LineEndLf = "\n";

struct TextFile {
  IoState* Io = nullptr;
  std::string Name;  // at most 79 characters; empty: standard input or output
  FileMode Mode = FileMode::Closed;
  int Fd = -1;
  bool OwnsFd = false;  // false for standard input and output
  unsigned char* Buf = nullptr;
  // Reading: one bit per buffered byte, set where it is CR, LF or 26, so the
  // next line end is found with a few word tests instead of a byte loop.
  uint64_t* Breaks = nullptr;
  size_t Pos = 0;  // reading: next byte; writing: bytes held
  size_t Len = 0;  // reading: bytes in the buffer
  bool SawEnd = false;  // reading: the physical end was reached
  bool FeedsHeld = false;  // reading: the buffer holds a form feed (12)
  std::string LongLine;  // reading: the start of a line that went on past the buffer
  // Writing: the list of open output files that a program stop writes out.
  TextFile* NextOpen = nullptr;
  Replacement Replacing;  // writing: the file it is to replace, if any
  // Writing: the descriptor made non-blocking for the output waiter, and its
  // flags before; -1 while none is.
  int WaitFd = -1;
  int WaitFdFlags = 0;
  // Writing into memory (OpenInMemory): no descriptor; what is written out
  // goes on the end of *Memory, or nowhere while Memory is null.
  bool InMemory = false;
  std::string* Memory = nullptr;

  TextFile() = default;
  ~TextFile();  // writes out what it still holds and closes
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;
};

// Each operation takes the place of its call (SrcLoc), which the run-time
// error message names when the I/O test after it stops the program.

// Binding or opening a file that is still open closes it first, writing out
// what it holds.
void BindFile(IoState& io, TextFile& f, std::string_view name);
void OpenRead(TextFile& f, SrcLoc at = SrcLoc::current());
void OpenCreate(TextFile& f, SrcLoc at = SrcLoc::current());
// Creates the file only where nothing is at its name (not even a dangling
// link): 5 otherwise. The empty name is standard output, as for OpenCreate.
void OpenNew(TextFile& f, SrcLoc at = SrcLoc::current());
void OpenAppend(TextFile& f, SrcLoc at = SrcLoc::current());
// An output that is no file: f is bound to no name and opened for writing
// into memory. What is written is appended to *into as the buffer fills and
// at the close (CloseFile, SyncFile); with into null it is dropped, for a
// pass that wants only to know where things fall. Only f's own operations
// touch *into, which must outlive the open file.
void OpenInMemory(IoState& io, TextFile& f, std::string* into, SrcLoc at = SrcLoc::current());
// Writes out what the file holds (even while an error is pending, so the
// output keeps what was written before it) and closes; 103 if not open.
void CloseFile(TextFile& f, SrcLoc at = SrcLoc::current());

// Reading. ReadText stops before a line end or 26; SkipLine passes one line
// end (CR, CR LF or LF) and stops before 26.
std::string ReadText(TextFile& f, size_t max, SrcLoc at = SrcLoc::current());
// The same into a string the caller keeps, so a loop over many lines does
// not allocate for each one.
void ReadText(TextFile& f, size_t max, std::string& into, SrcLoc at = SrcLoc::current());
void SkipLine(TextFile& f, SrcLoc at = SrcLoc::current());
// What ReadText would give, without reading it: the next read starts at the
// same place. Reads on into the buffer as far as it must, so a line can be
// looked at before it is read where the file cannot be read twice (standard
// input, a pipe). max is at most TextBufferSize.
void PeekText(TextFile& f, size_t max, std::string& into, SrcLoc at = SrcLoc::current());
// Passes everything up to and including space (line ends too), then reads
// the run of characters above space, of which the first 32 count, with the
// FileNumbers rules (text/number_text.h): 106 when it is no number, 0 at
// the end.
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
};
bool ReadLine(TextFile& f, size_t max, TextLine& line, SrcLoc at = SrcLoc::current());
// Passes every line that is left, as SkipLine until AtEnd would, and gives
// how many there were: a last line without a line end counts, and so does a
// line of any length; the text ends at the physical end or a 26, before
// which it stops.
uint64_t SkipToEnd(TextFile& f, SrcLoc at = SrcLoc::current());

// Writing; width pads with spaces in front.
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

// Replacing a file whole, so that a failure never leaves it cut short,
// without changing what the file is: a symbolic link stays a link (the file
// it leads to is replaced, in that file's folder; a link that leads nowhere
// gets that file created, as a write through it would), and the file keeps
// its owner, group and permissions (a first file gets what creating it would
// have given). OpenReplacement binds f to name and opens a temporary file for
// writing beside the target, with the target's owner, group and permissions;
// the text is written as to any output (PutText, EndLine, ...), and an error
// there stays pending for the commit instead of stopping the program.
// CommitReplacement writes the text out and syncs it, renames it over the
// target and syncs the folder. Any failure removes the temporary and stops
// the program with the run-time error; the old file stays as it was (103 for
// a file that is no replacement). Closing f or binding it anew before the
// commit drops the replacement: the temporary goes, the old file stays.
//
// Where a new file would not be the same file (one with other hard links,
// one that is no regular file, one whose owner or group a new file cannot be
// given) or where no temporary can be made beside it (a folder that may not
// be written), the target is written in place instead: emptied at the open,
// written, synced and closed at the commit, with the I/O test after each
// step as for any output, so a failure there leaves it cut short. An existing
// file that may not be written stops the program at the open, either way.
void OpenReplacement(IoState& io, TextFile& f, std::string_view name, SrcLoc at = SrcLoc::current());
void CommitReplacement(TextFile& f, SrcLoc at = SrcLoc::current());

// True when f is open on a regular file and name (cut as BindFile cuts it;
// the empty name: standard output) is that very file, by device and inode,
// however it is named (another path, a link).
bool SameFile(const TextFile& f, std::string_view name);

// True when f is open on a regular file (not a pipe, device or terminal).
bool OnRegularFile(const TextFile& f);

// True when anything is at name (cut as BindFile cuts it): a file, a folder,
// a device, a link even if it leads nowhere. False for the empty name.
bool NameInUse(std::string_view name);

// Opens name for reading and writing and closes it again: 0 on success (also
// for the empty name), else the error number. Nothing is left pending.
uint16_t TryOpen(std::string_view name);

// Gives and clears the pending error.
uint16_t LastIoError(IoState& io);

// The pending error with what its plain message names; cleared as by
// LastIoError.
struct IoFault {
  uint16_t Code = 0;
  std::string File;
  int SysError = 0;
};
IoFault TakeIoFault(IoState& io);

// The I/O test: stops the program with the run-time error when an error is
// pending and the tests are on. Each operation above runs it itself.
void IoTest(IoState& io, SrcLoc at = SrcLoc::current());

// The error number for a failed system call (errno), for opens and writes.
uint16_t IoErrorFromErrno(int err, bool writing);

// Writes out what every open output file still holds; errors are ignored,
// since only a program stop calls it.
void WriteOutOpenFiles();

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
