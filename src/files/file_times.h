// When a file open for reading was last changed.
#pragma once

#include <ctime>

#include "files/textfile.h"

// The modification time of the regular file f is open on (a file standard
// input is redirected from too); false for a pipe, a device or a closed
// file, which have none worth printing.
bool ModifiedTime(const TextFile& f, std::time_t& t);
