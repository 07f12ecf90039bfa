// Text files in the current directory, with the PC run-time's rules for
// their errors (files/textfile_errors.h). Here: a file, its name, its
// opening and closing, and what a name or an open file is. Reading is in
// files/textfile_reader.h, writing in files/textfile_writer.h.
//
// Lines end at CR, CR LF or a bare LF (Linux text files end lines with LF);
// written lines end with CR LF, or LF for a writer that asks for it.
// Character 26 ends the text.
#pragma once

#include <climits>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "files/line_scan.h"
#include "files/textfile_errors.h"
#include "process/run_time_errors.h"

enum class FileMode : uint8_t { Closed, Reading, Writing };

// A file being written to take another's place whole (OpenReplacement).
// Aside: the text goes to a file of its own in Target's folder (held open
// as Folder), with no name while the system allows (else a short name of
// its own, Temp), until the commit puts it at TargetName. Without Folder
// the text goes to the name itself: into the file in place (InPlace), or
// through to a stream (standard output, a FIFO, a device).
struct Replacement {
  bool Open = false;       // opened by OpenReplacement, not yet committed
  bool OnlyNew = false;    // the commit puts it only where nothing is
  bool HadFile = false;    // something was at the name at the open
  bool InPlace = false;    // a regular file written in place
  bool Untouched = false;  // in place, and nothing written yet: the file is as it was
  int Folder = -1;         // aside: Target's folder
  std::string Target;      // aside: the file replaced, its links followed
  std::string TargetName;  // aside: Target's name in Folder
  char Temp[24] = "";      // aside: the file's own name in Folder while it has one
};

// The longest name the system opens (PATH_MAX less its NUL). A name is
// kept whole, never cut: a cut name is another file's.
constexpr size_t MaxNameLength = PATH_MAX - 1;

// Large enough that reading and writing cost little more than the copy
// itself (a few hundred system calls for a file of 40 MB), small enough that
// the buffers of a job stay in the processor's cache; the run-time's 128
// bytes survive only in the append rule.
constexpr size_t TextBufferSize = 256 * 1024;

struct TextFile;

// Where an output that is no file sends its bytes (OpenOnSink): a print job
// streaming to its server, say. Take gets them in order, as the buffer fills
// and at the close; false when they could not go, Reason saying why in
// words a message can end with.
struct ByteSink {
  virtual ~ByteSink() = default;
  virtual bool Take(std::string_view bytes) = 0;
  virtual std::string Reason() const = 0;
};

// What a file open for reading holds (files/textfile_reader.h).
struct ReadBuffer {
  unsigned char* Buf = nullptr;
  // One bit per buffered byte, set where it is CR, LF or 26, so the next
  // line end is found with a few word tests instead of a byte loop.
  uint64_t* Breaks = nullptr;
  size_t Pos = 0;          // the next byte
  size_t Len = 0;          // bytes in the buffer
  bool SawEnd = false;     // the physical end was reached
  bool FeedsHeld = false;  // the buffer holds a form feed (12)
  // A line was ended by a 26 in its middle, which ends the text.
  bool EndOfTextInLine = false;
  std::string LongLine;  // the start of a line that went on past the buffer
};

// What a file open for writing holds (files/textfile_writer.h).
struct WriteBuffer {
  unsigned char* Buf = nullptr;
  size_t Pos = 0;  // bytes held
  // The list of open output files that a program stop writes out.
  TextFile* NextOpen = nullptr;
  // The descriptor made non-blocking for the output waiter, and its flags
  // before; -1 while none is.
  int WaitFd = -1;
  int WaitFdFlags = 0;
  // Set while the buffer is being written out, for the stop signal's alarm.
  volatile sig_atomic_t Flushing = 0;
  // Writing into memory (OpenInMemory): no descriptor; what is written out
  // goes on the end of *Memory, or nowhere while Memory is null.
  bool InMemory = false;
  std::string* Memory = nullptr;
  // Writing into a sink (OpenOnSink): no descriptor either.
  ByteSink* Sink = nullptr;
};

