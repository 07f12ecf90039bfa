// The module's side of its door: document.h's calls behind the table of
// document_module.h. The module exports this table's function alone.
#include "paper/document_module.h"

#include <new>
#include <string>
#include <vector>

#include "paper/document.h"

struct DocumentModuleHandle {
  struct Sink final : DocumentSink {
    DocumentModuleWrite Out = nullptr;
    void* Context = nullptr;
    bool Write(std::string_view bytes) override { return Out(Context, bytes.data(), bytes.size()) != 0; }
  };
  Sink Bytes;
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
  h->Bytes.Out = write;
  h->Bytes.Context = context;
  DocumentSetup setup;
  setup.Kind = s->Kind == 0 ? DocumentKind::Pdf : DocumentKind::PostScript;
  setup.Paper = {s->Width, s->Height};
  setup.Margin = s->Margin;
  setup.Rows = s->Rows;
  setup.Columns = s->Columns;
  setup.Title.assign(s->Title, s->TitleLength);
  setup.Creator.assign(s->Creator, s->CreatorLength);
  setup.Date = s->Date;
  setup.Deflate = s->Deflate;
  OpenDocument(h->Doc, setup, h->Bytes);
  return h;
}

int DrawModulePage(DocumentModuleHandle* h, const DocumentModuleLine* lines, size_t count) {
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
  *facts = {h->Doc.Pages, h->Doc.MissingGlyphs, h->Doc.CutLines};
}

const char* Error(const DocumentModuleHandle* h) { return h->Doc.Error.c_str(); }

void Drop(DocumentModuleHandle* h) { delete h; }

void Bookmark(DocumentModuleHandle* h, const char* name, size_t length) {
  AddBookmark(h->Doc, std::string_view(name, length));
}

constexpr DocumentModuleTable Table{DocumentModuleVersion, Open, DrawModulePage, Close, Facts, Error, Drop, Bookmark};

}  // namespace

extern "C" const DocumentModuleTable* leaftrim_document_module() { return &Table; }
