/*
 * Passes document calls through the module's table of C functions, turning the program's
 * structures into plain ones and bringing counts and errors back. Opening loads the table and gets
 * a handle, which the later calls need and closing gives up. Without a handle, drawing and closing
 * fail with an error, while the other calls do nothing.
 */
#include "paper/paper_document.h"

#include "process/program_module.h"

namespace {

// The context is the sink given to Open, so the sink has to outlive the open document.
int WriteTo(void* context, const char* bytes, size_t length) {
  return static_cast<DocumentSink*>(context)->Write(std::string_view(bytes, length)) ? 1 : 0;
}

// The module's facts and error into doc; ok as it was, false once failed.
bool Took(PaperDocument& doc, bool ok) {
  DocumentModuleFacts facts{};
  doc.Module->Facts(doc.Handle, &facts);
  doc.Pages = facts.Pages;
  doc.Sheets = facts.Sheets;
  doc.AtSheetStart = facts.AtSheetStart != 0;
  doc.MissingGlyphs = facts.MissingGlyphs;
  doc.CutLines = facts.CutLines;
  // Copied at once, as the module's text lasts only until the next call; an error already held is
  // kept.
  if (!ok && doc.Error.empty()) doc.Error = doc.Module->Error(doc.Handle);
  return ok;
}

void Drop(PaperDocument& doc) {
  if (doc.Handle != nullptr) doc.Module->Drop(doc.Handle);
  doc.Handle = nullptr;
}

}  // namespace

// LEAFTRIM_MODULE_FOLDER: the build's, where the install puts the module.
std::string DocumentModulePath() { return ModulePath(DocumentModuleFile, LEAFTRIM_MODULE_FOLDER); }

const DocumentModuleTable* LoadDocumentModule(const std::string& path, std::string& error) {
  std::string why;
  void* entry = LoadModuleSymbol(path, DocumentModuleEntry, why);
  const DocumentModuleTable* table = entry != nullptr ? reinterpret_cast<DocumentModuleEntryCall>(entry)() : nullptr;
  // Version is the table's first field and is checked before any of its calls is used. A null
  // table is refused like one of another version.
  if (table != nullptr && table->Version == DocumentModuleVersion) return table;
  if (entry != nullptr) why = path + ": the document module of another build of leaftrim";
  error = "the document writer cannot be loaded: " + why;
  return nullptr;
}

PaperDocument::~PaperDocument() { Drop(*this); }

bool OpenPaperDocument(PaperDocument& doc, const DocumentSetup& setup, DocumentSink& sink,
                       const std::string& modulePath) {
  // Before Module is replaced, because the old handle must be dropped through the table that made
  // it.
  Drop(doc);
  doc.Module = LoadDocumentModule(modulePath, doc.Error);
  if (doc.Module == nullptr) return false;
  // Filled by position, so the order must stay that of DocumentModuleSetup's fields. The texts are
  // pointers into setup, not copies.
  const DocumentModuleSetup s{setup.Kind == DocumentKind::Pdf ? uint8_t{0} : uint8_t{1},
                              setup.Paper.Width,
                              setup.Paper.Height,
                              setup.Margins.Left,
                              setup.Margins.Right,
                              setup.Margins.Top,
                              setup.Margins.Bottom,
                              setup.Binding,
                              setup.Up,
                              setup.Borders ? uint8_t{1} : uint8_t{0},
                              setup.FontSize,
                              setup.Rows,
                              setup.Columns,
                              setup.GoesOnColumn,
                              setup.Title.data(),
                              setup.Title.size(),
                              setup.Creator.data(),
                              setup.Creator.size(),
                              setup.Date,
                              setup.Deflate};
  doc.Handle = doc.Module->Open(&s, WriteTo, &sink);
  if (doc.Handle == nullptr) {
    doc.Error = "out of memory";
    return false;
  }
  // A handle alone does not mean success: only an empty error text does.
  const bool opened = doc.Module->Error(doc.Handle)[0] == '\0';
  if (!opened) {
    // The error is read through the handle, so this goes before Drop.
    Took(doc, false);
    Drop(doc);
  }
  return opened;
}

bool DrawPaperPage(PaperDocument& doc, std::span<const DocumentLine> lines) {
  if (doc.Handle == nullptr) {
    if (doc.Error.empty()) doc.Error = "no document is open";
    return false;
  }
  doc.Lines.clear();
  doc.Marks.clear();
  // All marks are gathered before any line points at them: a later push_back could move the array
  // and leave earlier pointers dangling. Lines with 2, 0 and 3 marks then start at offsets 0, 2
  // and 2. The cells are not copied, so the caller's must last through DrawPage.
  for (const DocumentLine& line : lines)
    for (const CellMark& mark : line.Marks) doc.Marks.push_back({mark.Column, mark.Ch});
  size_t marks = 0;
  for (const DocumentLine& line : lines) {
    doc.Lines.push_back({static_cast<uint8_t>(line.Kind), line.Cells.data(), line.Cells.size(),
                         doc.Marks.data() + marks, line.Marks.size()});
    marks += line.Marks.size();
  }
  return Took(doc, doc.Module->DrawPage(doc.Handle, doc.Lines.data(), doc.Lines.size()) != 0);
}

bool ClosePaperDocument(PaperDocument& doc) {
  if (doc.Handle == nullptr) {
    if (doc.Error.empty()) doc.Error = "no document is open";
    return false;
  }
  // The final counts are taken while the handle still exists. It is dropped even when closing
  // failed, so a second close returns false.
  const bool ok = Took(doc, doc.Module->Close(doc.Handle) != 0);
  Drop(doc);
  return ok;
}

void SkipPaperSheet(PaperDocument& doc) {
  if (doc.Handle == nullptr) return;
  doc.Module->SkipSheet(doc.Handle);
  // Refreshes Sheets and AtSheetStart, which callers read from doc; with true, the module's error
  // is not asked for.
  Took(doc, true);
}

void LabelPaperPages(PaperDocument& doc, const PdfPageLabel& label) {
  if (doc.Handle == nullptr) return;
  const DocumentModuleLabel l{static_cast<uint8_t>(label.Style), label.Prefix.data(), label.Prefix.size(), label.First};
  doc.Module->LabelPages(doc.Handle, &l);
}

void BookmarkPaper(PaperDocument& doc, std::string_view name) {
  if (doc.Handle != nullptr) doc.Module->Bookmark(doc.Handle, name.data(), name.size());
}

void PaperGoesOnColumn(PaperDocument& doc, uint16_t column) {
  if (doc.Handle != nullptr) doc.Module->GoesOnColumn(doc.Handle, column);
}
