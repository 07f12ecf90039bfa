// The grid drawn as PDF: each row a text line, its cells' glyphs in the
// fonts of the faces the characters were found in, a glyph of another
// width scaled across to its cells. Where a glyph's code cannot read as the
// cell's text (the missing-glyph box, a glyph two characters share, a cell
// with its marks), the page says the cell's text beside its glyphs.
#include "paper/document_internal.h"

namespace {

// The font of face (with boxes, of its missing-glyph box), added the first
// time it draws; -1 (with the reason in p.Error) when it cannot be
// embedded.
int32_t FontOf(DocumentCanvas& c, uint16_t face, bool boxes = false) {
  DocumentPdf& p = *c.Pdf;
  std::vector<int32_t>& fonts = boxes ? p.BoxFontOfFace : p.FontOfFace;
  if (face >= fonts.size()) fonts.resize(face + size_t{1}, -2);
  int32_t& font = fonts[face];
  if (font == -2) {
    const DocumentFace& f = c.Faces[face];
    font = f.File.empty() ? -1 : p.Fonts.Add(f.File, f.FileIndex, p.Error, boxes);
    if (f.File.empty()) p.Error = "a font has no file to embed";
  }
  return font;
}

// How much a glyph of width is scaled across to take cells cells.
double FitScale(const DocumentPdf& p, int width, size_t cells) {
  return width > 0 ? static_cast<double>(p.CellUnits) * static_cast<double>(cells) / width : 1;
}

// A glyph of font drawn with code at x, taking cells cells (heavy: as a
// bold its face has not).
void Draw(DocumentPdf& p, int32_t font, uint16_t glyph, uint16_t code, size_t cells, double x, bool heavy = false) {
  const int width = p.Fonts.Width(font, glyph);
  const double scale = cells == 1 && width == p.CellUnits ? 1 : FitScale(p, width, cells);
  p.Content.Glyph(font, code, width, scale, x, heavy);
}

// The glyph of a cell: its font and id, how many cells it takes and
// whether it is drawn thicker; Font -1 when none is drawn.
struct CellInk {
  int32_t Font = -1;
  uint16_t Glyph = 0;
  size_t Cells = 1;
  bool Heavy = false;
};

// A wrapped line's GoesOnMark in column at (past the grid: its last),
// grey, and ink a reader does not read as text.
void PlaceGoesOn(DocumentCanvas& c, DocumentStyle& style, int32_t own, double cell, size_t at) {
  DocumentPdf& p = *c.Pdf;
  const CellGlyph& g = GlyphOf(c, style, GoesOnMark);
  if (g.Glyph == 0) return;
  const int32_t font = g.Face == style.Primary ? own : FontOf(c, g.Face);
  if (font < 0) return;
  p.Content.Colour(GoesOnGrey, GoesOnGrey, GoesOnGrey);
  p.Content.BeginText({});
  const double x = static_cast<double>(std::min<size_t>(at, c.Setup.Columns - 1u)) * cell;
  Draw(p, font, g.Glyph, p.Fonts.Use(font, g.Glyph, GoesOnMark).Value, 1, x, c.Faces[g.Face].Embolden);
  p.Content.EndText();
}

void PlaceLine(Document& doc, DocumentCanvas& c, const DocumentLine& line) {
  DocumentPdf& p = *c.Pdf;
  PdfContent& out = p.Content;
  const LineLook look = LookOf(line.Kind);
  const size_t kind = Index(look);
  DocumentStyle& style = StyleOf(c, look);
  const int32_t own = p.Own[kind];
  const uint16_t space = static_cast<uint16_t>(c.Space[kind]);
  const bool ownHeavy = c.Faces[style.Primary].Embolden;
  out.NextRow();
  if (look == LineLook::Layout)
    out.Colour(LayoutRed, LayoutGreen, LayoutBlue);
  else
    out.Colour(0, 0, 0);
  const std::u32string_view cells = line.Cells;
  const bool cut = cells.size() > c.Setup.Columns;
  const size_t limit = cut ? c.Setup.Columns - 1u : cells.size();
  doc.CutLines += cut;
  size_t end = limit;
  while (end > 0 && IsBlank(cells[end - 1])) --end;
  const double cell = doc.CellWidth;
  uint16_t* const ownCodes = p.OwnCodes[kind].data();
  auto mark = line.Marks.begin();
  for (size_t col = 0; col < end; ++col) {
    const char32_t ch = cells[col];
    const double x = static_cast<double>(col) * cell;
    // Most of a page: a character of the row's own face, in one cell,
    // without marks.
    if (ch < DocumentPdf::OwnCodesEnd && ownCodes[ch] != 0 && (col + 1 == cells.size() || cells[col + 1] != WideTail) &&
        (mark == line.Marks.end() || mark->Column > col)) {
      out.Glyph(own, ownCodes[ch], p.CellUnits, 1, x, ownHeavy);
      continue;
    }
    CellInk ink{own, space, 1, ownHeavy};
    char32_t text = U' ';
    if (!IsBlank(ch) && ch != WideTail) {
      const bool wide = col + 1 < cells.size() && cells[col + 1] == WideTail;
      const CellGlyph& g = GlyphOf(c, style, ch);
      text = ch;
      ink.Cells += wide;
      if (wide && col + 1 >= limit) {
        ink.Font = -1;  // its second cell is past the edge
      } else {
        ink.Font = g.Glyph == 0 ? FontOf(c, g.Face, true) : g.Face == style.Primary ? own : FontOf(c, g.Face);
        ink.Glyph = g.Glyph;
        ink.Heavy = c.Faces[g.Face].Embolden;
        doc.MissingGlyphs += g.Glyph == 0;
        if (ink.Font < 0 && !p.Error.empty()) return;
      }
    }
    while (mark != line.Marks.end() && mark->Column < col) ++mark;
    const bool marked = mark != line.Marks.end() && mark->Column == col && ink.Font >= 0;
    if (ink.Font >= 0 && !marked) {
      const PdfFonts::Code code = p.Fonts.Use(ink.Font, ink.Glyph, text);
      if (code.Reads && ink.Font == own && code.Value == ink.Glyph && ink.Cells == 1 && ch < DocumentPdf::OwnCodesEnd &&
          p.Fonts.Width(own, ink.Glyph) == p.CellUnits)
        ownCodes[ch] = code.Value;
      if (code.Reads) {
        Draw(p, ink.Font, ink.Glyph, code.Value, ink.Cells, x, ink.Heavy);
      } else {
        out.BeginText(std::u32string_view(&text, 1));
        Draw(p, ink.Font, ink.Glyph, code.Value, ink.Cells, x, ink.Heavy);
        out.EndText();
      }
    } else if (marked) {
      // A character and its marks read as one text; each mark's glyph
      // sits within its own advance, as a character's does, and so lands
      // on the character. A mark no font has stands for no ink.
      p.Text.assign(1, text);
      for (auto m = mark; m != line.Marks.end() && m->Column == col; ++m) p.Text += m->Ch;
      out.BeginText(p.Text);
      Draw(p, ink.Font, ink.Glyph, p.Fonts.Use(ink.Font, ink.Glyph, text).Value, ink.Cells, x, ink.Heavy);
      for (; mark != line.Marks.end() && mark->Column == col; ++mark) {
        const CellGlyph& g = GlyphOf(c, style, mark->Ch);
        if (g.Glyph == 0) {
          // No ink: the blank carries its text, for a reader who reads
          // codes rather than what the page says.
          Draw(p, own, space, p.Fonts.Use(own, space, mark->Ch).Value, 1, x);
          continue;
        }
        const int32_t font = g.Face == style.Primary ? own : FontOf(c, g.Face);
        if (font < 0) return;
        Draw(p, font, g.Glyph, p.Fonts.Use(font, g.Glyph, mark->Ch).Value, 1, x, c.Faces[g.Face].Embolden);
      }
      out.EndText();
    }
    col += ink.Cells - 1;
  }
  if (cut) {
    const uint16_t glyph = static_cast<uint16_t>(c.CutMark[kind]);
    Draw(p, own, glyph, p.Fonts.Use(own, glyph, CutMark).Value, 1, (c.Setup.Columns - 1.0) * cell, ownHeavy);
  }
  if (line.Kind == LineKind::BodyGoesOn)
    PlaceGoesOn(c, style, own, cell, c.Setup.GoesOnColumn > 0 ? c.Setup.GoesOnColumn : limit);
}

}  // namespace

