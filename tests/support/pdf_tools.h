// The tools that read a document back, as a reader of it would: pdfinfo,
// pdftotext, pdffonts and pdftoppm (poppler-utils), qpdf, ghostscript and
// MuPDF's mutool, run as child processes on a file a test wrote.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Runs a shell command; its exit code (-1 when it did not exit), with what it
// wrote on both streams in output.
int RunTool(const std::string& command, std::string& output);

// A field of pdfinfo's report ("Pages", "Page size", "Creator"), its value
// as pdfinfo prints it; empty when there is none.
std::string PdfInfoField(const std::string& path, const std::string& field);

// The top-level entries of the document's outline (its bookmarks), each
// its name and the page (from 1) it leads to, by qpdf.
std::vector<std::pair<std::string, int>> PdfOutline(const std::string& path);

// The text of page (from 1) by pdftotext -layout, a line each: trailing
// spaces gone, every run of spaces one space, the empty lines at the end
// gone.
std::vector<std::string> PageTextLines(const std::string& path, int page);

// The same of a part of the page: x and y points from its top left corner,
// width x height points (pdftotext -x -y -W -H).
struct PdfArea {
  double X = 0, Y = 0, Width = 0, Height = 0;
};
std::vector<std::string> PageTextLines(const std::string& path, int page, const PdfArea& area);

// The page labels as qpdf reads them: for each run, the index of its first
// page (from 0), its prefix and its first number ("/St", 1 where none).
struct PdfLabelRun {
  int Index = 0;
  std::string Prefix;
  int First = 1;
  friend bool operator==(const PdfLabelRun&, const PdfLabelRun&) = default;
};
std::vector<PdfLabelRun> PageLabels(const std::string& path);

// The words of page (from 1) by pdftotext -bbox, top to bottom.
struct PdfWord {
  double XMin = 0, YMin = 0;
  std::string Text;
};
std::vector<PdfWord> PageWords(const std::string& path, int page);

// The fonts pdffonts lists: name, whether embedded, subset, with a Unicode map.
struct PdfFont {
  std::string Name;
  bool Embedded = false, Subset = false, Unicode = false;
};
std::vector<PdfFont> PdfFonts(const std::string& path);

// Page (from 1) as an RGB picture at dpi dots per inch, by pdftoppm.
struct Picture {
  int Width = 0, Height = 0;
  std::vector<uint8_t> Rgb;  // Width * Height * 3 bytes, row by row
};
Picture PagePicture(const std::string& path, int page, int dpi);
// The same by ghostscript (which reads PostScript too) and by mutool,
// smoothed as a screen shows them.
Picture GhostscriptPicture(const std::string& path, int page, int dpi);
Picture MuPdfPicture(const std::string& path, int page, int dpi);

// The text of page (from 1) as ghostscript's txtwrite and mutool's text
// device give it, a line each as PageTextLines gives them, with the spaces
// that start a line gone too (each indents the page its own way).
std::vector<std::string> GhostscriptTextLines(const std::string& path, int page);
std::vector<std::string> MuPdfTextLines(const std::string& path, int page);

// Whether program is on the PATH.
bool HasTool(const std::string& program);

// The path quoted for a shell.
std::string Quoted(const std::string& path);
