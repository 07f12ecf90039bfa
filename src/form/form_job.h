// The form's job: the input and the output opened as the form opens them,
// the question before an existing output is touched, the notice for a job
// that cannot start, and the pages composed with the progress bar, on top of
// the plain job start (format/job_start.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/dialogs.h"
#include "files/textfile.h"
#include "format/composer.h"
#include "format/job_start.h"
#include "format/page_format.h"
#include "output/job_notes.h"
#include "output/output_kinds.h"
#include "print/print_job.h"
#include "settings/job_settings.h"

// The number of lines of the file, or 0 when it cannot be opened, when its
// first line does not pass the look of LookAtInput for encoding (and
// strip), or when it has no lines.
// The first look takes its open error instead of stopping; an error in its
// read or close stays pending for the next I/O test. The counting pass runs
// the I/O test after each step.
uint32_t CountInputLines(IoState& io, std::string_view name, PageEncoding encoding = PageEncoding::Cp437,
                         bool strip = false);

// CountInputLines in one open of the file, which is left open as input at
// its first line where the count is not 0, and closed where it is.
uint32_t OpenCountedInput(IoState& io, TextFile& input, std::string_view name,
                          PageEncoding encoding = PageEncoding::Cp437, bool strip = false);

// OpenCountedInput for s.InputFile: 0, and the input not opened, where
// FileReadable is false for it.
uint32_t OpenInput(IoState& io, TextFile& input, const JobSettings& s, PageEncoding encoding = PageEncoding::Cp437,
                   bool strip = false);

// What became of the form's output.
enum class OutputOpened : uint8_t {
  Opened,
  LeftAsItWas,    // the overwrite question was cancelled, or Esc pressed
  NotAppendable,  // APPEND for a kind that cannot be appended to
  Failed,         // the create or the append failed: Fault says why
};
struct OpenedOutput {
  OutputOpened What = OutputOpened::Opened;
  IoFault Fault;
};

// Opens s.OutputFile as output for pages of kind: a file that exists is
// first offered OVERWRITE, APPEND or CANCEL; a new file, or the empty name
// (standard output), is created at once. Shows nothing; a failure to open
// leaves nothing pending, and the output not opened.
OpenedOutput OpenOutput(Dialogs& d, IoState& io, TextFile& output, const JobSettings& s, const OutputKind& kind);

// The notice for an output that was not opened.
std::string OutputNotice(const OpenedOutput& opened, const JobSettings& s, const OutputKind& kind);

// The notices for an input the form's job refuses, as look
// (LookAtFormInput) found it: the name and " NOT FOUND!" where nothing is
// at it, else the name and the reason --run gives, and for a first line
// that the UTF-8 look passes a second notice saying Utf8TakesIt.
std::vector<std::string> InputNotices(std::string_view name, const InputLook& look, PageEncoding encoding);
// Looks at the refused input named name again and shows its notices.
void ShowInputRefusal(Dialogs& d, IoState& io, std::string_view name, PageEncoding encoding, bool strip = false);

// The notice a note after a job gets (what its pages do not hold of the
// input, a document's counts, a printed job's number); empty for one the
// form leaves to the preview (pages longer than the page length).
std::string NoteNotice(const JobNote& note);
// The notice after a note of lines cut that says the way out: --wrap, or a
// smaller --width for a document that wraps; empty for any other.
std::string NoteWayOut(const JobNote& note);

// One job: opens the input and the output and writes the pages as the
// output's kind (output/output_kinds.h) with the progress bar on *d.Con,
// then the notices of its notes. An unusable input (InputNotices), an
// output that is the input, a document for standard output on a terminal,
// an output that does not open ("NAME: REASON", as --run words it) and a
// cancelled overwrite ("NAME LEFT AS IT WAS") end with a notice instead; so
// does a document that could not be made, with why and what it left. An
// error in the middle of the job stops the program. No file is open when
// it returns. An output PRN or PRN:QUEUE prints instead, with printWith
// (form/form_print.h).
void RunJob(Dialogs& d, IoState& io, TextFile& input, TextFile& output, const JobSettings& s, const PageFormat& format,
            const std::vector<PrintOption>& printWith = {});
