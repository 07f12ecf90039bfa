// The program's version, as the title row, the credits and the command line
// name it. The only place it is written: CMakeLists.txt reads the project's
// version from the line below (0F01: minor 0x0F, patch 0x01, so 0.15.1).
#pragma once

#include <string>
#include <string_view>

constexpr std::string_view ProgramVersion = "0F01";

// The name the program's messages begin with.
constexpr std::string_view ProgramName = "leaftrim";

// The version as the package (and so dpkg -l) names it, read as CMake reads
// it: "0.MINOR.PATCH", the two pairs of hex digits in decimal.
inline std::string PackageVersion(std::string_view version = ProgramVersion) {
  const auto pair = [&](size_t at) {
    unsigned value = 0;
    for (const char c : version.substr(at, 2))
      value = value * 16 + static_cast<unsigned>(c <= '9' ? c - '0' : c - 'A' + 10);
    return std::to_string(value);
  };
  return "0." + pair(0) + "." + pair(2);
}
