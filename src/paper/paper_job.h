// A job's pages as a PDF or PostScript document: the job's own composer lays
// them out a page at a time into memory, and each page is drawn as it ends,
// so the document holds the job's pages line for line and column for column
// and the process holds one page, never the document.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "files/textfile.h"
#include "format/composer.h"
#include "format/header_fields.h"
#include "format/page_format.h"
#include "format/progress.h"
#include "paper/document.h"
#include "paper/sheet_setup.h"
#include "settings/job_settings.h"

// The pages of a document are composed in UTF-8 (a document holds
// characters, not bytes: a body line that is not UTF-8 is read as code page
// 437), whatever the text job's encoding.
inline const PageFormat DocumentPageFormat{PageEncoding::Utf8, PageLineEnds::Lf};

// What a document of a job came to.
struct PaperReport {
  uint64_t Pages = 0;
  uint64_t MissingGlyphs = 0;  // characters drawn as the missing-glyph box
  uint64_t CutLines = 0;       // lines cut at the grid's edge
  JobLosses Losses;            // what the pages do not hold of the input
  std::string Error;           // why the document is not whole
};

// Pre: in is open for reading at its start, out open for writing, total as
// for ComposePages. Draws the pages of the job with s on setup's grid into
// out (its words filled in from facts), telling progress as the text job
// does; the pages are composed in DocumentPageFormat. Closes in; out is
// left open, for the caller to close or to put in place. True when the
// document is whole; false with report.Error when it could not be made. A
// write that fails stops the program as any output's does, or, for a
// replacement written aside, stops the document with the error pending.
// Only the pages of pages are drawn (the rest composed all the same, so
// their words and numbers are the whole job's), each sheet labelled with
// the number printed on its first page and s's prefix ("Page 3").
bool WritePaperPages(const JobSettings& s, const DocumentSetup& setup, TextFile& in, TextFile& out, uint32_t total,
                     ProgressSink& progress, PaperReport& report, const FieldFacts& facts = {},
                     const PageSelection& pages = {});

// "3 characters had no glyph in any font" and "2 lines were cut at the
// page's edge": the lines a job's report gives after it (none when nothing
// was missing or cut).
std::string PaperReportLines(const PaperReport& report);
