// The job's pages written as a PDF or PostScript document, for the form and
// for --run alike: the document's setup from the pages' format, the job, its
// input and the system (paper, title, creator, dates), and the removal of a
// document that is not whole.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "files/textfile.h"
#include "format/composer.h"
#include "format/header_fields.h"
#include "format/job_settings.h"
#include "format/page_format.h"
#include "format/progress.h"
#include "paper/document.h"

// The paper format names, or the system's.
PaperSize PaperOf(const PageFormat& format);
// "A4" or "Letter".
std::string_view PaperName(const PaperSize& paper);

// "leaftrim: NAME: removed, the document is not whole": what a job that
// fails part way says of the document it removes.
std::string RemovedNote(std::string_view name);

// What a document job came to: whole or not, and its lines to tell (the
// counts of characters without a glyph and of cut lines; or why it is not
// whole, then RemovedNote); of a whole one, what its pages do not hold of
// the input, for the notes a text job gets.
struct DocumentJobEnd {
  bool Whole = false;
  std::string Message;
  JobLosses Losses = {};
};

// Pre: in open for reading at its start, out open for writing on outName
// (empty: standard output), kind Pdf or PostScript. Writes the job's pages
// as that document titled title, its words filled in from facts, telling
// progress; a stop before it is whole removes outName (a regular file, not
// a device or a pipe) and says so on standard error. Closes both files. A
// document that could not be made is removed.
DocumentJobEnd WriteDocumentJob(const JobSettings& s, const PageFormat& format, PageKind kind, const std::string& title,
                                TextFile& in, TextFile& out, const std::string& outName, uint32_t total,
                                ProgressSink& progress, const FieldFacts& facts = {});
