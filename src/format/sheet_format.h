// How a document's job pages go on its sheets of paper: the sheet turned,
// one, two or four pages to a sheet, the text's size, the grid's least size,
// the margins and the binding margin, and which pages are printed. Text
// pages have no sheets and ignore it all. The readers of the options'
// arguments are here, so that the command line and a settings file's lines
// read them alike.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Pages by their place in the job (1 the first), First to Last.
struct PageRange {
  uint32_t First = 1, Last = UINT32_MAX;  // UINT32_MAX: to the job's end
  friend bool operator==(const PageRange&, const PageRange&) = default;
};

// Which sheets of a two-sided print: both sides, or the odd (fronts) or
// even (backs) sheets alone, for printing the sides by hand.
enum class SheetSides : uint8_t { Both, Odd, Even };

struct PageSelection {
  std::vector<PageRange> Ranges = {};  // empty: every page
  SheetSides Sides = SheetSides::Both;

  // Whether the job's page at place is in Ranges.
  bool Has(uint32_t place) const;
  friend bool operator==(const PageSelection&, const PageSelection&) = default;
};

// Today's margin on every side: half an inch.
constexpr double DefaultMarginMm = 12.7;

struct SheetFormat {
  bool Landscape = false;
  uint8_t Up = 1;  // job pages to a sheet: 1, 2 (side by side, landscape) or 4 (2 x 2)
  bool Borders = false;
  double FontSize = 0;                   // points; 0: as large as the sheet allows, at most 12
  uint16_t FitColumns = 0, FitRows = 0;  // the grid's least size (0: the job's)
  double Margins[4] = {DefaultMarginMm, DefaultMarginMm, DefaultMarginMm, DefaultMarginMm};  // mm: L, R, T, B
  double Binding = 0;  // mm added to the inner margin: left on odd sheets, right on even
  PageSelection Pages = {};

  friend bool operator==(const SheetFormat&, const SheetFormat&) = default;
};

// "3-7,10,15-" (a page, a range, one open at either end; in any order,
// a page given twice printed once), "odd" or "even". Empty with a reason in
// problem ("...") when text is none of them.
std::optional<PageSelection> ReadPageSelection(std::string_view text, std::string& problem);

// "20,20,15,15": the four margins in millimetres, each 0 to 100.
bool ReadMargins(std::string_view text, double (&margins)[4]);

// "132x66": columns and rows, each 1 to 999.
bool ReadGridSize(std::string_view text, uint16_t& columns, uint16_t& rows);

// A number of millimetres or points: digits with at most two decimals,
// from min to max.
bool ReadMeasure(std::string_view text, double min, double max, double& value);

// The selection as --pages writes it: "3-7,10,15-", "odd".
std::string PageSelectionText(const PageSelection& pages);
