/*
 * Looks at an input before its job composes, and opens the job's output. OpenJobInput binds and
 * opens the file and hands it to LookAtInput, which peeks at the first line without moving on;
 * LookAtFormInput puts a test of the file's kind before that and closes the file after it. What
 * they find travels in an InputLook, which InputFaultReason and FirstLineAdvice put into words, so
 * these need the encoding or the format the look was made with.
 */
#include "format/job_start.h"

#include <algorithm>
#include <cerrno>
#include <string>

#include "files/textfile_reader.h"
#include "format/body_listing.h"
#include "process/run_time_errors.h"
#include "settings/job_settings.h"
#include "text/utf8.h"

bool FileExists(std::string_view name) { return !name.empty() && TryOpen(name) == 0; }

bool FileReadable(std::string_view name) { return CanReadRegularFile(name); }

namespace {

bool IsContinuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

// A character's first bytes, the rest of it past what was looked at.
bool CutCharacter(std::string_view rest) {
  const auto lead = static_cast<uint8_t>(rest[0]);
  // A lead byte below 0xC2 starts no longer character, so its length of 0 makes the size test
  // false. The bytes E2 96 at the end of the line are two of three, and count as cut.
  const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  return rest.size() < length &&
         std::all_of(rest.begin() + 1, rest.end(), [](char c) { return IsContinuation(static_cast<uint8_t>(c)); });
}

// C0, DEL and C1: what a terminal or a printer may act on.
bool IsControl(char32_t code) { return code < 32 || (code >= 127 && code < 160); }

void LookAtUtf8Line(std::string_view first, bool cut, InputLook& look) {
  constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
  size_t i = first.substr(0, 3) == ByteOrderMark ? 3 : 0;
  // i counts bytes and column characters, so a control character after one two-byte letter is
  // reported in column 2.
  for (uint16_t column = 1; i < first.size(); ++column) {
    char32_t code = 0;
    const size_t length = Utf8Character(first.substr(i), code);
    // Only a line that filled the peek may end inside a character; in a shorter one the same bytes
    // are a fault.
    if (length == 0 && cut && CutCharacter(first.substr(i))) return;
    if (length == 0 || (IsControl(code) && code != '\t')) {
      look.Fault = InputFault::FirstLine;
      look.NotUtf8 = length == 0;
      look.BadChar = length == 0 ? static_cast<uint8_t>(first[i]) : static_cast<uint8_t>(code);
      look.BadColumn = column;
      return;
    }
    i += length;
  }
}

}  // namespace

InputLook LookAtInput(TextFile& input, PageEncoding encoding, bool strip) {
  InputLook look;
  std::string first, stripped;
  PeekText(input, MaxSettingText, first);
  // The result is made a string of its own before first, which it was made from, is assigned.
  if (strip) first = std::string(StrippedLine(first, CharsetOf(encoding), stripped));
  // Asks the file, not first: an empty line leaves first empty too, yet is a line and passes.
  if (AtEnd(input)) {
    look.Fault = InputFault::Empty;
    return look;
  }
  if (encoding == PageEncoding::Utf8) {
    LookAtUtf8Line(first, first.size() == MaxSettingText, look);
    return look;
  }
  const auto bad = std::find_if(first.begin(), first.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 32 || u > 126;
  });
  if (bad != first.end()) {
    look.Fault = InputFault::FirstLine;
    look.BadChar = static_cast<uint8_t>(*bad);
    // Here columns are bytes: a tab after "ab" gives column 3 and character 9.
    look.BadColumn = static_cast<uint16_t>(bad - first.begin() + 1);
    // Looked at again only to choose the advice; the fault found above stands. A line that begins
    // with the bytes C3 A9 is refused for character 195 in column 1, with Utf8Passes true.
    InputLook asUtf8;
    LookAtUtf8Line(first, first.size() == MaxSettingText, asUtf8);
    look.Utf8Passes = asUtf8.Fault == InputFault::None;
  }
  return look;
}

PageEncoding InputEncoding(const PageFormat& format, PageKind kind) {
  // Anything but Text gives UTF-8, ByName too, so the kind must be settled before the call.
  return kind == PageKind::Text ? format.Encoding : PageEncoding::Utf8;
}

