// What a job's pages are said to be after the job, described once as values
// in the order they are told: the command line prints each as a line of
// its own, the form shows each as a notice (or leaves it to the preview).
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "output/pages_job.h"
#include "settings/job_settings.h"

// A full page has Lines lines, more than the page length asked for.
struct LongPagesNote {
  uint32_t Lines = 0;
  uint16_t PageLength = 0;
  friend bool operator==(const LongPagesNote&, const LongPagesNote&) = default;
};
// Lines input lines lost their end, the first of them line First (from 1),
// cut at At; InBytes: the line's room is counted in bytes (UTF-8 pages, or
// a wrapping job's read), not characters; Wrapped: by a job that wraps
// (which cuts only past WrappedLineRead), else --wrap is the way out.
struct CutLinesNote {
  uint64_t Lines = 0, First = 0;
  bool InBytes = false;
  uint64_t At = MaxSettingText;
  bool Wrapped = false;
  std::string File = {};  // a job of many files: the file line First is in
  friend bool operator==(const CutLinesNote&, const CutLinesNote&) = default;
};
// A Ctrl-Z ended the text in line Line (from 1), Left bytes after it left out.
struct TextEndNote {
  uint64_t Line = 0, Left = 0;
  std::string File = {};  // a job of many files: the file it is in
  friend bool operator==(const TextEndNote&, const TextEndNote&) = default;
};
// A document drew Characters characters as the missing-glyph box.
struct NoGlyphNote {
  uint64_t Characters = 0;
  friend bool operator==(const NoGlyphNote&, const NoGlyphNote&) = default;
};
// A document cut Lines lines at the page's edge; Wrapped: by a job that
// wraps wider than the page's grid (a smaller --width is the way out).
struct EdgeCutNote {
  uint64_t Lines = 0;
  bool Wrapped = false;
  friend bool operator==(const EdgeCutNote&, const EdgeCutNote&) = default;
};

// The print server took the whole job: job Job on Queue, of Pages pages.
struct PrintedNote {
  std::string Queue;
  int Job = 0;
  uint64_t Pages = 0;
  friend bool operator==(const PrintedNote&, const PrintedNote&) = default;
};
// Queue is stopped: the job waits on the server until it is started; Why
// is what its keeper said (may be empty).
struct HeldJobNote {
  std::string Queue;
  std::string Why;
  friend bool operator==(const HeldJobNote&, const HeldJobNote&) = default;
};

using JobNote =
    std::variant<LongPagesNote, CutLinesNote, TextEndNote, NoGlyphNote, EdgeCutNote, PrintedNote, HeldJobNote>;

// The notes of whole pages a job with s wrote: none where nothing is to be
// said.
std::vector<JobNote> NotesOf(const JobSettings& s, const PagesWritten& written);
