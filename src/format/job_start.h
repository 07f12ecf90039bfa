// Starting a job: what a job needs before it composes, as plain functions
// that say what they found: whether a file is there to be used, the look at
// the input (its first line, whether it is empty), its count, opening it,
// whether the output is the input, and opening the output in a given way.
// Nothing here asks or shows: the form's job asks its questions and shows
// its notices from what they found, the command line prints its messages,
// both giving a refusal's reason in the words found here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "files/textfile.h"
#include "format/page_format.h"

// True when name is not empty and a file of that name opens for reading and
// writing (it is closed again at once): the test of an output the form asks
// about. Leaves no error pending. So a read-only file counts as missing.
bool FileExists(std::string_view name);

// The test of a file the form reads (its input, the settings file), which
// reads it twice and so cannot take a pipe: true when name is a regular
// file, or a link to one, that can be read. A read-only file will do; a
// FIFO, a device or a folder will not, and is not opened.
bool FileReadable(std::string_view name);

enum class InputFault : uint8_t {
  None,       // the input will do
  Missing,    // it does not open for reading, or its first read fails (Error
              // and SysError say why)
  Empty,      // it holds no line
  FirstLine,  // its first line holds a character outside 32..126 (UTF-8: is
              // not UTF-8, or holds a control character other than tab)
  // The form's input is a folder, a FIFO or a device (Kind), which it cannot
  // read twice.
  NotRegular,
};

// What a look at an input found.
struct InputLook {
  InputFault Fault = InputFault::None;
  uint16_t Error = 0;      // Missing: the open's error number
  int SysError = 0;        // Missing: the system's error number, 0 if none
  uint8_t BadChar = 0;     // FirstLine: the first character outside 32..126
                           // (UTF-8: the control character, or the first byte
                           // that is no part of a UTF-8 character)
  uint16_t BadColumn = 0;  // FirstLine: its column, from 1 (UTF-8: in characters)
  bool NotUtf8 = false;    // FirstLine, UTF-8: BadChar is a byte of no character

  // FirstLine, code page 437: the first line passes the UTF-8 look.
  bool Utf8Passes = false;
  // NotRegular: what is at the name.
  FileKind Kind = FileKind::Regular;
};

// What a job's input is looked at as: a document reads its body as UTF-8
// where it is (text/line_cells.h), so its first line passes as text of
// this machine, as with --encoding=utf-8; text pages in format's encoding.
// kind: what the job writes (output/output_kinds.h's KindOfOutput), not
// ByName.
PageEncoding InputEncoding(const PageFormat& format, PageKind kind);

// The reason an input is refused, in the words every message gives it: the
// system's reason for an open or a first read that failed, "the input is
// empty", "a FIFO, not a regular file", or what the first line holds where.
std::string InputFaultReason(const InputLook& look, PageEncoding encoding);
// Said after the reason of a FirstLine fault of a job with format that
// writes kind: what a first line must be for it (looked at in
// InputEncoding), or Utf8TakesIt where the UTF-8 look would pass it.
std::string_view FirstLineAdvice(const InputLook& look, const PageFormat& format, PageKind kind);
constexpr std::string_view Utf8TakesIt = "--encoding=utf-8 takes it";

// The reason an output that is the input is refused.
constexpr std::string_view OutputIsInputReason = "the output is the input file";

// Tests an input open for reading at its start and leaves it there: the
// first line is looked at, not read (standard input cannot be read twice).
// Tabs, form feeds and graphics in the first line mark a file that is no
// plain text; only its first 255 characters are looked at, and an empty
// first line passes. With Utf8 the first line is text of this machine
// instead: valid UTF-8 (a byte-order mark at its start, and a character cut
// at the 255th byte, allowed) with no control character but tab. Errors
// follow the I/O test as set. With strip, for pages that drop a terminal's
// colour and overstrike (StrippedLine), the first line is looked at as they
// leave it: a man page or a coloured listing is plain text.
InputLook LookAtInput(TextFile& input, PageEncoding encoding = PageEncoding::Cp437, bool strip = false);

// Binds name (empty: standard input) to input, opens it for reading and looks
// at it. An open or a first read that fails gives Missing, with its error
// taken (nothing left pending) and the input closed.
InputLook OpenJobInput(IoState& io, TextFile& input, std::string_view name, PageEncoding encoding = PageEncoding::Cp437,
                       bool strip = false);

// What the form's job finds at the input named name, which it reads twice:
// NotRegular for anything but a regular file (not opened: a FIFO's open
// would wait for a writer), else the look of OpenJobInput, closed again.
// The empty name, standard input for the command line, is Missing here.
// Nothing is left pending.
InputLook LookAtFormInput(IoState& io, std::string_view name, PageEncoding encoding = PageEncoding::Cp437,
                          bool strip = false);

// The lines of the file named name, counted in a pass of their own that runs
// the I/O test after each step.
uint32_t CountLines(IoState& io, std::string_view name);

// The lines of the open input in from where it is read to its end, counted
// in a pass that then goes back there, so that the job reads on from the
// same open: Pre: in is on a file that seeks (OnRegularFile). Runs the I/O
// test after each step.
uint32_t CountOpenLines(TextFile& in);

// True when the open input is the very file outputName names (the empty
// name: the standard output), however the two are named. Writing there would
// empty the input before it is read, or make it grow while it is read.
bool OutputIsInput(const TextFile& input, std::string_view outputName);

enum class OutputOpen : uint8_t {
  Create,     // created, or emptied if it exists
  CreateNew,  // created; only where nothing is at the name
  Append,     // an existing file, written on from its end (the 26 rule); a
              // FIFO or a device just written
};

// Opens the bound output as how says; a failure stops the program with the
// run-time error, which names at.
void OpenJobOutput(TextFile& output, OutputOpen how, SrcLoc at = SrcLoc::current());
