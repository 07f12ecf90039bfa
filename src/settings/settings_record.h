// The settings record as a text file of 18 lines, one setting per line in
// declaration order, each ended by CR LF. The caller opens and closes the
// file; every read and write runs the I/O test (a bad number stops the
// program with error 106).
#pragma once

#include <string>

#include "files/textfile.h"
#include "settings/job_settings.h"

// Reads the 18 settings. Numbers keep the low bits that fit their setting; an
// empty header-letter line keeps the letter; past the end of a short file
// texts are empty, numbers 0 and page-number letters 26.
void ReadSettingsRecord(TextFile& f, JobSettings& s);
void WriteSettingsRecord(TextFile& f, const JobSettings& s);

// Reads the 18 settings as ReadSettingsRecord does when the file holds them
// all and every number line holds what the form's field would take (as
// text/number_text.h's ReadTypedNumber reads it, within the field's width)
// within the field's range; otherwise stops at the first line that does not
// and gives what is wrong with it, as "line 10 (body length): 200 is not in
// 1 to 70" (empty when all is well). With the I/O test off, a read that
// fails is told the same way, with the system's reason ("line 3 (top header)
// is longer than 64 KB"), its error taken.
std::string ReadCheckedSettingsRecord(TextFile& f, JobSettings& s);
