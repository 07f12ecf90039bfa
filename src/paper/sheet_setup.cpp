/*
 * Turns a page format given in millimetres into a document's setup in points, and describes the
 * same format in words. SheetSetup finds the paper, turns it if need be, and sizes the grid from
 * the survey through PaperColumns; SheetWords applies the same landscape rule, so the two must
 * change together.
 */
#include "paper/sheet_setup.h"

#include <algorithm>
#include <cstdio>

#include "paper/paper_sizes.h"

namespace {

// 72 points to an inch of 25.4 mm: 210 mm come to about 595.28 points.
constexpr double PointsPerMm = 72 / 25.4;

// A number of millimetres or points as a user wrote it: "12.7", "9".
std::string Shown(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  // The point stops the stripping, so "10.00" ends as "10", not "1".
  std::string shown = text;
  while (shown.back() == '0') shown.pop_back();
  if (shown.back() == '.') shown.pop_back();
  return shown;
}

}  // namespace

uint16_t PaperColumns(const JobSettings& s, size_t widestLine, uint16_t fit, uint16_t goesOnColumn) {
  const size_t header = size_t{s.HeaderMargin} + 60;
  const size_t line = std::max<size_t>(widestLine, goesOnColumn > 0 ? goesOnColumn + 1u : 0);
  // The cap holds for lines alone: a line of 200 gives 132 columns, or 160 with a fit of 160,
  // while a wide header margin may go beyond it.
  const size_t widest = std::min(line, std::max<size_t>(MaxPaperColumns, fit));
  return static_cast<uint16_t>(std::max({size_t{80}, header, widest, size_t{fit}}));
}

bool SheetSetup(const JobSettings& s, const PageFormat& format, const JobSurvey& survey, DocumentSetup& setup,
                std::string& problem) {
  const SheetFormat& sheet = format.Sheet;
  std::string why;
  // An unknown paper returns before setup is touched.
  const std::optional<PaperSize> paper = PaperNamed(format.Paper, &why);
  if (!paper) {
    problem = why.empty() ? "the paper '" + format.Paper + "' is not known" : why;
    return false;
  }
  // Two pages side by side need a sheet wider than high.
  const bool landscape = sheet.Landscape || sheet.Up == 2;
  // Paper already wider than high is left as it is, since turning it would make it upright.
  setup.Paper = landscape && paper->Width < paper->Height ? Turned(*paper) : *paper;
  setup.Margins = {sheet.Margins[0] * PointsPerMm, sheet.Margins[1] * PointsPerMm, sheet.Margins[2] * PointsPerMm,
                   sheet.Margins[3] * PointsPerMm};
  setup.Binding = sheet.Binding * PointsPerMm;
  setup.Up = std::max<uint8_t>(sheet.Up, 1);
  setup.Borders = sheet.Borders;
  setup.FontSize = sheet.FontSize;
  // At least one row, even when the survey found no lines and no fit is set.
  setup.Rows = std::max({survey.LongestPage, sheet.FitRows, uint16_t{1}});
  setup.Columns = PaperColumns(s, survey.WidestLine, sheet.FitColumns, setup.GoesOnColumn);
  return true;
}

std::string SheetWords(const PageFormat& format) {
  const SheetFormat& sheet = format.Sheet;
  std::string words = PaperTitle(format.Paper);
  if (sheet.Landscape || sheet.Up == 2) words += " landscape";
  if (sheet.Up > 1) words += ", " + std::to_string(sheet.Up) + " up";
  if (sheet.Borders) words += ", borders";
  if (sheet.FontSize > 0) words += ", " + Shown(sheet.FontSize) + " pt";
  if (sheet.FitColumns > 0) words += ", fit " + std::to_string(sheet.FitColumns) + "x" + std::to_string(sheet.FitRows);
  if (!std::all_of(std::begin(sheet.Margins), std::end(sheet.Margins), [](double m) { return m == DefaultMarginMm; }))
    words += ", margins";
  if (sheet.Binding > 0) words += ", binding " + Shown(sheet.Binding) + " mm";
  if (sheet.Pages != PageSelection{}) words += ", pages " + PageSelectionText(sheet.Pages);
  return words;
}

// An empty name asks for the system's paper; A4 stands in when none is found.
PaperSize SystemPaper() { return PaperNamed("").value_or(PaperA4); }
