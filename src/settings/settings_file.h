// The settings file between runs: its name, and reading one into the
// settings, for the form's load and for a job run without the screen.
#pragma once

#include <string>
#include <string_view>

#include "files/textfile.h"
#include "settings/job_settings.h"

// The settings file, in the current directory.
constexpr const char* SettingsFileName = "leaftrim.dat";

// Reads the settings file name into s through input, as the load does after
// its YES: any I/O error, and a number line that holds no number, stops the
// program.
void ReadSettingsFile(IoState& io, TextFile& input, std::string_view name, JobSettings& s);

// The same for a job run without the screen, which takes only a file the
// form would show as it is: with all its lines, every number one its field
// would take. Otherwise s stays as it was and the answer says what is
// wrong, as "line 10 (body length): 200 is not in 1 to 70", or why the file
// does not open or read, in the system's words ("Permission denied"); no
// error is left pending.
std::string ReadCheckedSettingsFile(IoState& io, TextFile& input, std::string_view name, JobSettings& s);

// True when the file named name is plainly a text rather than settings
// (the habit of other formatters: `-r notes.txt`): more of the lines where
// the settings hold numbers hold something else than hold a number. False
// where it does not open. Leaves no error pending.
bool ReadsAsText(IoState& io, std::string_view name);
