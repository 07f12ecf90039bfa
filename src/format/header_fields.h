// The words of the header texts and the page prefix that are filled in for
// each page, before the text is justified:
//   {file}   the input's name as given (standard input: "-")
//   {name}   that name without its folders
//   {date}   now, local time, as YYYY-MM-DD; {date:FORMAT} by an strftime
//            FORMAT (which holds no '}'), in the locale's language
//   {mtime}  the input's modification time, the same ways
//   {page}   the page's number within its file; {pages} that of the file's
//            last page
//   {jobpage} the page's number within the job of many files; {jobpages}
//            that of the job's last page (one file: as {page} and {pages})
// "{{" and "}}" stand for "{" and "}" (read from the left: "{{page}}" is
// "{page}"); a brace word that is none of these stays as typed. The values come in the
// locale's encoding and go into the settings' code page 437: in a UTF-8
// locale each character becomes its code page 437 byte, and one that is no
// printable code page 437 character (a control character, a character code
// page 437 has no cell for, a byte of broken UTF-8) becomes '?'; in any other
// locale the bytes are taken as they are, but for the control characters
// (0 to 31, 127), which become '?' there too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/textfile.h"
#include "settings/job_settings.h"

// What the words are filled in from, for one job.
struct FieldFacts {
  std::string File;          // the input's name as given; standard input: "-"
  std::time_t Now = 0;       // {date}
  std::time_t Modified = 0;  // {mtime}
  uint32_t LastPage = 0;     // {pages}, numbered as the composer numbers the pages
  uint64_t LastLine = 0;     // the input's lines, for the width of line numbers (0: not counted)
  bool Utf8Locale = false;   // the names and the dates are UTF-8
  // The texts the words go into are UTF-8 (format/page_format.h's
  // WritesUtf8Texts): the words are filled in as UTF-8, any character kept.
  bool Utf8Texts = false;
  // A file of a job of many: the job's pages before its first (blank pages
  // among them), and the number of the job's last page, where known (else
  // LastPage shifted as the pages are). With JobNumbers the composer
  // numbers the pages through the job and {page} is shifted back into the
  // file; else the file's pages are numbered afresh and {jobpage} is
  // shifted on by the pages before.
  uint32_t PagesBefore = 0;
  std::optional<uint32_t> JobLastPage;
  bool JobNumbers = false;
};

// The number the composer gives a job's first page: the settings' first
// page, after the job's pages before the file where they are numbered
// through the job.
inline uint32_t FirstPageOf(const JobSettings& s, const FieldFacts& facts) {
  return s.PageStart + (facts.JobNumbers ? facts.PagesBefore : 0);
}

// The facts of a job whose input in is open, named name as given (empty or
// "-": standard input): now by JobNow (process/job_clock.h), the input's
// modification time (now for a pipe), and the locale's encoding. Taken
// before a kept input (files/textfile_kept.h) has its temporary's time.
FieldFacts FactsOfInput(const TextFile& in, std::string_view name);

// True when text holds a word that is filled in (a doubled brace among
// them).
bool HasFieldWords(std::string_view text);
// True when any of the headers or the prefix holds a word, or a {pages} or
// a {jobpages}.
bool LayoutHasFields(const JobSettings& s);
bool LayoutHasPageCount(const JobSettings& s);

// A text with its words found, and those that stay the same on every page
// filled in once for the job: runs of finished text, between them the page
// words.
struct FieldText {
  enum class Part : uint8_t { Done, Page, Pages, JobPage, JobPages };
  std::vector<std::pair<Part, std::string>> Parts;
  bool HasPage = false;  // it holds {page}
  bool Utf8 = false;     // UTF-8 text: cut by characters
  // What the page numbers the composer gives are shifted by for the file's
  // words and for the job's, and the job's last page where known.
  uint32_t FileShift = 0, JobShift = 0;
  std::optional<uint32_t> JobLastPage;
};
FieldText PrepareFields(std::string_view text, const FieldFacts& facts);
// The text filled in for page, cut to its first cut characters (of UTF-8
// where the text is); page and lastPage are numbered as the composer
// numbers the pages.
void FillPage(const FieldText& text, uint32_t page, uint32_t lastPage, size_t cut, std::string& into);

// A time as an strftime format gives it in the locale, local time, cut to
// the bytes a settings text holds (however wide the format's widths).
std::string TimeText(std::time_t t, const std::string& format);
