/*
 * Gathers the lines a composer emits and draws them as document pages. Once the document is open,
 * Line stores the text of the page in progress; PageEnded then takes that store, asks Drawn
 * whether the page belongs in the document, labels its sheet where the numbering breaks, and draws
 * it. Place counts the pages ended so far, and both callbacks test the selection against it.
 * Closing copies the counts and any error into the report.
 */
#include "paper/paper_job.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "files/textfile_writer.h"
#include "format/body_listing.h"
#include "format/composer.h"
#include "format/page_format.h"
#include "format/page_lines.h"
#include "paper/paper_document.h"
#include "text/chars.h"
#include "text/line_cells.h"

namespace {

// "none of the job's 12 pages is in 20-30".
std::string NothingSelected(uint32_t pages, const PageSelection& selected) {
  std::string text = "none of the job's " + std::to_string(pages) + (pages == 1 ? " page is " : " pages is ");
  if (selected.Sides != SheetSides::Both)
    return text + "on an " + (selected.Sides == SheetSides::Odd ? "odd" : "even") + " sheet";
  return text + "in " + PageSelectionText(selected);
}

}  // namespace

bool PaperPages::Sink::Write(std::string_view bytes) {
  PutText(Out, bytes);
  return Out.Io == nullptr || Out.Io->Pending == 0;
}

bool PaperPages::Open(const DocumentSetup& setup, const JobSettings& s, const PageSelection& pages) {
  Selected = pages;
  // At least 1, so Up - 1 in Drawn cannot wrap round.
  Up = std::max<uint8_t>(setup.Up, 1);
  Prefix = s.PagePrefix;
  EncodeLayout(Prefix, PageEncoding::Utf8);
  return OpenPaperDocument(Doc, setup, Bytes);
}

void PaperPages::Line(LineKind kind, std::string_view text) {
  // A page outside the selection is never drawn: its lines are not read.
  if (kind == LineKind::Feed || !Selected.Has(Place + 1)) return;
  // The three vectors grow in step and keep their entries between pages; only the first Used
  // belong to the current page.
  if (Cells.size() == Used) Cells.emplace_back(), Marks.emplace_back(), Kinds.emplace_back();
  ReadLineCells(text, Charset::Utf8, Cells[Used], Marks[Used]);
  Kinds[Used++] = kind;
}

bool PaperPages::Drawn() {
  ++Place;
  if (!Selected.Has(Place)) return false;
  if (Selected.Sides == SheetSides::Both) return true;
  // Only selected pages reach this count. With Up at 4, skipping a sheet drops the page that would
  // start it and sets Skipping to 3 for the next three.
  if (Skipping > 0) return --Skipping, false;
  if (!Doc.AtSheetStart || (Doc.Sheets % 2 == 0) == (Selected.Sides == SheetSides::Odd)) return true;
  SkipPaperSheet(Doc);
  Skipping = static_cast<uint8_t>(Up - 1);
  return false;
}

bool PaperPages::PageEnded(uint32_t page, uint16_t, uint16_t) {
  // Reset before Drawn decides, so the lines of a page on a skipped sheet do not leak into the
  // next page.
  const size_t used = std::exchange(Used, 0);
  if (!Drawn()) return true;
  if (Doc.AtSheetStart && page != NextLabel) {
    // A label's numbers start at 1: a page numbered 0 is named whole.
    LabelPaperPages(Doc, page == 0 ? PdfPageLabel{PdfLabelStyle::None, Prefix + "0", 1}
                                   : PdfPageLabel{PdfLabelStyle::Decimal, Prefix, page});
  }
  // After page 5 this is 6: a sheet starting with page 6 needs no label, one starting with 7 does.
  // After page 0, -1 matches no page and forces a label.
  if (Doc.AtSheetStart) NextLabel = page == 0 ? -1 : int64_t{page} + 1;
  Lines.clear();
  for (size_t i = 0; i < used; ++i) Lines.push_back({Kinds[i], Cells[i], Marks[i]});
  return DrawPaperPage(Doc, Lines);
}

void PaperPages::Bookmark(std::string_view name) { BookmarkPaper(Doc, name); }

void PaperPages::GoesOnAt(uint16_t column) { PaperGoesOnColumn(Doc, column); }

bool PaperPages::Close(PaperReport& report) {
  // An earlier error is kept. Setting this one also keeps ClosePaperDocument from running.
  if (Doc.Handle != nullptr && Doc.Error.empty() && Doc.Pages == 0 && Selected != PageSelection{})
    Doc.Error = NothingSelected(Place, Selected);
  const bool ok = Doc.Handle != nullptr && Doc.Error.empty() && ClosePaperDocument(Doc);
  report.Pages = Doc.Pages;
  report.MissingGlyphs = Doc.MissingGlyphs;
  report.CutLines = Doc.CutLines;
  report.Error = Doc.Error;
  return ok;
}

uint16_t GoesOnColumn(const PageFormat& format, const FieldFacts& facts) {
  if (format.Wrap == WrapMode::Cut) return 0;
  const size_t number = format.NumberStep > 0 ? NumberDigits(facts.LastLine) + 1 : 0;
  return static_cast<uint16_t>(number + std::max<size_t>(format.Width, MinWrapWidth));
}

bool WritePaperPages(const JobSettings& s, const PageFormat& format, const DocumentSetup& setup, TextFile& in,
                     TextFile& out, uint32_t total, ProgressSink& progress, PaperReport& report,
                     const FieldFacts& facts, const PageSelection& pages) {
  report = PaperReport{};
  PaperPages paper(out);
  if (paper.Open(setup, s, pages))
    report.Losses = ComposeWatchedPages(s, format, in, total, progress, paper, facts);
  else
    CloseFile(in);
  return paper.Close(report);
}
