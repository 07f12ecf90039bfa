// Starting a job: the tests of the input file before it is used.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/textfile.h"

// True when name is not empty and a file of that name opens for reading and
// writing (it is closed again at once). Leaves no error pending.
bool FileExists(std::string_view name);

// The number of lines of the file, or 0 when it cannot be opened, when its
// first line holds a character outside 32..126, or when it has no lines.
// The first look takes its open error instead of stopping; an error in its
// read or close stays pending for the next I/O test. The counting pass runs
// the I/O test after each step.
uint32_t CountInputLines(IoState& io, std::string_view name);
