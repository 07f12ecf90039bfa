// Settings records and files for the tests that read and write settings
// files: the default settings, a settings file written, the file of the
// defaults (as it is or with some lines changed), and a record unlike the
// defaults in every setting with the file it makes.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "files/textfile.h"
#include "settings/job_settings.h"
#include "settings/settings_record.h"
#include "support/lines.h"

// The settings file of the defaults, line by line.
inline const Lines DefaultFile = {"",   "",  "",  "176", "",  "3", "5", "L",   "R",
                                  "50", "0", "1", "",    "R", "L", "",  "196", "60"};

// The lines of the settings file, one setting each in the record's order.
enum SettingsLine : size_t {
  InputLine,
  OutputLine,
  TopHeaderLine,
  DividerLine,
  SubHeaderLine,
  HeaderRowsLine,
  HeaderMarginLine,
  OddJustifyLine,
  EvenJustifyLine,
  BodyLengthLine,
  LeftControlLine,
  PageStartLine,
  PagePrefixLine,
  OddNumberLine,
  EvenNumberLine,
  BotHeaderLine,
  FootDividerLine,
  LinesPerPageLine,
};

// The settings file of the defaults with some lines of other text.
inline Lines DefaultFileWith(std::initializer_list<std::pair<SettingsLine, std::string>> changes) {
  Lines lines = DefaultFile;
  for (const auto& [line, text] : changes) lines.at(line) = text;
  return lines;
}

// The settings file of s at path, as the form's save writes it.
inline void WriteSettingsFile(const JobSettings& s, const std::string& path) {
  IoState io;
  TextFile f;
  BindFile(io, f, path);
  OpenCreate(f);
  WriteSettingsRecord(f, s);
  CloseFile(f);
}

inline JobSettings Defaults() {
  JobSettings s;
  SetDefaults(s);
  return s;
}

// A record that differs from the defaults in every setting, so a read that
// misses one shows.
inline JobSettings Previous() {
  JobSettings s;
  s.InputFile = "OLD.IN";
  s.OutputFile = "OLD.OUT";
  s.TopHeader = "old top";
  s.Divider = 1;
  s.SubHeader = "old sub";
  s.HeaderRows = 9;
  s.HeaderMargin = 9;
  s.OddJustify = "P";
  s.EvenJustify = "C";
  s.BodyLength = 9;
  s.LeftControl = 9;
  s.PageStart = 9;
  s.PagePrefix = "old";
  s.OddNumberJustify = 'P';
  s.EvenNumberJustify = 'C';
  s.BotHeader = "old bot";
  s.FootDivider = 1;
  s.LinesPerPage = 9;
  return s;
}

// The settings file of Previous(), line by line.
inline const Lines PreviousFile = {"OLD.IN", "OLD.OUT", "old top", "1",   "old sub", "9", "9",       "P", "C",
                                   "9",      "9",       "9",       "old", "P",       "C", "old bot", "1", "9"};
