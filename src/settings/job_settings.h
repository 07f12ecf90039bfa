// The settings of one formatting job: file names, page layout texts and
// characters, page geometry and numbering. One record serves the whole
// program; the settings screen edits it, the job reads it, the settings file
// keeps it between runs.
#pragma once

#include <cstdint>
#include <string>

#include "text/chars.h"

// Declaration order is the order of the lines in the settings file.
struct JobSettings {
  std::string InputFile;     // a short string, like every text here
  std::string OutputFile;    // empty: standard output
  std::string TopHeader;     // empty: no top-header line
  uint8_t Divider = 0;       // character of the header divider line
  std::string SubHeader;     // empty: no sub-header line
  uint8_t HeaderRows = 0;    // empty lines at the top of each page
  uint8_t HeaderMargin = 0;  // spaces in front of the header and footer lines
  std::string OddJustify;    // up to 2 characters; the first is the letter
  std::string EvenJustify;   // up to 2 characters; the first is the letter
  uint8_t BodyLength = 0;    // body lines per page
  int16_t LeftControl = 0;   // > 0: spaces in front of body lines; < 0: characters cut
  uint16_t PageStart = 0;    // number of the first page
  std::string PagePrefix;    // text in front of the page number
  uint8_t OddNumberJustify = 0;
  uint8_t EvenNumberJustify = 0;
  std::string BotHeader;     // bottom header line in the footer
  uint8_t FootDivider = 0;   // character of the footer divider line
  uint8_t LinesPerPage = 0;  // length the footer fills each page to
  // Not one of the 18: the texts (headers, prefix) are UTF-8, which a UTF-8
  // or document job writes as they are, rather than code page 437 bytes.
  // The settings file marks it with a line text=utf-8 after the 18.
  bool Utf8Texts = false;

  friend bool operator==(const JobSettings&, const JobSettings&) = default;
};

// Longest text a setting holds.
constexpr size_t MaxSettingText = ShortStringMax;

// The default of every setting (settings/settings_table.h holds them).
void SetDefaults(JobSettings& s);
