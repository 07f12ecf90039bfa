// The settings record as a text file of 18 lines, one setting per line in
// declaration order, each ended by CR LF. The caller opens and closes the
// file; every read and write runs the I/O test (a bad number stops the
// program with error 106).
#pragma once

#include "files/textfile.h"
#include "dialogs/dialogs.h"
#include "format/job_settings.h"

// The settings file, in the current directory.
constexpr const char* SettingsFileName = "leaftrim.dat";

// Reads the 18 settings. Numbers keep the low bits that fit their setting; an
// empty header-letter line keeps the letter; past the end of a short file
// texts are empty, numbers 0 and page-number letters 26.
void ReadSettingsRecord(TextFile& f, JobSettings& s);
void WriteSettingsRecord(TextFile& f, const JobSettings& s);

// Asks "Load old data?" (YES, NO); clears the whole screen whatever the
// answer, and for YES reads the settings file into s through input. Any I/O
// error, and a number line that holds no number, stops the program.
void LoadSettings(Dialogs& d, IoState& io, TextFile& input, JobSettings& s);

// Asks "Save this stuff?" (YUP, NOPE); for YUP writes s as the settings file
// through output. The new file is written beside the old one and takes its
// place only once it is complete and on the disk, so a failed save (a full
// disk, say) stops the program with the run-time error but leaves the old
// settings file as it was.
void SaveSettings(Dialogs& d, IoState& io, TextFile& output, const JobSettings& s);
