// What both front ends write pages with, below either of them: the checks
// of an output before anything is asked or written, the output opened as
// its kind is written, what the job needs to know before its first page,
// and the pages handed to the writer of their kind (output/output_kinds.h),
// which gives back what came of them (output/pages_job.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "files/textfile.h"
#include "format/job_start.h"
#include "format/page_format.h"
#include "output/output_kinds.h"
#include "output/pages_job.h"

// Why an output is refused before it is asked about or opened.
enum class OutputRefusal : uint8_t {
  None,
  IsInput,             // it is the input file (OutputIsInput)
  DocumentToTerminal,  // standard output is a terminal, and the kind is on
                       // paper: its bytes would garble the terminal
};
OutputRefusal RefusalOfOutput(const OutputKind& kind, const TextFile& input, std::string_view outputName);

// Opens out, bound to name (empty: standard output), for pages of kind, as
// how says what may become of a file there: a kind that can be appended to
// is opened at once (OpenJobOutput), any other written aside
// (OpenReplacement: Create replaces a file there once the pages are whole,
// CreateNew leaves a file that takes the name meanwhile; Append only for a
// stream, which is written through). A failure stops the program with the
// run-time error, or with the I/O test off leaves it pending.
void OpenPagesOutput(const OutputKind& kind, IoState& io, TextFile& out, std::string_view name, OutputOpen how);

// "standard output" for the empty name, else the name: an output as the
// messages name it.
std::string OutputShown(std::string_view name);

// What the job needs before its first page: the facts its words are filled
// in from, {pages} among them (for a kind on paper its writer's survey finds
// that), and where count is asked for (a progress that shows a share) and
// the input is a named regular file, its lines, counted in the open it was
// looked at in. Pre: the input open at its start.
void PrepareJob(PagesJob& job, const OutputKind& kind, bool count);

// Writes the job's pages as kind (its row's writer). Closes both files.
PagesWritten WritePages(const OutputKind& kind, PagesJob& job);
