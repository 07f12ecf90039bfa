#include "paper/paper_job.h"

#include <algorithm>
#include <vector>

#include "files/textfile_writer.h"
#include "format/composer.h"
#include "format/page_format.h"
#include "format/page_index.h"
#include "paper/paper_document.h"
#include "text/chars.h"
#include "text/line_cells.h"

namespace {

struct OutputSink final : DocumentSink {
  TextFile& Out;
  explicit OutputSink(TextFile& out) : Out(out) {}
  // A write that fails has stopped the program, or waits for the commit of
  // a document written aside: the document stops there.
  bool Write(std::string_view bytes) override {
    PutText(Out, bytes);
    return Out.Io == nullptr || Out.Io->Pending == 0;
  }
};

// Each page, as the composer ends it, read into cells and drawn, where it
// is one of those printed; each sheet labelled with its first page's
// number.
struct DrawPages final : PageWatch {
  PaperDocument& Doc;
  TextFile& Page;  // the composer's output, in memory
  const PageSelection& Selected;
  uint8_t Up = 1;
  std::string Prefix;      // of the page numbers, in UTF-8
  uint32_t Place = 0;      // of the page that ended, in the job
  uint8_t Skipping = 0;    // pages of a sheet left out still to come
  int64_t NextLabel = -1;  // the number the next sheet has without a label of its own
  PageText Text;
  std::vector<std::u32string> Cells;
  std::vector<std::vector<CellMark>> Marks;
  std::vector<DocumentLine> Lines;
  DrawPages(PaperDocument& doc, TextFile& page, const PageSelection& selected, uint8_t up, std::string prefix)
      : Doc(doc), Page(page), Selected(selected), Up(std::max<uint8_t>(up, 1)), Prefix(std::move(prefix)) {}

  // Whether the job's page that ended is drawn.
  bool Drawn() {
    ++Place;
    if (!Selected.Has(Place)) return false;
    if (Selected.Sides == SheetSides::Both) return true;
    if (Skipping > 0) return --Skipping, false;
    if (!Doc.AtSheetStart || (Doc.Sheets % 2 == 0) == (Selected.Sides == SheetSides::Odd)) return true;
    SkipPaperSheet(Doc);
    Skipping = static_cast<uint8_t>(Up - 1);
    return false;
  }

  bool PageEnded(uint32_t page, uint16_t headerLines, uint16_t bodyLines) override {
    SyncFile(Page);
    if (!Drawn()) {
      Text.Bytes.clear();
      return true;
    }
    if (Doc.AtSheetStart && page != NextLabel) {
      // A label's numbers start at 1: a page numbered 0 is named whole.
      LabelPaperPages(Doc, page == 0 ? PdfPageLabel{PdfLabelStyle::None, Prefix + "0", 1}
                                     : PdfPageLabel{PdfLabelStyle::Decimal, Prefix, page});
    }
    if (Doc.AtSheetStart) NextLabel = page == 0 ? -1 : int64_t{page} + 1;
    SplitPageLines(Text, headerLines, bodyLines);
    const size_t n = Text.Lines.size();
    if (Cells.size() < n) Cells.resize(n), Marks.resize(n);
    Lines.clear();
    for (size_t i = 0; i < n; ++i) {
      ReadLineCells(Text.Line(i), Charset::Utf8, Cells[i], Marks[i]);
      Lines.push_back({Text.Lines[i].Kind, Cells[i], Marks[i]});
    }
    Text.Bytes.clear();
    return DrawPaperPage(Doc, Lines);
  }
};

// "none of the job's 12 pages is in 20-30".
std::string NothingSelected(uint32_t pages, const PageSelection& selected) {
  std::string text = "none of the job's " + std::to_string(pages) + (pages == 1 ? " page is " : " pages is ");
  if (selected.Sides != SheetSides::Both)
    return text + "on an " + (selected.Sides == SheetSides::Odd ? "odd" : "even") + " sheet";
  return text + "in " + PageSelectionText(selected);
}

}  // namespace

bool WritePaperPages(const JobSettings& s, const DocumentSetup& setup, TextFile& in, TextFile& out, uint32_t total,
                     ProgressSink& progress, PaperReport& report, const FieldFacts& facts, const PageSelection& pages) {
  report = PaperReport{};
  OutputSink sink(out);
  PaperDocument doc;
  bool ok = OpenPaperDocument(doc, setup, sink);
  if (ok) {
    TextFile page;
    std::string prefix = s.PagePrefix;
    EncodeLayout(prefix, PageEncoding::Utf8);
    DrawPages draw(doc, page, pages, setup.Up, std::move(prefix));
    OpenInMemory(*in.Io, page, &draw.Text.Bytes);
    report.Losses = ComposeWatchedPages(s, DocumentPageFormat, in, page, total, progress, draw, facts);
    if (doc.Error.empty() && doc.Pages == 0 && pages != PageSelection{}) doc.Error = NothingSelected(draw.Place, pages);
    ok = doc.Error.empty() && ClosePaperDocument(doc);
  } else {
    CloseFile(in);
  }
  report.Pages = doc.Pages;
  report.MissingGlyphs = doc.MissingGlyphs;
  report.CutLines = doc.CutLines;
  report.Error = doc.Error;
  return ok;
}

std::string PaperReportLines(const PaperReport& report) {
  std::string lines;
  const auto count = [](uint64_t n, const char* one, const char* many) {
    return std::to_string(n) + (n == 1 ? one : many);
  };
  if (report.MissingGlyphs > 0)
    lines += count(report.MissingGlyphs, " character had", " characters had") + " no glyph in any font\n";
  if (report.CutLines > 0) lines += count(report.CutLines, " line was", " lines were") + " cut at the page's edge\n";
  return lines;
}