bool DocumentPdf::ToSink::Write(std::string_view bytes) {
  DocumentCanvas& c = Canvas;
  if (c.Sink == nullptr || c.SinkFailed) return false;
  if (!c.Sink->Write(bytes)) c.SinkFailed = true;
  return !c.SinkFailed;
}

bool OpenPdf(Document& doc, DocumentCanvas& c, PdfInfo info) {
  c.Pdf = std::make_unique<DocumentPdf>(c, c.Setup.Paper.Width, c.Setup.Paper.Height, c.Setup.Deflate);
  DocumentPdf& p = *c.Pdf;
  p.Info = std::move(info);
  for (const LineLook look : {LineLook::Body, LineLook::Layout}) {
    p.Own[Index(look)] = FontOf(c, StyleOf(c, look).Primary);
    if (p.Own[Index(look)] < 0) {
      doc.Error = p.Error;
      return false;
    }
  }
  // The grid's cell is the body's space as the document writes its width,
  // so that a row of the primary faces' glyphs ends each where the next
  // cell starts.
  const int32_t body = p.Own[Index(LineLook::Body)];
  p.CellUnits = p.Fonts.Width(body, static_cast<uint16_t>(c.Space[Index(LineLook::Body)]));
  if (p.CellUnits <= 0) {
    doc.Error = "the font's space has no width";
    return false;
  }
  doc.CellWidth = p.CellUnits * doc.FontSize / 1000;
  for (std::vector<uint16_t>& codes : p.OwnCodes) codes.assign(DocumentPdf::OwnCodesEnd, 0);
  return true;
}

