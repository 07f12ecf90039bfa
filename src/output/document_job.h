// The job's pages written as a PDF or PostScript document, for the form and
// for --run alike: the document's setup from the pages' format, the job, its
// input and the system (paper, title, creator, dates), and what a document
// that is not whole leaves at its name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "files/textfile.h"
#include "format/composer.h"
#include "format/header_fields.h"
#include "format/page_format.h"
#include "format/progress.h"
#include "paper/document.h"
#include "settings/job_settings.h"

// The paper format names, or the system's.
PaperSize PaperOf(const PageFormat& format);
// "A4" or "Letter".
std::string_view PaperName(const PaperSize& paper);

// What a job that stops before its document is whole says of the document's
// name (one line, or none for a stream): "leaftrim: NAME: left as it was,
// the document is not whole" where the document was written aside of a file
// at the name (or in place, untouched: nothing reached the file yet),
// "...: not written, ..." where nothing was there, "...: written in place,
// ..." for a file written in place.
std::string NotWholeNote(std::string_view name, ReplacementWay way, bool untouched = false);

// What a document job came to: whole or not, and its lines to tell (the
// counts of characters without a glyph and of cut lines; or why it is not
// whole, then NotWholeNote). Taken: only new, and a file took the name
// while the document was written; it is left as it is, the document is not
// put there, and the caller tells so. Of a whole one, what its pages do
// not hold of the input, for the notes a text job gets.
struct DocumentJobEnd {
  bool Whole = false;
  bool Taken = false;
  std::string Message;
  JobLosses Losses = {};
};

// The setup of the job's document of kind (Pdf or PostScript), titled
// title: the paper of format, and the grid of the largest page, for which
// the job is surveyed first (in kept for the second read where it is
// standard input or a pipe; it is left at its start).
DocumentSetup SetUpDocument(const JobSettings& s, const PageFormat& format, PageKind kind, const std::string& title,
                            TextFile& in, const FieldFacts& facts = {});

// Pre: in open for reading at its start, out opened by OpenReplacement on
// outName (empty: standard output), kind Pdf or PostScript. Writes the job's
// pages as that document titled title, its words filled in from facts,
// telling progress, and puts it at its name once it is whole
// (CommitReplacement). Until then a stop of the program says NotWholeNote
// on standard error; a document that could not be made is dropped. A write
// or the commit that fails stops the program with its run-time error, the
// note first. Closes both files.
DocumentJobEnd WriteDocumentJob(const JobSettings& s, const PageFormat& format, PageKind kind, const std::string& title,
                                TextFile& in, TextFile& out, const std::string& outName, uint32_t total,
                                ProgressSink& progress, const FieldFacts& facts = {});
