// The job's pages written as a PDF or PostScript document, the writer of
// the kinds on paper (output/output_kinds.h): the document's setup from the
// pages' format, the job, its input and the system (paper, title, creator,
// dates), and what a document that is not whole leaves at its name.
#pragma once

#include <string>

#include "files/textfile.h"
#include "output/pages_job.h"
#include "paper/document.h"

// What a job that stops before its document is whole says of the document's
// name (empty for a stream): "left as it was, the document is not whole"
// where the document was written aside of a file at the name (or in place,
// untouched: nothing reached the file yet), "not written, ..." where
// nothing was there, "written in place, ..." for a file written in place.
std::string NotWholeReason(ReplacementWay way, bool untouched = false);

// Pre: job.Output opened by OpenReplacement on job.OutputName. Writes the
// job's pages as a document of kind, titled job.Title, and puts it at its
// name once it is whole (CommitReplacement): Whole, with the counts of
// characters without a glyph and of lines cut at the page's edge;
// NameTaken where job.Output was to be new and a file took the name
// meanwhile; NotMade where the document could not be made, with why and
// NotWholeReason for the name. Until the end a stop of the program says
// NotWholeReason on standard error; a document that could not be made is
// dropped. A write or the commit that fails stops the program with its
// run-time error, the note first. The grid is a survey's of the whole job,
// which gives {pages} too. Closes both files.
PagesWritten WriteDocumentJob(DocumentKind kind, PagesJob& job);
