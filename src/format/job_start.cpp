#include "format/job_start.h"

#include <algorithm>
#include <string>

#include "files/textfile_reader.h"
#include "format/job_settings.h"

bool FileExists(std::string_view name) { return !name.empty() && TryOpen(name) == 0; }

InputLook LookAtInput(TextFile& input) {
  InputLook look;
  std::string first;
  PeekText(input, MaxSettingText, first);
  if (AtEnd(input)) {
    look.Fault = InputFault::Empty;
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

InputLook OpenJobInput(IoState& io, TextFile& input, std::string_view name) {
  BindFile(io, input, name);
  {
    IoChecksOff quiet(io);
    OpenRead(input);
    if (io.Pending != 0) {
      const IoFault fault = TakeIoFault(io);
      InputLook look;
      look.Fault = InputFault::Missing;
      look.Error = fault.Code;
      look.SysError = fault.SysError;
      return look;
    }
  }
  return LookAtInput(input);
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
