// A job's document on its sheets: the setup of its paper, margins, pages to
// a sheet and grid from the pages' format and the job's survey, and the
// words that name them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "format/job_survey.h"
#include "format/page_format.h"
#include "paper/document.h"
#include "settings/job_settings.h"

// The grid's columns: 80 at least, the header texts' (margin and 60), and
// the widest line (or a wrapped line's mark) up to 132 (or up to fit's
// columns, where more); a wider line is cut.
constexpr size_t MaxPaperColumns = 132;
uint16_t PaperColumns(const JobSettings& s, size_t widestLine, uint16_t fit = 0, uint16_t goesOnColumn = 0);

// The setup of a document of the job's pages with s, of the survey's
// pages, in format: its sheet (the paper, turned for landscape or two
// pages to a sheet; margins, binding, pages to a sheet, frames, the text's
// size) and its grid (the longest page's rows, PaperColumns, at least the
// fit's, wide enough for setup's GoesOnColumn, set before). False, with
// problem, when format names a paper that is not known.
bool SheetSetup(const JobSettings& s, const PageFormat& format, const JobSurvey& survey, DocumentSetup& setup,
                std::string& problem);

// What a document's sheets are where not the default, in words for the
// form's notice: "A4", "Letter landscape, 2 up, borders, 9 pt".
std::string SheetWords(const PageFormat& format);

// The paper the system names, as the paper library finds it.
PaperSize SystemPaper();
