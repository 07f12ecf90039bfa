#include "process/run_time_errors.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The program's name for plain run-time error messages; empty: the
// run-time's own message, on standard output. Process-wide, as the stop
// that writes it.
char plainProgram[32] = "";

// "Runtime error NNN at SSSS:OOOO.", SSSS:OOOO naming the failing call's
// place in the code (SourceFileCode of its source file, and its line).
size_t FormatMessage(char (&text)[256], uint16_t code, const SrcLoc& at) {
  const int n =
      std::snprintf(text, sizeof text, "Runtime error %03u at %04X:%04X.", static_cast<unsigned>(code),
                    static_cast<unsigned>(SourceFileCode(at.file_name())), static_cast<unsigned>(at.line() & 0xFFFF));
  return n > 0 ? static_cast<size_t>(n) : 0;
}

// The plain message without the heap, cut to fit text with a byte to spare.
size_t FormatPlainMessage(char (&text)[256], std::string_view program, uint16_t code, const FaultDetail& detail) {
  const std::string_view reason = RunTimeErrorReason(code, detail.SysError);
  const std::string_view after = detail.File.empty() ? "" : ": ";
  const int n = std::snprintf(text, sizeof text, "%.*s: %.*s%.*s%.*s (error %u)", static_cast<int>(program.size()),
                              program.data(), static_cast<int>(detail.File.size()), detail.File.data(),
                              static_cast<int>(after.size()), after.data(), static_cast<int>(reason.size()),
                              reason.data(), static_cast<unsigned>(code));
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

std::string PlainRunTimeErrorMessage(std::string_view program, uint16_t code, const FaultDetail& detail) {
  char text[256];
  return std::string(text, FormatPlainMessage(text, program, code, detail));
}

void ReportRunTimeErrorsPlainly(std::string_view program) {
  const size_t n = std::min(program.size(), sizeof plainProgram - 1);
  std::memcpy(plainProgram, program.data(), n);
  plainProgram[n] = 0;
}

size_t FormatRunTimeError(char (&text)[256], uint16_t code, const SrcLoc& at, const FaultDetail& detail, int& fd) {
  size_t n;
  if (plainProgram[0] != 0) {
    n = FormatPlainMessage(text, plainProgram, code, detail);
    text[n++] = '\n';  // FormatPlainMessage leaves room for it
    fd = STDERR_FILENO;
  } else {
    n = FormatMessage(text, code, at);
    text[n++] = '\r';
    text[n++] = '\n';
    fd = STDOUT_FILENO;
  }
  return n;
}
