// The layouts that every suite of whole jobs runs through, each a change to
// the default settings with a text that shows it. What holds of any job is
// checked on each: the composer's pages one at a time and in every format,
// the page index's pages, the form's and the command line's same pages, a
// document that reads as the text job. A suite adds its own cases for what
// only it shows.
#pragma once

#include <cstddef>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "settings/job_settings.h"

struct JobLayout {
  const char* Name;
  std::function<void(JobSettings&)> Apply;
  std::string Input;
  // The grid of a document of these pages: its widest line's cells, 80 to
  // 132.
  size_t Columns = 80;
};

// Every layout. None loses any of the input (no line cut, nothing after a
// Ctrl-Z, no page longer than the page length), so a job of it has nothing
// to say after its pages; and a body line is the same bytes in every
// format (what is cut of a line, at its start or past 255, is ASCII).
const std::vector<JobLayout>& JobLayouts();

// The layouts as a suite's cases (which are JobLayouts with fields of their
// own, left at their defaults), then the suite's own cases.
template <class Case, size_t N>
std::vector<Case> WithJobLayouts(const Case (&own)[N]) {
  std::vector<Case> cases;
  for (const JobLayout& layout : JobLayouts()) cases.push_back(Case{layout});
  cases.insert(cases.end(), std::begin(own), std::end(own));
  return cases;
}
