// What a settings file's option lines mean (settings/settings_record.h):
// each names an option of the table that a settings file may keep
// (OptionRow::InSettingsFile) and holds what the option would take, so a
// layout keeps "encoding=utf-8" as the command line gives --encoding=utf-8.
#pragma once

#include <string>
#include <vector>

#include "command/command.h"
#include "format/page_format.h"
#include "settings/settings_record.h"

// Takes each of lines into line as its option would be taken, except those
// of an option the command line gave (line.KeptOptions), which wins; the
// lines taken join line.KeptOptions. A line refused is left out, its
// problem given in the order of the lines, as "line 19 (encoding) takes
// cp437 or utf-8, not 'x'".
std::vector<std::string> TakeOptionLines(const std::vector<OptionLine>& lines, CommandLine& line);

// The same for the form, which holds the pages' format and the option lines
// it saves (kept) beside its settings.
std::vector<std::string> TakeFormOptionLines(const std::vector<OptionLine>& lines, PageFormat& format,
                                             std::vector<OptionLine>& kept);

// The options a settings file keeps, as --help names them: "--encoding,
// --line-ends, --format and --paper".
std::string KeptOptionNames();
