// The place of a call in the source, taken as a default argument so that the
// run-time error can name the failing call. (std::source_location needs a
// builtin that clang 14 lacks; __builtin_FILE and __builtin_LINE work in both
// g++ and clang.)
#pragma once

struct SrcLoc {
  const char* File = "";
  unsigned Line = 0;

  static constexpr SrcLoc current(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE()) {
    return SrcLoc{file, line};
  }
  constexpr const char* file_name() const { return File; }
  constexpr unsigned line() const { return Line; }
};
