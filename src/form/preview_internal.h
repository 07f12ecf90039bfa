// What the preview's units share: the view of its page, and its drawing
// (preview_draw.cpp) on the screen memory or, where the terminal is larger
// than the screen or shows any character, on a cell view of the terminal's
// size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "form/preview_search.h"
#include "format/page_index.h"

constexpr uint32_t ScrollColumns = 8;

// What the preview shows of its page, and where.
struct PreviewView {
  int Cols = ScreenCols, Rows = ScreenRows;  // the status row and the page's rows below it
  // A cell view of Cols x Rows is drawn instead of the screen memory.
  bool OnView = false;
  // The body's characters as themselves (a UTF-8 job on a terminal that
  // shows them), in Characters; else their code page 437 cells.
  bool Real = false;
  uint64_t Page = 0;
  uint32_t Line = 0, Column = 0;
  PageText Text;
  uint32_t PageLines = 0;                    // a full page's, where longer than the page length
  std::vector<std::string> Cells;            // each line's screen cells
  std::vector<std::u32string> Characters;    // with Real: each line's characters, cell for cell
  std::vector<std::vector<CellMark>> Marks;  // with Real: each line's marks on its cells
  size_t Widest = 0;                         // cells of the longest line
  std::string Find;                          // the text last looked for
  bool HasMatch = false;                     // Match is where Find was last found
  PagePlace Match;
  std::string Note;  // on the status row in place of the keys, until the next key
};

inline int BodyRows(const PreviewView& v) { return v.Rows - 1; }

// The first column that shows the end of the longest line; Right goes no
// further.
uint32_t LastColumn(const PreviewView& v);

// The whole preview into view (when v.OnView) or the screen memory.
void DrawPreview(Console& con, CellView& view, std::string_view name, const PageIndex& idx, const PreviewView& v);
// Its status row alone.
void DrawStatus(Console& con, CellView& view, std::string_view name, const PageIndex& idx, const PreviewView& v);
// Row 1 as text (the "/" prompt), in the status row's colours.
void DrawStatusText(Console& con, CellView& view, const PreviewView& v, std::string text);
