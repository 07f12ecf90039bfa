// The settings file between runs: its name, and reading one into the
// settings, for the form's load and for a job run without the screen.
#pragma once

#include <string_view>

#include "files/textfile.h"
#include "format/job_settings.h"

// The settings file, in the current directory.
constexpr const char* SettingsFileName = "leaftrim.dat";

// Reads the settings file name into s through input, as the load does after
// its YES (also for a job run without the screen): any I/O error, and a
// number line that holds no number, stops the program.
void ReadSettingsFile(IoState& io, TextFile& input, std::string_view name, JobSettings& s);
