// The pages a job would write, one at a time and without writing them (for
// the preview): an index of where the pages start in the input, built by the
// composer itself only as far as pages are asked for, and any one page
// composed again from its start into memory.
//
// At a page's start the composer holds nothing but the input's place (and,
// in a wrapped job, the pieces of a line already on pages) and the page's
// number (its counts are 0, a header is due), and the number follows from
// the page's position, so the index keeps places alone: a few bytes a page,
// never the pages themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "files/textfile.h"
#include "format/header_fields.h"
#include "format/page_format.h"
#include "format/page_lines.h"
#include "settings/job_settings.h"

struct PageIndex {
  JobSettings Settings;  // the layout, taken when the index opens
  PageFormat Format;     // and how the job writes it
  FieldFacts Facts;      // what the words of the layout are filled in from
  TextFile Input;        // open for as long as the index is used
  // Starts[k]: where page k * Stride begins (pages counted from 0).
  std::vector<BodyPlace> Starts;
  uint64_t Stride = 1;
  // Past this many starts every other one goes and Stride doubles, so the
  // index stays small whatever the input's size; a page between two kept
  // starts is found by composing on from the one before it.
  size_t MaxStarts = size_t{1} << 18;
  uint64_t Ended = 0;         // pages composed through once, from the first on
  bool Complete = false;      // the last of them is the input's last page: Ended is the count
  BodyPlace Frontier;         // where page Ended begins, while not Complete
  bool CountStopped = false;  // OpenPageIndex's count of {pages} was stopped
};

// Told how far the count of a layout with {pages} has got, between steps
// of a few milliseconds: done of total bytes of the input. False stops it.
using CountGoesOn = std::function<bool(uint64_t done, uint64_t total)>;

// Opens s.InputFile for idx (a fresh one) and starts its index at the
// input's first page, for the pages a job with s and format writes. False,
// with nothing left open, for an input the form's job refuses (missing, not
// readable and writable, empty, a first line outside 32..126) and for one
// that cannot be read twice (a pipe or device: pages are composed again from
// their places). The words of the layout are filled in as the job fills
// them in (FactsOfInput); a layout with {pages} has the whole input indexed
// at the open, for the last page's number, with goesOn told between steps:
// where it stops the count, false too, with CountStopped set. kind: what
// the job writes (output/output_kinds.h's KindOfOutput), by which the first
// line is looked at (InputEncoding).
bool OpenPageIndex(PageIndex& idx, IoState& io, const JobSettings& s, const PageFormat& format,
                   const CountGoesOn& goesOn = {}, PageKind kind = PageKind::Text);

// Composes on from the frontier, writing nothing, until pages pages are
// indexed or the input ends; an input that now ends before the frontier
// completes the count as it stands.
void IndexPages(PageIndex& idx, uint64_t pages);

// The number printed on page (counted from 0).
uint32_t PageNumber(const PageIndex& idx, uint64_t page);

// Composes page (counted from 0) into text, indexing as far as that needs;
// false, with text untouched, when the job has no such page. An input that
// has shrunk since it was indexed ends the count where it now ends: Ended
// is then at most that page, and Complete.
bool ComposePage(PageIndex& idx, uint64_t page, PageText& text);

// Composes the pages from page (counted from 0; one the job has) on into
// memory, one after the other in a single pass, and hands each to look with
// its number from 0, until look gives true or the job ends; the pages
// passed on the way are indexed as IndexPages would. The page look took, or
// the job's page count when it took none.
using PageLook = std::function<bool(uint64_t page, const PageText& text)>;
uint64_t LookThroughPages(PageIndex& idx, uint64_t page, const PageLook& look);
