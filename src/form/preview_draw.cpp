/*
 * Draws the preview's page and its status row from a PreviewView, into the screen memory or, with
 * OnView, into a cell view. DrawPreview sizes the view, then puts the status row, the body lines
 * and last the match over them; DrawStatus and DrawStatusText redraw row 1 alone and leave the
 * sizing to an earlier DrawPreview. Columns and rows on the surface count from 1, lines and cells
 * of the page from 0.
 */
#include <algorithm>

#include "form/page_cells.h"
#include "form/preview.h"
#include "form/preview_internal.h"
#include "text/chars.h"
#include "text/code_page.h"
#include "text/utf8.h"

namespace {

constexpr uint8_t StatusFore = 0, StatusBack = 7;           // the title row's colours
constexpr uint8_t BodyFore = 7, LayoutFore = 11, Back = 0;  // light cyan is bold on the monochrome display
// A match: black on cyan, reversed on the monochrome display.
constexpr uint8_t MatchFore = 0, MatchBack = 3;

// A 0 among a view's cells stands for the second half of a wide character (see PutLine), so a byte
// 0 goes in as a space.
std::u32string Glyphs(std::string_view bytes) {
  std::u32string cells;
  cells.reserve(bytes.size());
  for (const char b : bytes) cells.push_back(b == 0 ? U' ' : GlyphOf(static_cast<uint8_t>(b)));
  return cells;
}

// Code page 437 cells at (col, row) on the preview's surface.
void Put(Console& con, CellView& view, const PreviewView& v, int col, int row, uint8_t fore, uint8_t back,
         std::string_view bytes) {
  if (v.OnView)
    PutViewCells(view, col, row, static_cast<uint8_t>(back * 16 + fore), Glyphs(bytes));
  else
    PutStringAt(con, col, row, fore, back, bytes);
}

// Cells [from, to) of line i, at screen column col.
void PutLine(Console& con, CellView& view, const PreviewView& v, size_t i, size_t from, size_t to, int col, int row,
             uint8_t fore, uint8_t back) {
  if (!v.Real) {
    const std::string_view cells = v.Cells[i];
    return Put(con, view, v, col, row, fore, back, cells.substr(from, to - from));
  }
  // A wide character cut in two by where the cells end shows as a space.
  const std::u32string_view chars = v.Characters[i];
  std::u32string cells(chars.substr(from, to - from));
  const bool cut = !cells.empty() && to < chars.size() && chars[to] == 0;
  if (cut) cells.back() = U' ';
  // FitTerminal sets OnView whenever Real is set, so this can write to the view without Put's
  // choice.
  PutViewCells(view, col, row, static_cast<uint8_t>(back * 16 + fore), cells);
  const size_t end = cut ? to - 1 : to;  // no mark on the space of a cut character
  for (const CellMark& m : v.Marks[i])
    if (m.Column >= from && m.Column < end) PutViewMark(view, col + static_cast<int>(m.Column - from), row, m.Ch);
}

// The match's cells, where they are shown.
void DrawMatch(Console& con, CellView& view, const PreviewView& v) {
  if (!v.HasMatch || v.Match.Page != v.Page || v.Match.Line < v.Line ||
      v.Match.Line >= size_t{v.Line} + size_t(BodyRows(v)))
    return;
  // Clipped to the columns shown: with Column 0 and 80 columns, 5 cells found at cell 78 give from
  // 78 and to 80, drawn at screen columns 79 and 80.
  const size_t from = std::max<size_t>(v.Match.Cell, v.Column);
  const size_t to = std::min<size_t>(v.Match.Cell + v.Find.size(), size_t{v.Column} + size_t(v.Cols));
  if (from >= to) return;
  PutLine(con, view, v, v.Match.Line, from, to, 1 + static_cast<int>(from - v.Column),
          2 + static_cast<int>(v.Match.Line - v.Line), MatchFore, MatchBack);
}

}  // namespace

uint32_t LastColumn(const PreviewView& v) {
  const size_t cols = size_t(v.Cols);
  if (v.Widest <= cols) return 0;
  const size_t past = v.Widest - cols;
  // Rounded up to a whole step, so that Column stays a multiple of 8 and stepping left ends at 0
  // exactly: 100 cells on 80 columns leave 20 past the edge, which gives 24.
  return static_cast<uint32_t>((past + ScrollColumns - 1) / ScrollColumns * ScrollColumns);
}

void DrawStatusText(Console& con, CellView& view, const PreviewView& v, std::string text) {
  text.resize(size_t(v.Cols), ' ');
  Put(con, view, v, 1, 1, StatusFore, StatusBack, text);
}

void DrawStatus(Console& con, CellView& view, std::string_view name, const PageIndex& idx, const PreviewView& v) {
  PreviewPlace place;
  place.Page = v.Page;
  place.Pages = idx.Complete ? idx.Ended : 0;
  place.Number = v.Text.Number;
  place.Line = v.Line;
  place.Column = v.Column;
  place.PageLines = v.PageLines;
  place.PageLength = idx.Settings.LinesPerPage;
  DrawStatusText(con, view, v, PreviewStatus(name, place, v.Note, v.Cols));
}

void DrawPreview(Console& con, CellView& view, std::string_view name, const PageIndex& idx, const PreviewView& v) {
  if (v.OnView) SizeView(view, v.Cols, v.Rows);
  DrawStatus(con, view, name, idx, v);
  const size_t cols = size_t(v.Cols);
  for (int r = 0; r < BodyRows(v); ++r) {
    const size_t i = size_t{v.Line} + size_t(r);
    size_t shown = 0;
    if (i < v.Cells.size()) {
      // A line may end left of Column, and substr throws on a start past the end: 10 cells at
      // Column 16 give from 10 and shown 0.
      const size_t from = std::min<size_t>(v.Column, v.Cells[i].size());
      shown = std::min(v.Cells[i].size() - from, cols);
      PutLine(con, view, v, i, from, from + shown, 1, r + 2, IsLayout(v.Text.Lines[i].Kind) ? LayoutFore : BodyFore,
              Back);
    }
    // The screen memory still holds what was drawn before, so spaces cover the rest of the row, or
    // all of it below the page's last line.
    if (!v.OnView)
      Put(con, view, v, 1 + static_cast<int>(shown), r + 2, BodyFore, Back, std::string(cols - shown, ' '));
  }
  DrawMatch(con, view, v);
}
