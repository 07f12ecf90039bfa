#include "format/job_start.h"

#include <algorithm>
#include <string>

#include "files/textfile_reader.h"
#include "format/job_settings.h"
#include "text/utf8.h"

bool FileExists(std::string_view name) { return !name.empty() && TryOpen(name) == 0; }

bool FileReadable(std::string_view name) { return CanReadRegularFile(name); }

namespace {

bool IsContinuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

// A character's first bytes, the rest of it past what was looked at.
bool CutCharacter(std::string_view rest) {
  const auto lead = static_cast<uint8_t>(rest[0]);
  const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  return rest.size() < length &&
         std::all_of(rest.begin() + 1, rest.end(), [](char c) { return IsContinuation(static_cast<uint8_t>(c)); });
}

// C0, DEL and C1: what a terminal or a printer may act on.
bool IsControl(char32_t code) { return code < 32 || (code >= 127 && code < 160); }

void LookAtUtf8Line(std::string_view first, bool cut, InputLook& look) {
  constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
  size_t i = first.substr(0, 3) == ByteOrderMark ? 3 : 0;
  for (uint16_t column = 1; i < first.size(); ++column) {
    char32_t code = 0;
    const size_t length = Utf8Character(first.substr(i), code);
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

InputLook LookAtInput(TextFile& input, PageEncoding encoding) {
  InputLook look;
  std::string first;
  PeekText(input, MaxSettingText, first);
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
    look.BadColumn = static_cast<uint16_t>(bad - first.begin() + 1);
  }
  return look;
}

InputLook OpenJobInput(IoState& io, TextFile& input, std::string_view name, PageEncoding encoding) {
  BindFile(io, input, name);
  IoChecksOff quiet(io);
  OpenRead(input);
  // A file that opens may still fail at its first read (/proc/self/mem):
  // that is no input either.
  InputLook look = io.Pending == 0 ? LookAtInput(input, encoding) : InputLook{};
  if (io.Pending != 0) {
    const IoFault fault = TakeIoFault(io);
    look = InputLook{};
    look.Fault = InputFault::Missing;
    look.Error = fault.Code;
    look.SysError = fault.SysError;
    if (input.Mode != FileMode::Closed) CloseFile(input);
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

bool OutputIsInput(const TextFile& input, std::string_view outputName) { return SameFile(input, outputName); }

void OpenJobOutput(TextFile& output, OutputOpen how, SrcLoc at) {
  switch (how) {
    case OutputOpen::Create: OpenCreate(output, at); break;
    case OutputOpen::CreateNew: OpenNew(output, at); break;
    case OutputOpen::Append: OpenAppend(output, at); break;
  }
}
