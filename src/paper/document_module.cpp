// The module's side of its door: document.h's calls behind the table of
// document_module.h. The module exports this table's function alone.
#include "paper/document_module.h"

#include <algorithm>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "paper/document.h"
#include "paper/document_papers.h"

// Puts a C-style table of functions over the document calls, so that a caller needs only plain
// pointers, lengths and integers. Open allocates a handle that holds the document together with
// the sink its bytes go to, and the calls that draw, mark, report on or close the document take
// that handle. Page data is rebuilt in the handle's own buffers before it is drawn, and output
// leaves through the write function given to Open. Close ends the document but keeps the handle,
// so Drop must still follow.
struct DocumentModuleHandle {
  struct Sink final : DocumentSink {
    DocumentModuleWrite Out = nullptr;
    void* Context = nullptr;
    bool Write(std::string_view bytes) override { return Out(Context, bytes.data(), bytes.size()) != 0; }
  };
  Sink Bytes;
  // Declared after Bytes and so destroyed before it: the document is opened on that sink.
  Document Doc;
  // A page's lines and marks as document.h takes them (the buffers only
  // grow).
  std::vector<DocumentLine> Lines;
  std::vector<std::vector<CellMark>> Marks;
};

namespace {

DocumentModuleHandle* Open(const DocumentModuleSetup* s, DocumentModuleWrite write, void* context) {
  auto* h = new (std::nothrow) DocumentModuleHandle;
  if (h == nullptr) return nullptr;
  // Write calls Out without a check, so it is set before OpenDocument receives the sink.
  h->Bytes.Out = write;
  h->Bytes.Context = context;
  DocumentSetup setup;
  setup.Kind = s->Kind == 0 ? DocumentKind::Pdf : DocumentKind::PostScript;
  setup.Paper = {s->Width, s->Height};
  setup.Margins = {s->Left, s->Right, s->Top, s->Bottom};
  setup.Binding = s->Binding;
  setup.Up = s->Up;
  setup.Borders = s->Borders != 0;
  setup.FontSize = s->FontSize;
  setup.Rows = s->Rows;
  setup.Columns = s->Columns;
  setup.GoesOnColumn = s->GoesOnColumn;
  setup.Title.assign(s->Title, s->TitleLength);
  setup.Creator.assign(s->Creator, s->CreatorLength);
  setup.Date = s->Date;
  setup.Deflate = s->Deflate;
  // The handle is returned whatever comes of this call; null means only that its allocation
  // failed.
  OpenDocument(h->Doc, setup, h->Bytes);
  return h;
}

int DrawModulePage(DocumentModuleHandle* h, const DocumentModuleLine* lines, size_t count) {
  // Never shrunk: a 3-line page after a 60-line one refills the first three entries, and Lines
  // refers to none of the others.
  if (h->Marks.size() < count) h->Marks.resize(count);
  h->Lines.clear();
  for (size_t i = 0; i < count; ++i) {
    const DocumentModuleLine& line = lines[i];
    std::vector<CellMark>& marks = h->Marks[i];
    marks.clear();
    for (size_t m = 0; m < line.MarkCount; ++m) marks.push_back({line.Marks[m].Column, line.Marks[m].Ch});
    h->Lines.push_back({static_cast<LineKind>(line.Kind), std::u32string_view(line.Cells, line.CellCount), marks});
  }
  return DrawPage(h->Doc, h->Lines);
}

int Close(DocumentModuleHandle* h) { return CloseDocument(h->Doc); }

void Facts(const DocumentModuleHandle* h, DocumentModuleFacts* facts) {
  *facts = {h->Doc.Pages, h->Doc.Sheets, h->Doc.MissingGlyphs, h->Doc.CutLines,
            static_cast<uint8_t>(AtSheetStart(h->Doc) ? 1 : 0)};
}

// The text belongs to the document, so the pointer is dead after Drop or once Error changes.
const char* Error(const DocumentModuleHandle* h) { return h->Doc.Error.c_str(); }

void Drop(DocumentModuleHandle* h) { delete h; }

void Bookmark(DocumentModuleHandle* h, const char* name, size_t length) {
  AddBookmark(h->Doc, std::string_view(name, length));
}

void Skip(DocumentModuleHandle* h) { SkipSheet(h->Doc); }

void Label(DocumentModuleHandle* h, const DocumentModuleLabel* label) {
  LabelPages(h->Doc,
             {static_cast<PdfLabelStyle>(label->Style), std::string(label->Prefix, label->PrefixLength), label->First});
}

// Returns 0 for an unknown name and then leaves width and height untouched.
int Paper(const char* name, size_t length, double* width, double* height) {
  const std::optional<PaperSize> paper = LibraryPaper(std::string(name, length));
  if (!paper) return 0;
  *width = paper->Width;
  *height = paper->Height;
  return 1;
}

size_t SystemPaper(char* buffer, size_t size) {
  const std::string name = LibrarySystemPaperName();
  // Size 0 must return before size - 1 wraps round.
  if (size == 0) return 0;
  // One byte is kept for the terminator: "letter" with size 4 gives "let" and returns 3, the count
  // copied.
  const size_t n = std::min(name.size(), size - 1);
  name.copy(buffer, n);
  buffer[n] = '\0';
  return n;
}

void GoesOn(DocumentModuleHandle* h, uint16_t column) { SetGoesOnColumn(h->Doc, column); }

// Filled by position, so the entries must keep the order of DocumentModuleTable's members.
constexpr DocumentModuleTable Table{
    DocumentModuleVersion, Open,  DrawModulePage, Close, Facts, Error, Drop, Bookmark, Skip, Label, Paper,
    SystemPaper,           GoesOn};

}  // namespace

extern "C" const DocumentModuleTable* leaftrim_document_module() { return &Table; }
