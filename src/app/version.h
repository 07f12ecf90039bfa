// The program's version, as the title row, the credits and the command line
// name it. The only place it is written: CMakeLists.txt reads the project's
// version from the line below (0F01: minor 0x0F, patch 0x01, so 0.15.1).
#pragma once

#include <string_view>

constexpr std::string_view ProgramVersion = "0F01";
