// One job's pages as both front ends hand them to the writer of an output
// kind (output/output_kinds.h), and what came of them as plain values: the
// command line and the form each say them in their own words.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "files/textfile.h"
#include "format/composer.h"
#include "format/header_fields.h"
#include "format/page_format.h"
#include "format/progress.h"
#include "settings/job_settings.h"

// One input of a job of many files.
struct JobInput {
  std::string Name;          // as given: empty for standard input
  TextFile* Open = nullptr;  // open at its start since it was looked at; else opened in its turn
};

// An input as the messages, a bookmark and a title name it: its name, or
// "standard input".
inline std::string ShownName(const JobInput& input) { return input.Name.empty() ? "standard input" : input.Name; }

struct PagesJob {
  const JobSettings& Settings;  // only read
  const PageFormat& Format;     // as given: a kind on paper composes in DocumentPageFormat
  TextFile& Input;              // open for reading at its start
  std::string InputName;        // as given: empty (or "-") for standard input
  std::string Title;            // the input as the messages name it: a document's title
  TextFile& Output;             // opened by OpenPagesOutput for the kind
  std::string OutputName;       // as given: empty for standard output
  ProgressSink& Progress;
  FieldFacts Facts = {};       // what the layout's words are filled in from (PrepareJob)
  uint32_t Lines = 0;          // the input's lines, for the progress; 0: not counted
  std::string StdinName = {};  // standard input's {file}; empty: "-"
  // A job of many files (output/many_files.h): each input in order, the
  // first the one Input reads; empty for a job of Input alone.
  std::vector<JobInput> Inputs = {};
};

enum class PagesEnd : uint8_t {
  Whole,      // the pages are at their name
  NameTaken,  // nothing was at the name, and a file took it while the pages
              // were made: it is left to the other, the pages are not put there
  NotMade,    // the document could not be made: Problems say why and what was left
};

// What a job found about a file, in --run's words (lower case, without the
// program's name): {"out.pdf", "left as it was, the document is not whole"}.
struct JobProblem {
  std::string Name;
  std::string Reason;

  friend bool operator==(const JobProblem&, const JobProblem&) = default;
};

struct PagesWritten {
  PagesEnd End = PagesEnd::Whole;
  PageFormat Composed;         // what the pages were composed in
  JobLosses Losses;            // what whole pages do not hold of the input
  uint64_t MissingGlyphs = 0;  // a document's characters drawn as the missing-glyph box
  uint64_t EdgeCuts = 0;       // a document's lines cut at the page's edge
  // A job of many files: the files the first line cut and the Ctrl-Z that
  // ended a text are in (as shown), their lines counted in them.
  std::string CutIn, TextEndIn;
  std::vector<JobProblem> Problems;
};
