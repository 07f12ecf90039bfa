// The settings file between runs, as the form offers it: loading it after
// one question at the start, saving it after another at the end.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "dialogs/dialogs.h"
#include "files/textfile.h"
#include "settings/job_settings.h"
#include "settings/settings_file.h"
#include "settings/settings_record.h"

// Asks "Load old data?" (YES, NO); clears the whole screen whatever the
// answer, and for YES reads the settings file name into s through input,
// and its option lines into options where given. Any I/O error, and a
// number line that holds no number, stops the program.
void LoadSettings(Dialogs& d, IoState& io, TextFile& input, JobSettings& s, std::string_view name = SettingsFileName,
                  std::vector<OptionLine>* options = nullptr);

// Asks "Save this stuff?" (YUP, NOPE); for YUP writes s as the settings file
// name through output, in folder, which is made first where it is missing
// (none: name's own folder, which is there). The new file is written beside the old one and takes its
// place only once it is complete and on the disk, so a failed save (a full
// disk, a folder that may not be written) leaves the old settings file as
// it was: a notice names the file and the system's reason, and the question
// comes again. The option lines follow the 18 settings.
void SaveSettings(Dialogs& d, IoState& io, TextFile& output, const JobSettings& s,
                  std::string_view name = SettingsFileName, std::string_view folder = {},
                  std::span<const OptionLine> options = {});
