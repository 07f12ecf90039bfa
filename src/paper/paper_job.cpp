#include "paper/paper_job.h"

#include <algorithm>
#include <fstream>
#include <vector>

#include "files/textfile_writer.h"
#include "format/body_listing.h"
#include "format/composer.h"
#include "format/page_format.h"
#include "format/page_lines.h"
#include "text/chars.h"
#include "text/line_cells.h"

bool PaperPages::Sink::Write(std::string_view bytes) {
  PutText(Out, bytes);
  return Out.Io == nullptr || Out.Io->Pending == 0;
}

bool PaperPages::Open(const DocumentSetup& setup) { return OpenDocument(Doc, setup, Bytes); }

void PaperPages::Line(LineKind kind, std::string_view text) {
  if (kind == LineKind::Feed) return;
  if (Cells.size() == Used) Cells.emplace_back(), Marks.emplace_back(), Kinds.emplace_back();
  ReadLineCells(text, Charset::Utf8, Cells[Used], Marks[Used]);
  Kinds[Used++] = kind;
}

bool PaperPages::PageEnded(uint32_t, uint16_t, uint16_t) {
  Lines.clear();
  for (size_t i = 0; i < Used; ++i) Lines.push_back({Kinds[i], Cells[i], Marks[i]});
  Used = 0;
  return DrawPage(Doc, Lines);
}

void PaperPages::Bookmark(std::string_view name) { AddBookmark(Doc, name); }

void PaperPages::GoesOnAt(uint16_t column) { SetGoesOnColumn(Doc, column); }

bool PaperPages::Close(PaperReport& report) {
  const bool ok = Doc.Canvas != nullptr && Doc.Error.empty() && CloseDocument(Doc);
  report.Pages = Doc.Pages;
  report.MissingGlyphs = Doc.MissingGlyphs;
  report.CutLines = Doc.CutLines;
  report.Error = Doc.Error;
  return ok;
}

uint16_t PaperColumns(const JobSettings& s, size_t widestLine, uint16_t goesOnColumn) {
  const size_t header = size_t{s.HeaderMargin} + 60;
  const size_t widest = std::max<size_t>(widestLine, goesOnColumn > 0 ? goesOnColumn + 1u : 0);
  return static_cast<uint16_t>(std::max({size_t{80}, header, std::min(widest, MaxPaperColumns)}));
}

uint16_t GoesOnColumn(const PageFormat& format, const FieldFacts& facts) {
  if (format.Wrap == WrapMode::Cut) return 0;
  const size_t number = format.NumberStep > 0 ? NumberDigits(facts.LastLine) + 1 : 0;
  return static_cast<uint16_t>(number + std::max<size_t>(format.Width, MinWrapWidth));
}

bool WritePaperPages(const JobSettings& s, const PageFormat& format, const DocumentSetup& setup, TextFile& in,
                     TextFile& out, uint32_t total, ProgressSink& progress, PaperReport& report,
                     const FieldFacts& facts) {
  report = PaperReport{};
  PaperPages paper(out);
  if (paper.Open(setup))
    report.Losses = ComposeWatchedPages(s, format, in, total, progress, paper, facts);
  else
    CloseFile(in);
  return paper.Close(report);
}

PaperSize SystemPaper(const std::string& path) {
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    std::string word = line.substr(start, line.find_first_of(" \t\r", start) - start);
    for (char& c : word) c = LowerAscii(c);
    return word == "letter" ? PaperLetter : PaperA4;
  }
  return PaperA4;
}
