// The document module's door: the few calls the program makes of the
// document writer (document.h and the libraries it draws with: cairo,
// fontconfig, FreeType, harfbuzz, libdeflate), which live in a module the
// program loads only when a job asks for a document. Plain C types alone
// cross it, so that the two sides agree by this header and its version.
#pragma once

#include <cstddef>
#include <cstdint>

#include "format/page_lines.h"

extern "C" {

// Raised with every change to what follows: a module of another build is
// refused, not called.
constexpr uint32_t DocumentModuleVersion = 5;

// A line's kind crosses as its LineKind's value, so the kinds' values are
// part of the door.
static_assert(static_cast<uint8_t>(LineKind::HeaderRow) == 0 && static_cast<uint8_t>(LineKind::Body) == 5 &&
                  static_cast<uint8_t>(LineKind::BodyGoesOn) == 6 && static_cast<uint8_t>(LineKind::Feed) == 11,
              "LineKind changed: raise DocumentModuleVersion and this check with it");

// The file the module is, and the one name it exports: a function giving
// its table.
constexpr const char* DocumentModuleFile = "leaftrim-paper.so";
constexpr const char* DocumentModuleEntry = "leaftrim_document_module";

// DocumentSetup's fields; Kind 0 a PDF, 1 PostScript; Borders 0 or 1. The
// texts are not terminated.
struct DocumentModuleSetup {
  uint8_t Kind;
  double Width, Height;
  double Left, Right, Top, Bottom, Binding;  // the margins
  uint8_t Up, Borders;
  double FontSize;
  uint16_t Rows, Columns;
  uint16_t GoesOnColumn;
  const char* Title;
  size_t TitleLength;
  const char* Creator;
  size_t CreatorLength;
  int64_t Date;
  int32_t Deflate;
};

// A page's line: DocumentLine's (Kind its LineKind's value), its marks as
// CellMark's column and character.
struct DocumentModuleMark {
  uint32_t Column;
  char32_t Ch;
};
struct DocumentModuleLine {
  uint8_t Kind;
  const char32_t* Cells;
  size_t CellCount;
  const DocumentModuleMark* Marks;
  size_t MarkCount;
};

// What a document came to so far; AtSheetStart 1 when the next page begins
// a sheet.
struct DocumentModuleFacts {
  uint64_t Pages, Sheets, MissingGlyphs, CutLines;
  uint8_t AtSheetStart;
};

// A run of page labels: PdfPageLabel's, its Style as a number.
struct DocumentModuleLabel {
  uint8_t Style;
  const char* Prefix;
  size_t PrefixLength;
  uint32_t First;
};

// Where the bytes go: nonzero when written.
typedef int (*DocumentModuleWrite)(void* context, const char* bytes, size_t length);

struct DocumentModuleHandle;

// Each call as document.h's of the same name. Open gives a handle to drop
// (Drop) whether it opened or not (Error says why not); null only when
// there is no memory for one. Error's text lasts until the next call.
struct DocumentModuleTable {
  uint32_t Version;
  DocumentModuleHandle* (*Open)(const DocumentModuleSetup* setup, DocumentModuleWrite write, void* context);
  int (*DrawPage)(DocumentModuleHandle* doc, const DocumentModuleLine* lines, size_t count);
  int (*Close)(DocumentModuleHandle* doc);
  void (*Facts)(const DocumentModuleHandle* doc, DocumentModuleFacts* facts);
  const char* (*Error)(const DocumentModuleHandle* doc);
  void (*Drop)(DocumentModuleHandle* doc);
  // AddBookmark: name (not terminated) at the page drawn next.
  void (*Bookmark)(DocumentModuleHandle* doc, const char* name, size_t length);
  void (*SkipSheet)(DocumentModuleHandle* doc);
  void (*LabelPages)(DocumentModuleHandle* doc, const DocumentModuleLabel* label);
  // The paper library's: the size in points of the paper named name (in
  // small letters), nonzero when it knows it; the system's paper's name
  // into buffer (size bytes, terminated), its length, cut where longer.
  int (*Paper)(const char* name, size_t length, double* width, double* height);
  size_t (*SystemPaper)(char* buffer, size_t size);
  // SetGoesOnColumn: from the page drawn next on.
  void (*GoesOnColumn)(DocumentModuleHandle* doc, uint16_t column);
};

// DocumentModuleEntry: the module's, found by name when it is loaded.
const DocumentModuleTable* leaftrim_document_module();
typedef const DocumentModuleTable* (*DocumentModuleEntryCall)();
}
