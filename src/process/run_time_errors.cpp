#include "process/run_time_errors.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The program's name for plain run-time error messages; empty: the
// run-time's own message. Process-wide, as the stop that writes it.
char plainProgram[32] = "";

// "Runtime error NNN at SSSS:OOOO.", SSSS:OOOO naming the failing call's
// place in the code (SourceFileCode of its source file, and its line).
size_t FormatMessage(char (&text)[256], uint16_t code, const SrcLoc& at) {
  const int n =
      std::snprintf(text, sizeof text, "Runtime error %03u at %04X:%04X.", static_cast<unsigned>(code),
                    static_cast<unsigned>(SourceFileCode(at.file_name())), static_cast<unsigned>(at.line() & 0xFFFF));
  return n > 0 ? static_cast<size_t>(n) : 0;
}

// Printable's text written into out without the heap, as far as room goes
// (an escape is never cut); gives its length, and in used how much of text
// it holds.
size_t EscapeInto(std::string_view text, char* out, size_t room, size_t& used) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  size_t n = 0;
  const auto put = [&](std::string_view piece) {
    if (n + piece.size() > room) return false;
    for (const char c : piece) out[n++] = c;
    return true;
  };
  const auto hex = [&](uint8_t byte) {
    const char escape[] = {'\\', 'x', Hex[byte >> 4], Hex[byte & 15]};
    return put(std::string_view(escape, sizeof escape));
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<uint8_t>(text[i]);
    const bool c1 = byte == 0xC2 && i + 1 < text.size() && static_cast<uint8_t>(text[i + 1]) >= 0x80 &&
                    static_cast<uint8_t>(text[i + 1]) < 0xA0;
    bool fits = true;
    if (byte == '\n')
      fits = put("\\n");
    else if (byte == '\t')
      fits = put("\\t");
    else if (byte == '\r')
      fits = put("\\r");
    else if (byte < 32 || byte == 127)
      fits = hex(byte);
    else if (c1)
      fits = n + 8 <= room && hex(byte) && hex(static_cast<uint8_t>(text[++i]));
    else
      fits = put(text.substr(i, 1));
    if (!fits) break;
    used = i + 1;
  }
  return n;
}

// The name Printable in at most room bytes: a name too long for them keeps
// its start and its end around "...", so the message keeps its reason.
size_t ShownName(std::string_view name, char* out, size_t room) {
  size_t used = 0;
  const size_t whole = EscapeInto(name, out, room, used);
  if (used == name.size() || room < 8) return whole;
  constexpr std::string_view cut = "...";
  const size_t tailRoom = (room - cut.size()) / 2, headRoom = room - cut.size() - tailRoom;
  size_t n = EscapeInto(name, out, headRoom, used);
  for (const char c : cut) out[n++] = c;
  // The longest end of the name whose escapes fit.
  for (size_t k = std::min(tailRoom, name.size() - used); k > 0; --k) {
    size_t tailUsed = 0;
    const size_t t = EscapeInto(name.substr(name.size() - k), out + n, tailRoom, tailUsed);
    if (tailUsed == k) return n + t;
  }
  return n;
}

// The plain message without the heap, cut to fit text with a byte to spare.
size_t FormatPlainMessage(char (&text)[256], std::string_view program, uint16_t code, const FaultDetail& detail) {
  const std::string_view reason = detail.Reason.empty() ? RunTimeErrorReason(code, detail.SysError) : detail.Reason;
  const std::string_view after = detail.File.empty() ? "" : ": ";
  // Room for the name once the rest is in, with the number's five digits.
  const size_t rest = program.size() + 2 + after.size() + reason.size() + 14;
  char file[256];
  const size_t fileLength = ShownName(detail.File, file, rest < sizeof file ? sizeof file - 1 - rest : 0);
  const int n =
      std::snprintf(text, sizeof text, "%.*s: %.*s%.*s%.*s (error %u)", static_cast<int>(program.size()),
                    program.data(), static_cast<int>(fileLength), file, static_cast<int>(after.size()), after.data(),
                    static_cast<int>(reason.size()), reason.data(), static_cast<unsigned>(code));
  return n > 0 ? std::min(static_cast<size_t>(n), sizeof text - 1) : 0;
}

}  // namespace

uint16_t SourceFileCode(const char* path) {
  const char* base = std::strrchr(path, '/');
  base = base ? base + 1 : path;
  uint32_t h = 2166136261u;
  for (const char* p = base; *p; ++p) h = (h ^ static_cast<unsigned char>(*p)) * 16777619u;
  return static_cast<uint16_t>(h ^ (h >> 16));
}

std::string_view RunTimeErrorReason(uint16_t code, int sysError) {
  if (sysError != 0) return std::strerror(sysError);
  switch (code) {
    case IoFileNotFound: return "file not found";
    case IoPathNotFound: return "path not found";
    case IoTooManyFiles: return "too many open files";
    case IoAccessDenied: return "access denied";
    case IoDiskRead: return "disk read error";
    case IoDiskFull: return "disk full";
    case IoNotOpen: return "file not open";
    case IoNotOpenForInput: return "file not open for input";
    case IoNotOpenForOutput: return "file not open for output";
    case IoBadNumber: return "invalid numeric format";
    case IoOutOfMemory: return "out of memory";
    default: return "run-time error";
  }
}

std::string Printable(std::string_view text) {
  std::string out(text.size() * 4, '\0');
  size_t used = 0;
  out.resize(EscapeInto(text, out.data(), out.size(), used));
  return out;
}

std::string PlainRunTimeErrorMessage(std::string_view program, uint16_t code, const FaultDetail& detail) {
  char text[256];
  return std::string(text, FormatPlainMessage(text, program, code, detail));
}

void ReportRunTimeErrorsPlainly(std::string_view program) {
  const size_t n = std::min(program.size(), sizeof plainProgram - 1);
  std::memcpy(plainProgram, program.data(), n);
  plainProgram[n] = 0;
}

size_t FormatRunTimeError(char (&text)[256], uint16_t code, const SrcLoc& at, const FaultDetail& detail) {
  size_t n;
  if (plainProgram[0] != 0) {
    n = FormatPlainMessage(text, plainProgram, code, detail);
    text[n++] = '\n';  // FormatPlainMessage leaves room for it
  } else {
    n = FormatMessage(text, code, at);
    text[n++] = '\r';
    text[n++] = '\n';
  }
  return n;
}
