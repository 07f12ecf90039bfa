// The page composer: copies an open input text file into an open output text
// file laid out in pages (header block, body lines, footer block with fill
// lines, page number and form feed), with a caption and a progress bar on the
// two bottom screen rows.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/console.h"
#include "files/textfile.h"
#include "format/job_settings.h"

// Width of header texts, divider lines and the page-number text.
constexpr uint8_t PageTextWidth = 60;
// The bar never goes past this column of row 25.
constexpr uint8_t ProgressBarMax = 78;

// Pre: in is open for reading at its start, out open for writing, total is
// the input's line count (at least 1). Closes both files and clears screen
// rows 24 and 25 before it returns. The settings are only read.
void ComposePages(Console& con, const JobSettings& s, TextFile& in, TextFile& out, uint32_t total);

// One header block for page; adds its lines to used; needHeader := false.
void WritePageHeader(const JobSettings& s, TextFile& out, bool& needHeader, uint32_t page, uint16_t& used);
// One footer block for a page that holds used counted lines; page += 1;
// needHeader := true.
void WritePageFooter(const JobSettings& s, TextFile& out, uint32_t& page, uint16_t used, bool& needHeader);

// Draws the bar for done of total lines on row 25; with init it first writes
// the caption on row 24 and the bar's background.
void ShowProgress(Console& con, uint32_t done, uint32_t total, std::string_view caption, bool init);
// Cells of the bar: total up to 78, else 78.
uint8_t ProgressWidth(uint32_t total);
// Filled cells for done of total: done * width / total, halves rounded up,
// never more than the width.
uint8_t ProgressCells(uint32_t done, uint32_t total);
