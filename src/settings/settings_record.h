// The settings record as a text file of 18 lines, one setting per line in
// declaration order, each ended by CR LF, and after them a line name=value
// for each option the layout keeps beside its settings. The caller opens
// and closes the file; every read and write runs the I/O test (a bad number
// stops the program with error 106).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/textfile.h"
#include "settings/job_settings.h"

// A line after the 18: an option kept with the settings ("encoding=utf-8"),
// split at its first '=', spaces around the name and the value left out.
// The file only holds it; what it means is the command line's
// (command/option_lines.h). Files that any older reader wrote or reads hold
// none, and those readers leave them alone.
struct OptionLine {
  uint32_t Line = 0;      // its line in the file, from 1; 0 for one not read from a file
  std::string Name;       // the option's long name; the whole line where it holds no '='
  std::string Value;      // what follows the '='
  bool HasValue = false;  // the line holds a '='
  friend bool operator==(const OptionLine&, const OptionLine&) = default;
};

// The line after the 18 that marks the texts as UTF-8 (JobSettings::
// Utf8Texts): the settings file's own, read with the option lines but not
// one of them. A text line of another value is handed on as an option line.
constexpr std::string_view Utf8TextsName = "text";
constexpr std::string_view Utf8TextsValue = "utf-8";

// Reads the 18 settings. Numbers keep the low bits that fit their setting; an
// empty header-letter line keeps the letter; past the end of a short file
// texts are empty, numbers 0 and page-number letters 26. With options, the
// lines after them that are not blank are read into it, and a text=utf-8
// among them sets Utf8Texts (which is cleared otherwise); without, they are
// left unread.
void ReadSettingsRecord(TextFile& f, JobSettings& s, std::vector<OptionLine>* options = nullptr);
// Writes the 18 settings, then text=utf-8 where the texts are UTF-8, then
// options, one line name=value each.
void WriteSettingsRecord(TextFile& f, const JobSettings& s, std::span<const OptionLine> options = {});

// Reads the 18 settings as ReadSettingsRecord does when the file holds them
// all and every number line holds what the form's field would take (as
// text/number_text.h's ReadTypedNumber reads it, within the field's width)
// within the field's range; otherwise stops at the first line that does not
// and gives what is wrong with it, as "line 10 (body length): 200 is not in
// 1 to 70" (empty when all is well). With the I/O test off, a read that
// fails is told the same way, with the system's reason ("line 3 (top header)
// is longer than 64 KB"), its error taken. With options, the lines after
// the 18 are read into it as ReadSettingsRecord reads them (their meaning
// is not looked at here); without, they are left unread.
std::string ReadCheckedSettingsRecord(TextFile& f, JobSettings& s, std::vector<OptionLine>* options = nullptr);
