// A sheet's places: its margins (the binding's on the side the sheet is
// bound on), one, two or four pages in rows a gutter apart, each page's
// grid within its frame, and the text as large as the place allows.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "paper/document_internal.h"

namespace {

// The places across and down a sheet of up pages.
uint8_t AcrossOf(uint8_t up) { return up >= 2 ? 2 : 1; }
uint8_t DownOf(uint8_t up) { return up >= 4 ? 2 : 1; }

double Padding(const DocumentSetup& s) { return s.Borders ? FramePadding : 0; }

std::string Points(double size) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", size);
  std::string shown = text;
  while (shown.back() == '0') shown.pop_back();
  if (shown.back() == '.') shown.pop_back();
  return shown + " pt";
}

}  // namespace

bool LayOutSheet(DocumentCanvas& c) {
  const DocumentSetup& s = c.Setup;
  c.Across = AcrossOf(s.Up);
  const uint8_t down = DownOf(s.Up);
  const SheetMargins& m = s.Margins;
  const double width = s.Paper.Width - m.Left - m.Right - s.Binding;
  const double height = s.Paper.Height - m.Top - m.Bottom;
  c.PageWidth = (width - (c.Across - 1) * PageGutter) / c.Across;
  c.PageHeight = (height - (down - 1) * PageGutter) / down;
  return s.Rows > 0 && s.Columns > 0 && c.PageWidth > 2 * Padding(s) && c.PageHeight > 2 * Padding(s);
}

double FontSizeOf(const DocumentCanvas& c, const FaceMeasures& unit, std::string& error) {
  const DocumentSetup& s = c.Setup;
  const double width = c.PageWidth - 2 * Padding(s), height = c.PageHeight - 2 * Padding(s);
  // In hundredths of a point, which keep the document's numbers short.
  const double fits =
      std::floor(std::min({MaxFontSize, width / (s.Columns * unit.Advance), height / (s.Rows * unit.Height)}) * 100);
  if (fits <= 0) {
    error = NoRoom;
    return 0;
  }
  if (s.FontSize <= 0) return fits / 100;
  const double asked = std::round(s.FontSize * 100) / 100;
  if (asked * 100 > fits + 1e-6) {
    error = "a page of " + std::to_string(s.Columns) + " columns and " + std::to_string(s.Rows) +
            " rows does not fit at " + Points(asked) + ": " + Points(fits / 100) + " is the largest size that fits";
    return 0;
  }
  return asked;
}

void PlacePage(DocumentCanvas& c) {
  const PageFrame frame = FrameOfPage(c);
  c.Left = frame.X + Padding(c.Setup);
  c.Top = frame.Y + Padding(c.Setup);
  c.Baseline = c.Top + c.Ascent;
}

PageFrame FrameOfPage(const DocumentCanvas& c) {
  const DocumentSetup& s = c.Setup;
  const double left = s.Margins.Left + (c.OddSheet ? s.Binding : 0);
  const size_t across = c.Slot % c.Across, down = c.Slot / c.Across;
  return {left + static_cast<double>(across) * (c.PageWidth + PageGutter),
          s.Margins.Top + static_cast<double>(down) * (c.PageHeight + PageGutter), c.PageWidth, c.PageHeight};
}