struct TextFile {
  IoState* Io = nullptr;
  std::string Name;  // as bound, whole; empty: standard input or output
  FileMode Mode = FileMode::Closed;
  int Fd = -1;
  bool OwnsFd = false;    // false for standard input and output
  ReadBuffer In;          // while Mode is Reading
  WriteBuffer Out;        // while Mode is Writing
  Replacement Replacing;  // writing: the file it is to replace, if any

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
// An existing file, written on from its end after the append rule's cut; a
// FIFO or a device is just written, never cut.
void OpenAppend(TextFile& f, SrcLoc at = SrcLoc::current());
// An output that is no file: f is bound to no name and opened for writing
// into memory. What is written is appended to *into as the buffer fills and
// at the close (CloseFile, SyncFile); with into null it is dropped, for a
// pass that wants only to know where things fall. Only f's own operations
// touch *into, which must outlive the open file.
void OpenInMemory(IoState& io, TextFile& f, std::string* into, SrcLoc at = SrcLoc::current());
// An output whose bytes go to sink, as they would to a file: f is bound to
// name (what an error's message names it by) and opened for writing. A sink
// that refuses bytes is error 101 with its Reason, pending as any write's.
// Nothing is on the open-file list: a stop does not write out what f still
// holds, since the sink's owner calls off what it had begun. The sink must
// outlive the open file.
void OpenOnSink(IoState& io, TextFile& f, std::string_view name, ByteSink& sink, SrcLoc at = SrcLoc::current());
// Writes out what the file holds (even while an error is pending, so the
// output keeps what was written before it) and closes; 103 if not open.
void CloseFile(TextFile& f, SrcLoc at = SrcLoc::current());

// Replacing a file whole, so that a failure or a stop of any kind (a kill
// too) leaves the old file as it was, without changing what the file is: a
// symbolic link stays a link (the file it leads to is replaced, in that
// file's folder; a link that leads nowhere gets that file created, as a
// write through it would), and the file keeps its owner, group and
// permissions (a first file gets what creating it would have given: the
// umask, the folder's default ACL).
//
// OpenReplacement binds f to name and opens, in the target's folder, a file
// of its own for the text: one with no name where the file system has them
// (O_TMPFILE), so that nothing of it is left by any end of the process;
// else one with a short name of its own, which every stop removes by that
// name (never by the user's). The text is written as to any output
// (PutText, EndLine, ...), and an error there stays pending for the commit
// instead of stopping the program. CommitReplacement writes the text out,
// syncs it where it replaces a file, puts it at the name (OnlyNew: only
// where nothing is there by then, else error 5 with EEXIST and the file
// there untouched), and syncs the folder. Any failure drops the text and
// stops the program with the run-time error (with the I/O test off it is
// left pending instead, for a caller that reports it and goes on); the old
// file stays as it was (103 for a file that is no replacement). A name in a
// circle of links fails at the open with the system's reason. Closing f,
// binding it anew or DropReplacement before the commit drops the
// replacement: the text goes, the old file stays.
//
// Where a new file would not be the same file (one with other hard links,
// one whose owner or group a new file cannot be given) or where no file can
// be made beside it (a folder that may not be written), the target is
// written in place instead: emptied at its first write out (a stop before
// it leaves it as it was), written, synced and closed at the commit, with
// the I/O test after each step as for any output, so a failure there leaves
// it cut short. What is no regular file (standard output as the empty name,
// a FIFO, a device, a name the proc file system gives such as /dev/stdout)
// is written through, never emptied. An existing file that may not be
// written stops the program at the open, either way.
enum class ReplaceMode : uint8_t { Overwrite, OnlyNew };
void OpenReplacement(IoState& io, TextFile& f, std::string_view name, ReplaceMode mode = ReplaceMode::Overwrite,
                     SrcLoc at = SrcLoc::current());
void CommitReplacement(TextFile& f, SrcLoc at = SrcLoc::current());
// Closes f without a write out: an open replacement is dropped (the text
// aside goes; one in place keeps what it had written), errors ignored.
void DropReplacement(TextFile& f);

// How an open replacement's text reaches its name, for what a caller tells
// of a replacement it drops: not at all until the commit (Aside, with the
// old file at the name or with nothing there), in place, or through to a
// stream. None for a file that is no open replacement.
enum class ReplacementWay : uint8_t { None, AsideOfFile, AsideOfNothing, InPlace, Through };
ReplacementWay WayOf(const TextFile& f);

// True when f is open on a regular file and name (the empty name: standard
// output) is that very file, by device and inode,
// however it is named (another path, a link).
bool SameFile(const TextFile& f, std::string_view name);

// True when f is open on a regular file (not a pipe, device or terminal).
bool OnRegularFile(const TextFile& f);
// The size of the regular file f is open on, now; 0 for anything else.
uint64_t FileBytes(const TextFile& f);

// True when anything is at name: a file, a folder, a device, a link even if
// it leads nowhere. False for the empty name.
bool NameInUse(std::string_view name);
// Why NameInUse is false: the system's error for the look at name (ENOENT:
// nothing there; EACCES: a folder on the way may not be searched; ENOTDIR:
// a file on the way), ENOENT for the empty name; 0 where something is.
int NameLookUpError(std::string_view name);

// What is at a name, its symbolic links followed (Missing also where it
// cannot be looked at).
enum class FileKind : uint8_t { Missing, Regular, Folder, Fifo, CharDevice, BlockDevice, Socket };
FileKind KindOf(std::string_view name);
// The kind in a message's words: "a folder", "a FIFO", "a character
// device", ...
std::string_view FileKindWords(FileKind kind);

// True when name is a regular file (or a link to one) that opens for
// reading; it is closed again at once. Nothing else is opened: the open of
// a FIFO would wait for a writer, and its reads would wait for ever.
bool CanReadRegularFile(std::string_view name);

// Opens name for reading and writing and closes it again: 0 on success (also
// for the empty name), else the error number. Nothing is left pending.
uint16_t TryOpen(std::string_view name);
