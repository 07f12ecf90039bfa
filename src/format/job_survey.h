// A job looked at before its first page is written: the same composer runs
// over the whole input writing nothing (as the preview's index does), and
// tells how many pages there are, the number of the last one, and the size
// of the largest page, for an output that must know them first (a page
// count in the headers, a page size).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "files/textfile.h"
#include "format/header_fields.h"
#include "format/page_format.h"
#include "settings/job_settings.h"

struct JobSurvey {
  uint64_t Pages = 0;        // pages the job writes (0 for an empty input)
  uint32_t LastPage = 0;     // the number printed on the last page
  uint16_t LongestPage = 0;  // most lines on one page, its form-feed line not counted
  size_t WidestLine = 0;     // most cells in one line of any page (LineCellCount)
  uint64_t MostLines = 0;    // a job of many files numbering lines: the most lines of one
};

// Pre: in is open for reading at the input's start, on a file that can seek
// (KeepForSecondRead makes one of standard input or a pipe). Composes the
// whole job as ComposePages would with s, format and facts, into nothing,
// and leaves in at its start again. A layout with {pages} is composed a
// second time with the last page's number found, for the widths it then
// has. Errors follow the I/O test as set.
JobSurvey SurveyJob(IoState& io, const JobSettings& s, const PageFormat& format, TextFile& in,
                    const FieldFacts& facts = {});

// The lines of in from where it stands to its end (as SkipToEnd counts
// them), in left where it stood: in can seek.
uint64_t CountLinesLeft(TextFile& in);

// The facts a job's words are filled in from (FactsOfInput), for the input
// in, open at its start, named name as given. For a layout with {pages} the
// input is first kept for a second read (standard input in a temporary
// file) and surveyed for the last page's number; for line numbers, kept
// and counted for the last line's. A layout without words or numbers costs
// nothing: its facts stay empty.
FieldFacts PrepareJobFields(IoState& io, const JobSettings& s, const PageFormat& format, TextFile& in,
                            std::string_view name);