std::string InputFaultReason(const InputLook& look, PageEncoding encoding) {
  const std::string where = " in column " + std::to_string(look.BadColumn);
  const std::string bad = std::to_string(look.BadChar);
  switch (look.Fault) {
    case InputFault::Missing: return std::string(RunTimeErrorReason(look.Error, look.SysError));
    case InputFault::NotRegular: return std::string(FileKindWords(look.Kind)) + ", not a regular file";
    case InputFault::Empty: return "the input is empty";
    case InputFault::FirstLine:
      // Tested before NotUtf8, which the code page 437 look leaves false in its result.
      if (encoding == PageEncoding::Cp437) return "the first line holds character " + bad + where;
      if (look.NotUtf8) return "the first line holds byte " + bad + where + ", not UTF-8";
      return "the first line holds control character " + bad + where;
    case InputFault::None: break;
  }
  return std::string();
}

std::string_view FirstLineAdvice(const InputLook& look, const PageFormat& format, PageKind kind) {
  if (kind != PageKind::Text) return "a document's first line is UTF-8 with no control character but tab";
  if (format.Encoding == PageEncoding::Utf8)
    return "with --encoding=utf-8 a first line is UTF-8 with no control character but tab";
  return look.Utf8Passes ? Utf8TakesIt : "a first line holds only characters 32 to 126";
}

InputLook OpenJobInput(IoState& io, TextFile& input, std::string_view name, PageEncoding encoding, bool strip) {
  BindFile(io, input, name);
  // While this lives a failed step leaves its error in io.Pending, where the tests below find it.
  IoChecksOff quiet(io);
  OpenRead(input);
  // A file that opens may still fail at its first read (/proc/self/mem):
  // that is no input either.
  InputLook look = io.Pending == 0 ? LookAtInput(input, encoding, strip) : InputLook{};
  if (io.Pending != 0) {
    const IoFault fault = TakeIoFault(io);
    // Drops what the look made of a failed read, so that it cannot pass for an empty input or a
    // bad first line.
    look = InputLook{};
    look.Fault = InputFault::Missing;
    look.Error = fault.Code;
    look.SysError = fault.SysError;
    if (input.Mode != FileMode::Closed) CloseFile(input);
    // The fault is already held, so an error from the close is taken and dropped.
    TakeIoFault(io);
  }
  return look;
}

InputLook LookAtFormInput(IoState& io, std::string_view name, PageEncoding encoding, bool strip) {
  InputLook look;
  // OpenJobInput would take the empty name for standard input, so it is answered here as a file
  // not found.
  if (name.empty()) {
    look.Fault = InputFault::Missing;
    look.Error = IoFileNotFound;
    look.SysError = ENOENT;
    return look;
  }
  const FileKind kind = KindOf(name);
  // A missing file goes on to the open, which supplies the error numbers for the reason.
  if (kind != FileKind::Missing && kind != FileKind::Regular) {
    look.Fault = InputFault::NotRegular;
    look.Kind = kind;
    return look;
  }
  TextFile input;
  look = OpenJobInput(io, input, name, encoding, strip);
  // After a Missing fault OpenJobInput has closed the file already; an error in closing does not
  // change the look.
  if (input.Mode != FileMode::Closed) {
    IoChecksOff quiet(io);
    CloseFile(input);
    TakeIoFault(io);
  }
  return look;
}

uint32_t CountLines(IoState& io, std::string_view name) {
  TextFile f;
  BindFile(io, f, name);
  OpenRead(f);
  // Saturates rather than wrapping round to 0, which would read as "no lines".
  const uint32_t count = static_cast<uint32_t>(std::min<uint64_t>(SkipToEnd(f), UINT32_MAX));
  CloseFile(f);
  return count;
}

uint32_t CountOpenLines(TextFile& in) {
  const uint64_t start = ReadOffset(in);
  // Held at 4294967295 as in CountLines: 4294967296 lines would otherwise become 0.
  const uint32_t count = static_cast<uint32_t>(std::min<uint64_t>(SkipToEnd(in), UINT32_MAX));
  SeekRead(in, start);
  return count;
}

bool OutputIsInput(const TextFile& input, std::string_view outputName) { return SameFile(input, outputName); }

void OpenJobOutput(TextFile& output, OutputOpen how, SrcLoc at) {
  switch (how) {
    case OutputOpen::Create: OpenCreate(output, at); break;
    case OutputOpen::CreateNew: OpenNew(output, at); break;
    case OutputOpen::Append: OpenAppend(output, at); break;
  }
}
