// A job of many files: every input looked at before anything is written,
// then their pages one file after another into the one output, each file
// from a new page (with --file-align=odd an odd one, a blank page before it
// where needed), numbered in each file or through the job, its words its
// own ({file}, {name}, {mtime}, {page}, {pages}) and the job's ({jobpage},
// {jobpages}). Below both front ends, which word the refusals their way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/textfile.h"
#include "format/header_fields.h"
#include "format/job_start.h"
#include "format/job_survey.h"
#include "format/page_format.h"
#include "output/pages_job.h"

// What the look at every input found: the first one that will not do.
struct InputsLook {
  static constexpr size_t AllDo = SIZE_MAX;
  size_t Refused = AllDo;  // the place of the first that will not do
  InputLook Look;          // why, where it will not do as an input
  bool IsOutput = false;   // or it is the file the output names
};

// Opens each input of inputs in turn and looks at it (OpenJobInput, as
// pages that strip read it where strip; with formLook first
// LookAtFormInput's test that it is a regular file), and tests that it is
// not the output named outputName (none where the pages go to no file: a
// printer). The first is left
// open in first and standard input (not first) in standardInput, each at
// its start; every other is closed again, to be opened once more when its
// pages are made. At the first input that will not do, nothing is left
// open. Leaves no error pending.
InputsLook LookAtInputs(IoState& io, std::span<const JobInput> inputs, PageEncoding encoding, bool strip,
                        std::optional<std::string_view> outputName, TextFile& first, TextFile& standardInput,
                        bool formLook);

// The lines of every input named, for a progress that shows a share: each
// a regular file counted in a pass of its own; 0 where one is not (it
// would be read twice).
uint32_t CountInputsLines(IoState& io, std::span<const JobInput> inputs);

// A document's title for a job of many files: their names as shown, one
// after the other, as many as go into a title that stays readable, then
// how many more ("a.c, b.c, c.c and 37 more").
std::string FilesTitle(std::span<const JobInput> inputs);

// The whole job surveyed before its first page, file after file as its
// pages are made (blank pages among them): its pages, the number of its
// last page, its largest page and widest line, and (numbering lines) the
// most lines of a file. Each input is left at its start, standard input
// kept for a second read.
JobSurvey SurveyFiles(PagesJob& job, const PageFormat& composed);

// Told as each file's pages begin: its place in the job's inputs, the
// pages of the job before its first, and the facts its pages are composed
// with (its own last line among them).
using FileStart = std::function<void(size_t file, uint64_t pagesBefore, const FieldFacts& facts)>;

// Pre: job.Inputs holds the inputs, job.Input the first open at its start.
// Composes every input's pages in turn, in composed, handing each line and
// each page's end to watch (a blank page as its form feed alone), onFile
// told before each file's first page; survey is the job's (SurveyFiles),
// where one was made, else one is made where the layout counts the job's
// pages. Opens each input after the first when its turn comes (one that
// cannot be opened by then stops the program with the run-time error) and
// closes each after its pages; tells job.Progress of the lines of the whole
// job. Gives into written what the pages do not hold of the inputs: the cut
// lines of all, the first of them and the first Ctrl-Z that ended a text,
// each by its line in its file and the file (CutIn, TextEndIn), and the
// pages made, blank ones among them (Pages).
void ComposeFiles(PagesJob& job, const PageFormat& composed, PageWatch& watch, PagesWritten& written,
                  const JobSurvey* survey = nullptr, const FileStart& onFile = {});
