// The settings file between runs: its name, and reading one into the
// settings, for the form's load and for a job run without the screen.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "files/textfile.h"
#include "settings/job_settings.h"
#include "settings/settings_record.h"

// The settings file, in the current directory.
constexpr const char* SettingsFileName = "leaftrim.dat";

// Reads the settings file name into s through input, as the load does after
// its YES: any I/O error, and a number line that holds no number, stops the
// program. With options, the option lines after the 18 settings are read
// into it (settings/settings_record.h).
void ReadSettingsFile(IoState& io, TextFile& input, std::string_view name, JobSettings& s,
                      std::vector<OptionLine>* options = nullptr);

// The same for a job run without the screen, which takes only a file the
// form would show as it is: with all its lines, every number one its field
// would take. Otherwise s stays as it was and the answer says what is
// wrong, as "line 10 (body length): 200 is not in 1 to 70", or why the file
// does not open or read, in the system's words ("Permission denied"); no
// error is left pending. With options, the option lines too, which stay as
// they were with a problem.
std::string ReadCheckedSettingsFile(IoState& io, TextFile& input, std::string_view name, JobSettings& s,
                                    std::vector<OptionLine>* options = nullptr);

// True when the file name is plainly a text rather than settings (a text
// given where a settings file belongs): of its first 18 lines, those where
// a number belongs (one at least) hold fewer than one number in four. A
// file too short to reach one may be settings cut short, so it is none.
// Nothing is left pending; a file that does not read is no text.
bool SettingsFileIsText(IoState& io, TextFile& input, std::string_view name);
