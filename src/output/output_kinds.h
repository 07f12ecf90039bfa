// The kinds of output a job writes its pages as, one row each: its word for
// --format, the endings of the names that pick it, what the form calls it,
// whether it can be appended to, and its writer. Every choice between kinds
// is made by this table; a new kind is a value of PageKind
// (format/page_format.h), a row here and its writer.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "format/page_format.h"
#include "output/pages_job.h"
#include "paper/document.h"

// Writes job's pages as its kind: Pre: job.Output opened by OpenPagesOutput
// for the kind (output/write_pages.h). Closes both files.
using PagesWriter = PagesWritten (*)(PagesJob& job);

// The writers of the rows below: the text job (output/write_pages.cpp), and
// a document through cairo (output/document_job.cpp).
PagesWritten WriteTextPages(PagesJob& job);
PagesWritten WritePdfPages(PagesJob& job);
PagesWritten WritePostScriptPages(PagesJob& job);

struct OutputKind {
  PageKind Kind;
  std::string_view Word;                    // --format's word for it
  std::array<std::string_view, 2> Endings;  // a name ending in one (in any case) picks it where --format does not
  std::string_view Shown;                   // the form's row 23 names it; empty: the text's encoding is shown
  std::string_view Called;                  // a message's words for one of it
  // Else it is whole or nothing: written aside, and put at its name only
  // once whole.
  bool Appendable;
  // A document on paper: it has a paper size, its pages are composed in
  // UTF-8 (DocumentPageFormat), and its grid is the largest page's, which a
  // survey of the whole job finds first.
  bool OnPaper;
  PagesWriter Write;
};

// In the order of PageKind, from Text; the first row is what a name with no
// ending of another gives.
inline constexpr OutputKind OutputKinds[] = {
    {.Kind = PageKind::Text,
     .Word = "text",
     .Endings = {},
     .Shown = "",
     .Called = "a text",
     .Appendable = true,
     .OnPaper = false,
     .Write = WriteTextPages},
    {.Kind = PageKind::Pdf,
     .Word = "pdf",
     .Endings = {".pdf"},
     .Shown = "PDF",
     .Called = "a PDF",
     .Appendable = false,
     .OnPaper = true,
     .Write = WritePdfPages},
    {.Kind = PageKind::PostScript,
     .Word = "ps",
     .Endings = {".ps"},
     .Shown = "PostScript",
     .Called = "a PostScript file",
     .Appendable = false,
     .OnPaper = true,
     .Write = WritePostScriptPages},
};
inline constexpr size_t OutputKindCount = std::size(OutputKinds);

constexpr bool RowsFollowPageKind() {
  for (size_t i = 0; i < OutputKindCount; ++i)
    if (static_cast<size_t>(OutputKinds[i].Kind) != i + static_cast<size_t>(PageKind::Text)) return false;
  return true;
}
static_assert(RowsFollowPageKind(), "a row of OutputKinds for each PageKind from Text, in its order");

// The row of kind, which is not ByName.
const OutputKind& OutputKindOf(PageKind kind);

// What a job with format writes to the output named output: the kind
// format gives, or with ByName the kind whose ending output has, else the
// first row's.
const OutputKind& KindOfOutput(const PageFormat& format, std::string_view output);

// "PDF or PostScript": the form's names of the kinds that cannot be
// appended to.
std::string WholeKindNames();
