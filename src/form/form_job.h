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
#include "settings/job_settings.h"

// The number of lines of the file, or 0 when it cannot be opened, when its
// first line does not pass the look of LookAtInput for encoding (and
// strip), or when it has no lines.
// The first look takes its open error instead of stopping; an error in its
// read or close stays pending for the next I/O test. The counting pass runs
// the I/O test after each step.
uint32_t CountInputLines(IoState& io, std::string_view name, PageEncoding encoding = PageEncoding::Cp437,
                         bool strip = false);

// Counts the lines of s.InputFile, looked at for encoding and strip, and opens it as
// input, at its first line.
// 0 when FileReadable is false for it; the input is then not opened. With a
// count of 0 for a file that exists, the input is open all the same.
uint32_t OpenInput(IoState& io, TextFile& input, const JobSettings& s, PageEncoding encoding = PageEncoding::Cp437,
                   bool strip = false);

// Opens s.OutputFile as output: a file that exists is first offered
// OVERWRITE, APPEND or CANCEL; a new file, or the empty name (standard
// output), is created at once. False, with the output not opened, when the
// user cancels or presses Esc, or when the create or append fails: then
// with its error in failure (nothing is left pending). A PDF or PostScript
// document (kind) cannot be appended to: APPEND for one shows a notice and
// gives false, with appendRefused set where it is given.
bool OpenOutput(Dialogs& d, IoState& io, TextFile& output, const JobSettings& s, IoFault& failure,
                PageKind kind = PageKind::Text, bool* appendRefused = nullptr);

// The reason APPEND to a document of kind is refused.
std::string_view AppendRefusal(PageKind kind);

// The notices for an input the form's job refuses, as look
// (LookAtFormInput) found it: the name and " NOT FOUND!" where nothing is
// at it, else the name and the reason --run gives, and for a first line
// that the UTF-8 look passes a second notice saying Utf8TakesIt.
std::vector<std::string> InputNotices(std::string_view name, const InputLook& look, PageEncoding encoding);
// Looks at the refused input named name again and shows its notices.
void ShowInputRefusal(Dialogs& d, IoState& io, std::string_view name, PageEncoding encoding, bool strip = false);

// The notices after a job for what its pages do not hold of the input,
// one for each kind of loss: lines cut, text after a Ctrl-Z. None where
// nothing was lost.
std::vector<std::string> LossNotices(const JobLosses& losses, const PageFormat& format);

// One job: opens the input and the output and composes the pages, written
// as format says (text, or a PDF or PostScript document), with the progress
// bar on *d.Con, then for text the notices of what was lost. An unusable
// input (InputNotices), an output that is the input or that does not open
// ("NAME: REASON", as --run words it) and a cancelled overwrite ("NAME LEFT
// AS IT WAS") end with a notice instead; so do a document's counts of
// characters without a glyph and of cut lines, and a document that could
// not be made. An error in the middle
// of the job stops the program. No file is open when it returns.
void RunJob(Dialogs& d, IoState& io, TextFile& input, TextFile& output, const JobSettings& s, const PageFormat& format);
