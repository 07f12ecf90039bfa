// The ways a job writes its pages, for tests that go through each: the
// format and the command-line options that ask for it.
#pragma once

#include <string>
#include <vector>

#include "format/page_format.h"
#include "support/case_name.h"

struct FormatCase {
  const char* Name;
  PageFormat Format;
  std::vector<std::string> Options;
};

// The default first.
inline const FormatCase AllFormats[] = {
    {"code page 437 with CR LF", {PageEncoding::Cp437, PageLineEnds::CrLf}, {}},
    {"UTF-8 with CR LF", {PageEncoding::Utf8, PageLineEnds::CrLf}, {"--encoding=utf-8"}},
    {"code page 437 with LF", {PageEncoding::Cp437, PageLineEnds::Lf}, {"--line-ends=lf"}},
    {"UTF-8 with LF", {PageEncoding::Utf8, PageLineEnds::Lf}, {"--encoding=utf-8", "--line-ends=lf"}},
};
