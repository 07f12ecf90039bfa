// The settings record as a text file of 18 lines, one setting per line in
// declaration order, each ended by CR LF. The caller opens and closes the
// file; every read and write runs the I/O test (a bad number stops the
// program with error 106).
#pragma once

#include "files/textfile.h"
#include "format/job_settings.h"

// Reads the 18 settings. Numbers keep the low bits that fit their setting; an
// empty header-letter line keeps the letter; past the end of a short file
// texts are empty, numbers 0 and page-number letters 26.
void ReadSettingsRecord(TextFile& f, JobSettings& s);
void WriteSettingsRecord(TextFile& f, const JobSettings& s);
