// The page composer: lays an open input text file out in pages (header
// block, body lines, footer block with fill lines, page number and form
// feed), handing each line with its kind to whoever takes the pages, and
// telling a progress sink how far it got.
#pragma once

#include <cstdint>
#include <string_view>

#include "files/textfile.h"
#include "format/header_fields.h"
#include "format/page_format.h"
#include "format/page_lines.h"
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

// The text job. Pre: in is open for reading at its start, out open for
// writing, total is the input's line count (0 when it was not counted).
// Writes the pages into out in format's encoding and line end
// (format/text_writer.h). Tells progress of the lines written, at the
// counts it asks for; closes both files, then ends the progress. The
// settings are only read. The words of the headers and the prefix are
// filled in from facts (format/header_fields.h), which number the first
// page too (FirstPageOf). Gives what the pages do not hold of the input,
// and in *pages, where given, the pages made.
JobLosses ComposePages(const JobSettings& s, const PageFormat& format, TextFile& in, TextFile& out, uint32_t total,
                       ProgressSink& progress, const FieldFacts& facts = {}, uint64_t* pages = nullptr);

// The whole job as ComposePages composes it, in closed and progress told
// the same way, with each line and each page's end handed to watch instead
// of a file (a document drawn a page at a time); false from watch stops the
// job after that page. Gives what the pages do not hold of the input, as
// ComposePages does.
JobLosses ComposeWatchedPages(const JobSettings& s, const PageFormat& format, TextFile& in, uint32_t total,
                              ProgressSink& progress, PageWatch& watch, const FieldFacts& facts = {});

// Pre: in is open for reading at a page's place from (at from.Offset,
// after from.Line lines; the input's start by default). Composes the pages
// from there, the first one numbered firstPage, as the job does, handing
// them to watch, until the input ends or watch stops it; in stays open. At
// a page's start the job holds nothing but the input's place (with the
// pieces of a wrapped line already on pages) and the page's number, so
// these pages are line for line the job's. Gives the input lines read.
uint64_t ComposePagesFrom(const JobSettings& s, const PageFormat& format, TextFile& in, uint32_t firstPage,
                          PageWatch& watch, const FieldFacts& facts = {}, const BodyPlace& from = {});

// The layout lines of pages pages numbered from firstPage on, as a job
// with facts lays them out (its header block, bottom header, foot divider,
// number and form feed; no body and no fill), each page ended, without an
// input: what a page count found changes in them ({pages}), measured alone.
void ComposeLayoutOnly(const JobSettings& s, const PageFormat& format, uint32_t firstPage, uint64_t pages,
                       PageWatch& watch, const FieldFacts& facts = {});

// The lines of a full page as the job writes it, up to its form feed (of
// the longer parity where the two differ): more than s.LinesPerPage where
// the header and body blocks leave the footer's three lines no room.
uint32_t FullPageLines(const JobSettings& s, const PageFormat& format);
