// The page composer: copies an open input text file into an open output text
// file laid out in pages (header block, body lines, footer block with fill
// lines, page number and form feed), telling a progress sink how far it got.
#pragma once

#include <cstdint>

#include "files/textfile.h"
#include "format/header_fields.h"
#include "format/page_format.h"
#include "format/progress.h"
#include "settings/job_settings.h"

// Width of header texts, divider lines and the page-number text.
constexpr uint8_t PageTextWidth = 60;

// What of the input the pages do not hold, by design: the end of lines
// longer than a line keeps (255 characters; in UTF-8, 255 bytes), and what
// follows a Ctrl-Z (26), which ends the text.
struct JobLosses {
  uint64_t CutLines = 0;        // lines that lost their end
  uint64_t FirstCutLine = 0;    // the first of them, counted from 1
  uint64_t EndOfTextLine = 0;   // the line a Ctrl-Z ended the text in, from 1; 0: none did
  uint64_t AfterEndOfText = 0;  // bytes after that Ctrl-Z

  friend bool operator==(const JobLosses&, const JobLosses&) = default;
};

// Pre: in is open for reading at its start, out open for writing, total is
// the input's line count (0 when it was not counted). Writes the pages in
// format's encoding and line end. Tells progress of the lines written, at
// the counts it asks for; closes both files, then ends the progress. The
// settings are only read. The words of the headers and the prefix are filled
// in from facts (format/header_fields.h). Gives what the pages do not hold
// of the input.
JobLosses ComposePages(const JobSettings& s, const PageFormat& format, TextFile& in, TextFile& out, uint32_t total,
                       ProgressSink& progress, const FieldFacts& facts = {});

// The lines of a full page as the job writes it, up to its form feed (of
// the longer parity where the two differ): more than s.LinesPerPage where
// the header and body blocks leave the footer's three lines no room.
uint32_t FullPageLines(const JobSettings& s, const PageFormat& format);

// Told of each page as the composer ends it, for a reader that takes the
// pages one at a time (the preview) rather than a whole job.
struct PageWatch {
  virtual ~PageWatch() = default;
  // Page number page is written: its header block of headerLines lines,
  // bodyLines body lines, then its footer block, the form-feed line last.
  // The input stands at the next page's first line, or at its end. False
  // stops the composer after this page.
  virtual bool PageEnded(uint32_t page, uint16_t headerLines, uint16_t bodyLines) = 0;
};

// Pre: in is open for reading at a page's first line, out open for writing.
// Composes the pages from there, the first one numbered firstPage, as the
// job does, until the input ends or watch stops it; both files stay open.
// At a page's start the job holds nothing but the input's place and the
// page's number, so these pages are byte for byte the job's.
void ComposePagesFrom(const JobSettings& s, const PageFormat& format, TextFile& in, TextFile& out, uint32_t firstPage,
                      PageWatch& watch, const FieldFacts& facts = {});

// The whole job as ComposePages composes it, out written and in closed the
// same way and progress told the same, with watch told of each page as it
// ends (for a writer that takes the pages one at a time, a document of
// them); false from watch stops the job after that page. Gives what the
// pages do not hold of the input, as ComposePages does.
JobLosses ComposeWatchedPages(const JobSettings& s, const PageFormat& format, TextFile& in, TextFile& out,
                              uint32_t total, ProgressSink& progress, PageWatch& watch, const FieldFacts& facts = {});

// One header block for page; adds its lines to used; needHeader := false.
void WritePageHeader(const JobSettings& s, const PageFormat& format, TextFile& out, bool& needHeader, uint32_t page,
                     uint16_t& used, const FieldFacts& facts = {});
// One footer block for a page that holds used counted lines; page += 1;
// needHeader := true.
void WritePageFooter(const JobSettings& s, const PageFormat& format, TextFile& out, uint32_t& page, uint16_t used,
                     bool& needHeader, const FieldFacts& facts = {});