bool DrawPdfPage(Document& doc, DocumentCanvas& c, std::span<const DocumentLine> lines) {
  DocumentPdf& p = *c.Pdf;
  const double height = c.Setup.Paper.Height;
  if (c.Slot == 0)
    p.Content.Begin(height, c.Left, c.Baseline, doc.RowHeight, doc.FontSize);
  else
    p.Content.Next(height, c.Left, c.Baseline, doc.RowHeight, doc.FontSize);
  const size_t rows = std::min<size_t>(lines.size(), c.Setup.Rows);
  for (size_t r = 0; r < rows && p.Error.empty(); ++r) PlaceLine(doc, c, lines[r]);
  if (!p.Error.empty()) {
    doc.Error = p.Error;
    return false;
  }
  p.Content.End();
  if (c.Setup.Borders) {
    const PageFrame f = FrameOfPage(c);
    p.Content.Frame(f.X, height - f.Y - f.Height, f.Width, f.Height, FrameLine);
  }
  return true;
}

bool EndPdfSheet(Document& doc, DocumentCanvas& c) {
  DocumentPdf& p = *c.Pdf;
  if (!p.Writer.AddPage(p.Content.End())) {
    doc.Error = "the document could not be written";
    return false;
  }
  return true;
}

bool ClosePdf(Document& doc, DocumentCanvas& c) {
  DocumentPdf& p = *c.Pdf;
  std::string error;
  bool ok = doc.Error.empty() && p.Fonts.WriteAll(error);
  if (!error.empty() && doc.Error.empty()) doc.Error = error;
  ok = p.Writer.Finish(p.Info) && ok;
  if (!ok && doc.Error.empty()) doc.Error = "the document could not be written";
  return ok;
}

void MarkOutline(Document& doc, std::string title) {
  if (doc.Canvas && doc.Canvas->Pdf) doc.Canvas->Pdf->Writer.MarkOutline(std::move(title));
}

void LabelPages(Document& doc, PdfPageLabel label) {
  if (doc.Canvas && doc.Canvas->Pdf) doc.Canvas->Pdf->Writer.LabelPages(std::move(label));
}
