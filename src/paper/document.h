// Pages on paper: a PDF or PostScript document, one page at a time, each page
// a fixed grid of character cells. The layout's lines are drawn in DejaVu
// Sans Mono Bold and a dark colour, the body's in DejaVu Sans Mono Book and
// black; a character DejaVu lacks comes from a fallback face fontconfig
// gives, one no font has is drawn as the missing-glyph box and counted. The
// fonts are embedded as subsets with their Unicode map, and the glyphs are
// drawn with the characters they stand for, so the text searched and copied
// is the page's, whatever font drew it. A PDF is written by the paper
// floor's own writer (pdf_writer and its parts), a PostScript document by
// cairo; only this unit knows cairo and fontconfig.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "format/page_lines.h"
#include "paper/pdf_writer.h"
#include "text/line_cells.h"

enum class DocumentKind : uint8_t { Pdf, PostScript };

// A paper's size in points (1/72 inch).
struct PaperSize {
  double Width = 0, Height = 0;
};
constexpr PaperSize PaperA4{595.2756, 841.8898};  // 210 x 297 mm
constexpr PaperSize PaperLetter{612, 792};        // 8.5 x 11 inches

// What the last cell of a line cut at the grid's edge shows; and what a
// BodyGoesOn line, a wrapped line that goes on in the next one, shows after
// the wrapping width, small and grey (not part of the page's text).
constexpr char32_t CutMark = U'\u00bb';
constexpr char32_t GoesOnMark = U'\u21a9';

// One line of a page, its cells from the first column on, as ReadLineCells
// (text/line_cells.h) gives them: a cell holds a Unicode character, 0 (and
// any control character) a blank; a character two cells wide stands in its
// first cell, WideTail in the second; a mark is drawn on its cell.
struct DocumentLine {
  LineKind Kind = LineKind::Body;
  std::u32string_view Cells;
  std::span<const CellMark> Marks;  // by column; those past the line's cells are left out
};

// A sheet's margins in points.
struct SheetMargins {
  double Left = 36, Right = 36, Top = 36, Bottom = 36;
};

// The room between two pages on one sheet, and between a page's frame and
// its text, in points.
constexpr double PageGutter = 18, FramePadding = 4;

struct DocumentSetup {
  DocumentKind Kind = DocumentKind::Pdf;
  PaperSize Paper = PaperA4;  // the sheet as it lies: wider than high is landscape
  SheetMargins Margins;
  double Binding = 0;              // points added to the inner margin: left on odd sheets, right on even
  uint8_t Up = 1;                  // pages to a sheet: 1, 2 side by side, 4 as 2 x 2 (left to right, top down)
  bool Borders = false;            // a thin frame round each page
  double FontSize = 0;             // points; 0: the largest (at most 12) at which the grid fits its page
  uint16_t Rows = 0, Columns = 0;  // every page's grid
  uint16_t GoesOnColumn = 0;       // where GoesOnMark stands (0: after the line's cells)
  std::string Title;               // any bytes: broken UTF-8 and control characters are replaced
  std::string Creator;             // UTF-8
  int64_t Date = -1;               // seconds since 1970 (UTC) for the dates; -1: now
  int Deflate = 1;                 // PDF: its streams' deflate level, 1 to 9; 0 leaves them as they are
};

// Where the document's bytes go, in order. False when they cannot be
// written: the document then stops with a write error.
struct DocumentSink {
  virtual ~DocumentSink() = default;
  virtual bool Write(std::string_view bytes) = 0;
};

struct DocumentCanvas;  // cairo's part

struct Document {
  std::unique_ptr<DocumentCanvas> Canvas;  // while open
  double FontSize = 0;                     // points: the setup's, or the largest (at most 12) the grid fits
  double CellWidth = 0, RowHeight = 0;     // points
  uint64_t Pages = 0;                      // drawn so far
  uint64_t Sheets = 0;                     // begun so far, those skipped (SkipSheet) too
  uint64_t MissingGlyphs = 0;              // characters drawn as the missing-glyph box
  uint64_t CutLines = 0;                   // lines wider than the grid
  std::string Error;                       // what stopped the document

  Document();
  ~Document();  // drops a document that is still open, unfinished
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;
};

// Finds the fonts and starts a document on setup's grid (at least one row
// and one column) into sink. False, with doc.Error saying why and nothing
// open, when a font is missing or the grid does not fit its page on the
// sheet (at setup's font size: the error names the largest that fits).
bool OpenDocument(Document& doc, const DocumentSetup& setup, DocumentSink& sink);

// Draws one page of the open document on the next place of its sheet (a
// new sheet once the last is full): its lines from the top row, at most
// setup's rows of them. A line wider than the grid is cut at its edge, with
// CutMark in its last cell. A mark no font has is left out: it has no ink
// of its own to stand for. False, with doc.Error set, once the document
// has failed (its sink refused bytes, cairo ran out of memory): nothing
// more can be drawn.
bool DrawPage(Document& doc, std::span<const DocumentLine> lines);

// Pre: no page is on the sheet being filled. The next sheet is left out
// (pages for the other side of a two-sided print): the one after it is
// numbered as its successor, its binding margin on that side.
void SkipSheet(Document& doc);

// Whether the next page drawn begins a sheet.
bool AtSheetStart(const Document& doc);

// What a reader of a PDF shows beside its sheets (a PostScript document has
// neither): the next sheet begun starts an item of the outline titled title
// (UTF-8), and from that sheet on the sheets are numbered as label says.
void MarkOutline(Document& doc, std::string title);
void LabelPages(Document& doc, PdfPageLabel label);

// Ends the document: its last sheet, the fonts and the trailer are written, the sink gets
// its last bytes. False, with doc.Error set, when that or a page before it
// failed. Closes the document either way.
bool CloseDocument(Document& doc);

// A bookmark (an outline entry) named name, at the top level of the
// document's outline, that leads to the page drawn next. A PDF's reader
// lists it; PostScript has none, so it is left out there. The name is any
// bytes, made UTF-8 without control characters as the title is.
void AddBookmark(Document& doc, std::string_view name);

// GoesOnMark stands in column (as DocumentSetup's GoesOnColumn) from the
// page drawn next on.
void SetGoesOnColumn(Document& doc, uint16_t column);
