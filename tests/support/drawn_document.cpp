/*
 * Draws test pages through the document writer and brings back its bytes, counts and measures.
 * Draw does the work on a sink in memory. DrawFile saves those bytes to a file; DrawWithFonts
 * calls Draw in a child process under another fontconfig configuration, so its results travel back
 * as one line of text.
 */
#include "support/drawn_document.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "support/child_run.h"
#include "support/fonts.h"
#include "text/utf8.h"

bool StringSink::Write(std::string_view bytes) {
  // A piece that does not fit is refused whole and leaves Room as it was: from Room 10, 6 bytes
  // are kept, 5 refused, 4 still taken.
  if (bytes.size() > Room) return false;
  Room -= bytes.size();
  Bytes += bytes;
  return true;
}

DocumentSetup SmallSetup(uint16_t rows, uint16_t columns) {
  DocumentSetup s;
  s.Rows = rows;
  s.Columns = columns;
  s.Title = "notes.txt";
  s.Creator = "leaftrim test";
  return s;
}

Drawn Draw(const std::vector<TestPage>& pages, const DocumentSetup& setup, StringSink sink) {
  Drawn d;
  Document doc;
  if (!OpenDocument(doc, setup, sink)) {
    d.Error = doc.Error;
    return d;
  }
  d.Ok = true;
  for (const TestPage& page : pages) {
    std::vector<DocumentLine> lines;
    for (const TestLine& line : page) lines.push_back({line.Kind, line.Cells, line.Marks});
    // DrawPage stands before d.Ok so that pages after a failed one are still drawn, while one
    // failure keeps d.Ok false.
    d.Ok = DrawPage(doc, lines) && d.Ok;
  }
  d.Ok = CloseDocument(doc) && d.Ok;
  d.Error = doc.Error;
  d.Pages = doc.Pages;
  d.Missing = doc.MissingGlyphs;
  d.Cut = doc.CutLines;
  d.CellWidth = doc.CellWidth;
  d.RowHeight = doc.RowHeight;
  d.FontSize = doc.FontSize;
  d.Bytes = sink.Bytes;
  return d;
}

std::string DrawFile(const ScratchDir& dir, const std::vector<TestPage>& pages, const DocumentSetup& setup,
                     Drawn* drawn) {
  const Drawn d = Draw(pages, setup);
  EXPECT_TRUE(d.Ok) << d.Error;
  const std::string path = dir.File(setup.Kind == DocumentKind::Pdf ? "pages.pdf" : "pages.ps");
  WriteBytes(path, d.Bytes);
  if (drawn != nullptr) *drawn = d;
  return path;
}

std::string Utf8(std::u32string_view text) {
  std::string out;
  for (const char32_t c : text) AppendUtf8(out, c);
  return out;
}

std::string DrawWithFonts(const ScratchDir& dir, const std::vector<TestPage>& pages, const DocumentSetup& setup,
                          const std::vector<std::string>& fonts, Drawn* drawn) {
  // Made before the switch, so DejaVu's folder is looked up in this process's own configuration.
  const std::string config = FontConfigWith(dir, fonts);
  const std::string path = dir.File(setup.Kind == DocumentKind::Pdf ? "pages.pdf" : "pages.ps");
  const ChildResult r = RunInChild([&] {
    setenv("FONTCONFIG_FILE", config.c_str(), 1);
    FcInitReinitialize();
    const Drawn d = Draw(pages, setup);
    WriteBytes(path, d.Bytes);
    // The same order as the reads below; Error goes last, as it may hold spaces or be empty.
    Report(std::to_string(d.Ok) + " " + std::to_string(d.Pages) + " " + std::to_string(d.Missing) + " " +
           std::to_string(d.Cut) + " " + std::to_string(d.CellWidth) + " " + std::to_string(d.RowHeight) + " " +
           std::to_string(d.FontSize) + " " + d.Error);
  });
  Drawn d;
  // With nothing reported the reads fail and d.Ok stays false.
  std::istringstream in(r.Out);
  in >> d.Ok >> d.Pages >> d.Missing >> d.Cut >> d.CellWidth >> d.RowHeight >> d.FontSize;
  std::getline(in >> std::ws, d.Error);
  EXPECT_TRUE(d.Ok) << r.Out << r.Err;
  if (drawn != nullptr) *drawn = d;
  return path;
}
