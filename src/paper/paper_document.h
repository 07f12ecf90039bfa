// A document as the program writes one: through the document module
// (document_module.h), loaded at the first document, so that a text job
// and --version load none of the libraries that draw pages. The calls are
// document.h's; a module that is missing or of another build is an error
// of the document, as a missing font is.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "paper/document.h"
#include "paper/document_module.h"

// The module's place as the program finds it (ModulePath).
std::string DocumentModulePath();

// The module's table, loaded from path; null with error set when it cannot
// be loaded or is not this build's.
const DocumentModuleTable* LoadDocumentModule(const std::string& path, std::string& error);

struct PaperDocument {
  const DocumentModuleTable* Module = nullptr;
  DocumentModuleHandle* Handle = nullptr;  // while open
  uint64_t Pages = 0, Sheets = 0, MissingGlyphs = 0, CutLines = 0;
  bool AtSheetStart = true;  // the next page drawn begins a sheet
  std::string Error;
  // A page's lines and marks as the module takes them.
  std::vector<DocumentModuleLine> Lines;
  std::vector<DocumentModuleMark> Marks;

  PaperDocument() = default;
  ~PaperDocument();  // drops a document that is still open, unfinished
  PaperDocument(const PaperDocument&) = delete;
  PaperDocument& operator=(const PaperDocument&) = delete;
};

// OpenDocument, DrawPage and CloseDocument through the module at
// modulePath.
bool OpenPaperDocument(PaperDocument& doc, const DocumentSetup& setup, DocumentSink& sink,
                       const std::string& modulePath = DocumentModulePath());
bool DrawPaperPage(PaperDocument& doc, std::span<const DocumentLine> lines);
bool ClosePaperDocument(PaperDocument& doc);
// SkipSheet and LabelPages of the open document.
void SkipPaperSheet(PaperDocument& doc);
void LabelPaperPages(PaperDocument& doc, const PdfPageLabel& label);
// AddBookmark through the module: name at the page drawn next.
void BookmarkPaper(PaperDocument& doc, std::string_view name);
// SetGoesOnColumn through the module: from the page drawn next on.
void PaperGoesOnColumn(PaperDocument& doc, uint16_t column);
