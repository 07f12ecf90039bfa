// The run-time errors: their numbers, the place of the failing call, and
// their messages, the run-time's own ("Runtime error NNN at SSSS:OOOO.") or
// one plain line for a run without the screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Error numbers, as the run-time reports them.
enum : uint16_t {
  IoFileNotFound = 2,
  IoPathNotFound = 3,
  IoTooManyFiles = 4,
  IoAccessDenied = 5,
  IoDiskRead = 100,
  IoDiskFull = 101,
  IoNotOpen = 103,
  IoNotOpenForInput = 104,
  IoNotOpenForOutput = 105,
  IoBadNumber = 106,
  IoOutOfMemory = 203,
};

// The place of a call in the code, taken where a default argument
// SrcLoc::current() is filled in: at the caller. (std::source_location in
// all but name; clang 14 with this standard library lacks it.)
struct SrcLoc {
  const char* File = "";
  uint32_t Line = 0;
  static constexpr SrcLoc current(const char* file = __builtin_FILE(), uint32_t line = __builtin_LINE()) {
    return SrcLoc{file, line};
  }
  constexpr const char* file_name() const { return File; }
  constexpr uint32_t line() const { return Line; }
};

// What a run-time error was about, for the plain message: the file's name
// (as the user knows it), the system's error number (errno; 0 for none),
// and where those do not tell the whole story, the reason in words instead
// of the number's (empty: RunTimeErrorReason's).
struct FaultDetail {
  std::string_view File;
  int SysError = 0;
  std::string_view Reason = {};
};

// A 16-bit code for a source file, from its base name: the SSSS of the
// run-time error's "Runtime error NNN at SSSS:OOOO.", OOOO being the failing
// call's line.
uint16_t SourceFileCode(const char* path);

// The reason in plain words: the system's (strerror) when there is one, else
// the error number's own ("invalid numeric format", "out of memory", ...).
std::string_view RunTimeErrorReason(uint16_t code, int sysError);
// text as a message line may hold it, for a name from a settings file or a
// command line: each control character (0-31, 127, and C1 in UTF-8) as an
// escape (\n, \t, \r, \xHH), so that none reaches the terminal raw.
std::string Printable(std::string_view text);

// "PROGRAM: FILE: REASON (error N)", or without "FILE: " when there is none;
// the file's name Printable.
std::string PlainRunTimeErrorMessage(std::string_view program, uint16_t code, const FaultDetail& detail);
// From now on run-time errors are reported by PlainRunTimeErrorMessage with
// program's name instead of the run-time's own message above (a run without
// the screen names the file and the reason).
void ReportRunTimeErrorsPlainly(std::string_view program);

// The message as the stop writes it to standard error, line end and all:
// the plain one or the run-time's own, as reported now. Written into text
// without the heap, since it also reports that memory ran out; gives its
// length.
size_t FormatRunTimeError(char (&text)[256], uint16_t code, const SrcLoc& at, const FaultDetail& detail);
