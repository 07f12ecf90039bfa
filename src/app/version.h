// The program's version, as the title row, the credits and the command line
// name it.
#pragma once

#include <string_view>

constexpr std::string_view ProgramVersion = "0F01";
