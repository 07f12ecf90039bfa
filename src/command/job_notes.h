// What a run says on standard error after its pages, whether written or
// printed.
#pragma once

#include <string>

#include "format/composer.h"
#include "format/page_format.h"
#include "settings/job_settings.h"

// What a run says on standard error after its pages, a line for each: that
// the pages are longer than the page length, that lines were cut, that a
// Ctrl-Z ended the text before the file's end. Empty when none of these is
// so.
std::string JobNotes(const JobSettings& s, const PageFormat& format, const JobLosses& losses);
