// A job's pages as a PDF or PostScript document: the job's own composer lays
// them out a page at a time into memory, and each page is drawn as it ends,
// so the document holds the job's pages line for line and column for column
// and the process holds one page, never the document.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/textfile.h"
#include "format/composer.h"
#include "format/header_fields.h"
#include "format/page_format.h"
#include "format/progress.h"
#include "paper/document.h"
#include "paper/paper_document.h"
#include "paper/sheet_setup.h"
#include "settings/job_settings.h"

// The pages of a document are composed in UTF-8 (a document holds
// characters, not bytes: a body line that is not UTF-8 is read as code page
// 437), whatever the text job's encoding, as a listing of given's and
// stripped: no terminal's escape or backspace reaches a page as a glyph.
inline PageFormat DocumentPageFormat(const PageFormat& given) {
  PageFormat f = given;
  f.Encoding = PageEncoding::Utf8;
  f.LineEnds = PageLineEnds::Lf;
  f.Strip = true;
  return f;
}

// What a document of a job came to.
struct PaperReport {
  uint64_t Pages = 0;
  uint64_t MissingGlyphs = 0;  // characters drawn as the missing-glyph box
  uint64_t CutLines = 0;       // lines cut at the grid's edge
  JobLosses Losses;            // what the pages do not hold of the input
  std::string Error;           // why the document is not whole
};

// A document drawn from the pages handed to it as a watch, each line read
// into cells as the composer makes it and each page drawn as it ends (the
// cells' buffers only grow, so a page costs no memory request): a job's,
// or those of many inputs one after another. Only the selected pages are
// drawn, by their place among those handed to it (the rest composed all
// the same, so their words and numbers are the whole job's); each sheet
// is labelled with the number printed on its first page and the prefix
// ("Page 3"). Pre: out open for writing.
class PaperPages final : public PageWatch {
 public:
  explicit PaperPages(TextFile& out) : Bytes(out) {}
  // Finds the fonts and starts the document on setup's sheets and grid
  // into out, to draw the pages of pages, labelled with s's page prefix:
  // false, with nothing open, when it cannot be made (Close says why).
  bool Open(const DocumentSetup& setup, const JobSettings& s, const PageSelection& pages = {});
  void Line(LineKind kind, std::string_view text) override;
  bool PageEnded(uint32_t page, uint16_t headerLines, uint16_t bodyLines) override;
  // A bookmark named name at the page drawn next.
  void Bookmark(std::string_view name);
  // GoesOnMark in column from the page drawn next on (a file of many, in
  // the width of its own line numbers).
  void GoesOnAt(uint16_t column);
  // Ends the document: true when it is whole. Its counts into report, and
  // why it is not whole (none of the pages handed to it selected, too);
  // report's losses are left as they are. A write that fails stops the
  // program as any output's does, or, for a replacement written aside,
  // stops the document with the error pending.
  bool Close(PaperReport& report);

 private:
  struct Sink final : DocumentSink {
    TextFile& Out;
    explicit Sink(TextFile& out) : Out(out) {}
    // A write that fails has stopped the program, or waits for the commit
    // of a document written aside: the document stops there.
    bool Write(std::string_view bytes) override;
  };
  // Whether the page that ended is drawn: one of those selected, on a
  // sheet of the side asked for (a sheet of the other side is skipped).
  bool Drawn();

  Sink Bytes;
  PaperDocument Doc;
  PageSelection Selected;
  uint8_t Up = 1;
  std::string Prefix;      // of the labels, in UTF-8
  uint32_t Place = 0;      // of the page that ended, among those handed
  uint8_t Skipping = 0;    // pages of a skipped sheet still to come
  int64_t NextLabel = -1;  // the number the next sheet has without a label of its own
  std::vector<std::u32string> Cells;
  std::vector<std::vector<CellMark>> Marks;
  std::vector<LineKind> Kinds;
  size_t Used = 0;  // lines of the page so far
  std::vector<DocumentLine> Lines;
};

// Pre: in is open for reading at its start, out open for writing, total as
// for ComposePages. Draws the pages of the job with s on setup's grid into
// out (its words filled in from facts), telling progress as the text job
// does; the pages are composed in format (a DocumentPageFormat). Closes in; out is
// left open, for the caller to close or to put in place. True when the
// document is whole; false with report.Error when it could not be made. A
// write that fails stops the program as any output's does, or, for a
// replacement written aside, stops the document with the error pending.
// Only the pages of pages are drawn (the rest composed all the same, so
// their words and numbers are the whole job's), each sheet labelled with
// the number printed on its first page and s's prefix ("Page 3").
bool WritePaperPages(const JobSettings& s, const PageFormat& format, const DocumentSetup& setup, TextFile& in,
                     TextFile& out, uint32_t total, ProgressSink& progress, PaperReport& report,
                     const FieldFacts& facts = {}, const PageSelection& pages = {});

// The column of a document's grid where a wrapped line's mark stands: after
// the number and the width of the body's text; 0 for a job that does not
// wrap.
uint16_t GoesOnColumn(const PageFormat& format, const FieldFacts& facts);
