// The document: the grid's size from the fonts' measures; a PDF written by
// document_pdf, a PostScript document drawn with cairo, each page's glyphs
// placed on the grid and drawn one call per face, the bytes passed on to the
// sink (a PostScript header naming the creator and date).
#include "paper/document.h"

#include <cairo-ps.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "paper/document_internal.h"
#include "text/utf8.h"

namespace {

// The longest header comment a PostScript document may have is 255 bytes.
constexpr size_t MaxTitleBytes = 200;
// cairo writes a PostScript document's header comments in one piece; past
// this many bytes without their end they pass as they are.
constexpr size_t MaxHeaderBytes = 64 * 1024;

struct Civil {
  int Year;
  unsigned Month, Day, WeekDay, Hour, Minute, Second;
};

Civil CivilOf(int64_t seconds) {
  using namespace std::chrono;
  const sys_seconds time{std::chrono::seconds{seconds}};
  const sys_days day = floor<days>(time);
  const year_month_day date{day};
  const hh_mm_ss clock{time - day};
  return {static_cast<int>(date.year()),
          static_cast<unsigned>(date.month()),
          static_cast<unsigned>(date.day()),
          weekday{day}.c_encoding(),
          static_cast<unsigned>(clock.hours().count()),
          static_cast<unsigned>(clock.minutes().count()),
          static_cast<unsigned>(clock.seconds().count())};
}

// "Fri Dec 25 10:50:51 2026", the form of cairo's PostScript date.
std::string CtimeDate(int64_t seconds) {
  static constexpr const char* Days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* Months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const Civil t = CivilOf(seconds);
  char text[64];
  std::snprintf(text, sizeof text, "%s %s %2u %02u:%02u:%02u %d", Days[t.WeekDay], Months[t.Month - 1], t.Day, t.Hour,
                t.Minute, t.Second, t.Year);
  return text;
}

// seconds as a PDF date: "D:20261225105051Z".
std::string PdfDate(int64_t seconds) {
  const Civil t = CivilOf(seconds);
  char text[48];
  std::snprintf(text, sizeof text, "D:%04d%02u%02u%02u%02u%02uZ", t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second);
  return text;
}

// A title as one header comment can hold it: no control characters, cut at
// a character's start.
std::string CommentText(std::string_view text) {
  std::string out;
  for (const char ch : text) out += static_cast<unsigned char>(ch) < 32 ? '?' : ch;
  if (out.size() > MaxTitleBytes) {
    size_t cut = MaxTitleBytes;
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
    out.resize(cut);
  }
  return out;
}

bool Pass(DocumentCanvas& c, std::string_view bytes) {
  if (c.Sink == nullptr || c.SinkFailed) return false;
  if (!c.Sink->Write(bytes)) c.SinkFailed = true;
  return !c.SinkFailed;
}

// cairo's PostScript header names cairo as the creator and the clock's time
// as the date: they become the document's.
std::string RewriteHeader(const DocumentSetup& setup, std::string_view header) {
  std::string out;
  while (!header.empty()) {
    const size_t end = header.find('\n');
    const std::string_view line = header.substr(0, end == std::string_view::npos ? header.size() : end + 1);
    header.remove_prefix(line.size());
    if (line.starts_with("%%Creator:"))
      out += "%%Creator: " + CommentText(setup.Creator) + "\n";
    else if (line.starts_with("%%CreationDate:") && setup.Date >= 0)
      out += "%%CreationDate: " + CtimeDate(setup.Date) + "\n";
    else
      out += line;
  }
  return out;
}

bool PassHeader(DocumentCanvas& c, bool last) {
  constexpr std::string_view End = "%%EndComments\n";
  const size_t end = c.Header.find(End);
  if (end == std::string::npos && !last && c.Header.size() < MaxHeaderBytes) return true;
  c.InHeader = false;
  const size_t cut = end == std::string::npos ? c.Header.size() : end + End.size();
  const bool ok = Pass(c, RewriteHeader(c.Setup, std::string_view(c.Header).substr(0, cut))) &&
                  Pass(c, std::string_view(c.Header).substr(cut));
  c.Header.clear();
  return ok;
}

cairo_status_t WriteOut(void* closure, const unsigned char* data, unsigned int length) {
  DocumentCanvas& c = *static_cast<DocumentCanvas*>(closure);
  const std::string_view bytes(reinterpret_cast<const char*>(data), length);
  bool ok;
  if (c.InHeader) {
    c.Header += bytes;
    ok = PassHeader(c, false);
  } else {
    ok = Pass(c, bytes);
  }
  return ok ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

// What a PDF's /Info says: its title, creator and dates (the setup's, or
// now).
PdfInfo InfoOf(const DocumentSetup& s) {
  using namespace std::chrono;
  const int64_t now = duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
  return {PrintableUtf8(s.Title), s.Creator, PdfDate(s.Date >= 0 ? s.Date : now)};
}

bool CreateSurface(DocumentCanvas& c) {
  const DocumentSetup& s = c.Setup;
  c.Surface.reset(cairo_ps_surface_create_for_stream(WriteOut, &c, s.Paper.Width, s.Paper.Height));
  cairo_ps_surface_dsc_comment(c.Surface.get(), ("%%Title: " + CommentText(PrintableUtf8(s.Title))).c_str());
  c.InHeader = true;
  c.Cr.reset(cairo_create(c.Surface.get()));
  return cairo_status(c.Cr.get()) == CAIRO_STATUS_SUCCESS;
}

// False, with doc.Error set, once the document has failed.
bool Healthy(Document& doc) {
  DocumentCanvas& c = *doc.Canvas;
  cairo_status_t status = cairo_status(c.Cr.get());
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(c.Surface.get());
  if (status == CAIRO_STATUS_SUCCESS) return true;
  if (doc.Error.empty())
    doc.Error = c.SinkFailed ? "the document could not be written" : cairo_status_to_string(status);
  return false;
}

}  // namespace

void DocumentFace::Join(unsigned long glyph, double x, double y, char32_t ch) {
  Room();
  Glyphs[Used++] = {glyph, x, y};
  const size_t before = Text.size();
  AppendUtf8(Text, ch);
  cairo_text_cluster_t& last = Clusters[ClustersUsed - 1];
  last.num_bytes += static_cast<int>(Text.size() - before);
  ++last.num_glyphs;
}

void DocumentFace::AddInk(unsigned long glyph, double x, double y) {
  Room();
  Glyphs[Used++] = {glyph, x, y};
  Clusters[ClustersUsed++] = {0, 1};
}

namespace {

// A character's glyph drawn apart from its line's face: one of another
// face, or two cells wide, fitted into its cells; and the missing-glyph box,
// to which cairo gives no width in the document, so that what follows it
// must be placed anew. The face it went to.
DocumentFace& PlaceApart(Document& doc, DocumentCanvas& c, CellGlyph& g, double x, double y, bool wide, char32_t ch) {
  doc.MissingGlyphs += g.Glyph == 0;
  DocumentFace& face = c.Faces[FittedFace(c, g, wide ? 2 * doc.CellWidth : doc.CellWidth, wide)];
  face.Add(g.Glyph, x, y, ch);
  return face;
}

// A mark on the character whose glyph and text went last into face: its
// glyph, and its text with the character's, so that a reader takes the two
// as one text (a PDF reader's own guess at a glyph drawn over another
// loses one of them). A mark whose glyph is in another face leaves its ink
// there and its text here, with this face's blank to carry it; so does one
// no font has, which stands for no ink of its own.
void PlaceMark(const Document& doc, DocumentCanvas& c, DocumentStyle& style, DocumentFace& face, char32_t mark,
               double x, double y) {
  CellGlyph& g = GlyphOf(c, style, mark);
  if (g.Glyph != 0 && &c.Faces[g.Face] == &face) return face.Join(g.Glyph, x, y, mark);
  face.Join(BlankOf(face), x, y, mark);
  if (g.Glyph == 0) return;
  const bool own = g.Face == style.Primary;  // of the cell's size already
  c.Faces[own ? g.Face : FittedFace(c, g, doc.CellWidth, false)].AddInk(g.Glyph, x, y);
}

void PlaceLine(Document& doc, DocumentCanvas& c, const DocumentLine& line, double y) {
  const LineLook look = LookOf(line.Kind);
  DocumentStyle& style = StyleOf(c, look);
  DocumentFace& own = c.Faces[style.Primary];
  const unsigned long space = c.Space[Index(look)];
  const std::u32string_view cells = line.Cells;
  const bool cut = cells.size() > c.Setup.Columns;
  const size_t limit = cut ? c.Setup.Columns - 1u : cells.size();
  doc.CutLines += cut;
  size_t end = limit;
  while (end > 0 && IsBlank(cells[end - 1])) --end;
  const double left = c.Left, cell = doc.CellWidth;
  auto mark = line.Marks.begin();
  for (size_t col = 0; col < end; ++col) {
    const char32_t ch = cells[col];
    const double x = left + static_cast<double>(col) * cell;
    size_t cellsTaken = 1;
    DocumentFace* last = &own;  // where the cell's text went
    if (IsBlank(ch) || ch == WideTail) {
      own.Add(space, x, y, U' ');
    } else {
      const bool wide = col + 1 < cells.size() && cells[col + 1] == WideTail;
      CellGlyph& g = GlyphOf(c, style, ch);
      if (g.Face == style.Primary && g.Glyph != 0 && !wide)
        own.Add(g.Glyph, x, y, ch);
      else if (!wide || col + 1 < limit)  // else its second cell is past the edge
        last = &PlaceApart(doc, c, g, x, y, wide, ch);
      else
        last = nullptr;
      cellsTaken += wide;
    }
    // A mark's glyph sits within its own advance, as a character's does,
    // and so lands on the character.
    for (; mark != line.Marks.end() && mark->Column <= col; ++mark)
      if (mark->Column == col && last != nullptr) PlaceMark(doc, c, style, *last, mark->Ch, x, y);
    col += cellsTaken - 1;
  }
  if (cut) own.Add(c.CutMark[Index(look)], left + (c.Setup.Columns - 1.0) * cell, y, CutMark);
  if (line.Kind == LineKind::BodyGoesOn) {
    const size_t at = c.Setup.GoesOnColumn > 0 ? c.Setup.GoesOnColumn : limit;
    c.GoesOn.emplace_back(left + static_cast<double>(std::min<size_t>(at, c.Setup.Columns - 1u)) * cell, y);
  }
}

// The page's GoesOnMarks, small and grey in the body's face (or the one that
// has the arrow), as ink alone: the page's text stays the input's.
void ShowGoesOnMarks(DocumentCanvas& c) {
  if (c.GoesOn.empty()) return;
  const CellGlyph& g = GlyphOf(c, StyleOf(c, LineLook::Body), GoesOnMark);
  cairo_t* cr = c.Cr.get();
  if (g.Glyph != 0) {
    cairo_save(cr);
    cairo_set_scaled_font(cr, c.Faces[g.Face].Font.get());
    cairo_set_source_rgb(cr, GoesOnGrey, GoesOnGrey, GoesOnGrey);
    for (const auto& [x, y] : c.GoesOn) {
      cairo_save(cr);
      cairo_translate(cr, x, y);
      cairo_scale(cr, GoesOnScale, GoesOnScale);
      cairo_glyph_t glyph{g.Glyph, 0, 0};
      cairo_text_cluster_t none{0, 1};  // a glyph of no text
      cairo_show_text_glyphs(cr, "", 0, &glyph, 1, &none, 1, cairo_text_cluster_flags_t{});
      cairo_restore(cr);
    }
    cairo_restore(cr);
  }
  c.GoesOn.clear();
}

void SetColour(cairo_t* cr, LineLook look) {
  if (look == LineLook::Layout)
    cairo_set_source_rgb(cr, LayoutRed, LayoutGreen, LayoutBlue);
  else
    cairo_set_source_rgb(cr, 0, 0, 0);
}

// The page's glyphs with their text: one call per face.
void ShowGlyphs(DocumentCanvas& c) {
  for (DocumentFace& face : c.Faces) {
    if (face.Used == 0) continue;
    cairo_set_scaled_font(c.Cr.get(), face.Font.get());
    SetColour(c.Cr.get(), face.Kind);
    cairo_show_text_glyphs(c.Cr.get(), face.Text.data(), static_cast<int>(face.Text.size()), face.Glyphs.data(),
                           static_cast<int>(face.Used), face.Clusters.data(), static_cast<int>(face.ClustersUsed),
                           cairo_text_cluster_flags_t{});
    face.Used = face.ClustersUsed = 0;
    face.Text.clear();
  }
}

}  // namespace

Document::Document() = default;
Document::~Document() = default;

bool OpenDocument(Document& doc, const DocumentSetup& setup, DocumentSink& sink) {
  doc.Canvas.reset();
  doc.Pages = doc.MissingGlyphs = doc.CutLines = 0;
  doc.Error.clear();
  auto c = std::make_unique<DocumentCanvas>();
  c->Setup = setup;
  c->Sink = &sink;
  if (!LayOutSheet(*c)) {
    doc.Error = NoRoom;
    return false;
  }
  FaceMeasures unit;
  if (!FindFonts(*c, unit, doc.Error)) return false;
  const double size = FontSizeOf(*c, unit, doc.Error);
  if (size <= 0) return false;
  if (!SizeFonts(*c, size, doc.Error)) return false;
  for (const LineLook look : {LineLook::Body, LineLook::Layout}) {
    const CellGlyph& space = GlyphOf(*c, StyleOf(*c, look), U' ');
    c->Space[Index(look)] = space.Glyph;
    c->CutMark[Index(look)] = GlyphOf(*c, StyleOf(*c, look), CutMark).Glyph;
    if (look == LineLook::Body) doc.CellWidth = space.Advance;
  }
  doc.FontSize = size;
  doc.RowHeight = unit.Height * size;
  c->Ascent = unit.Ascent * size;
  if (setup.Kind == DocumentKind::Pdf) {
    if (!OpenPdf(doc, *c, InfoOf(setup))) return false;
  } else if (!CreateSurface(*c)) {
    doc.Error = cairo_status_to_string(cairo_status(c->Cr.get()));
    return false;
  }
  doc.Canvas = std::move(c);
  return true;
}

namespace {

void DrawFrame(DocumentCanvas& c) {
  const PageFrame f = FrameOfPage(c);
  cairo_t* cr = c.Cr.get();
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, FrameLine);
  cairo_rectangle(cr, f.X, f.Y, f.Width, f.Height);
  cairo_stroke(cr);
}

// The sheet being filled, once its last page is on it or the document
// ends.
bool EndSheet(Document& doc, DocumentCanvas& c) {
  c.Slot = 0;
  if (c.Pdf) return EndPdfSheet(doc, c);
  cairo_show_page(c.Cr.get());
  return Healthy(doc);
}

}  // namespace

bool DrawPage(Document& doc, std::span<const DocumentLine> lines) {
  if (!doc.Canvas) {
    if (doc.Error.empty()) doc.Error = "no document is open";
    return false;
  }
  DocumentCanvas& c = *doc.Canvas;
  if (!doc.Error.empty() || (!c.Pdf && !Healthy(doc))) return false;
  if (c.Slot == 0) c.OddSheet = ++doc.Sheets % 2 == 1;
  PlacePage(c);
  if (c.Pdf) {
    if (!DrawPdfPage(doc, c, lines)) return false;
  } else {
    const size_t rows = std::min<size_t>(lines.size(), c.Setup.Rows);
    for (size_t r = 0; r < rows; ++r) PlaceLine(doc, c, lines[r], c.Baseline + static_cast<double>(r) * doc.RowHeight);
    ShowGlyphs(c);
    ShowGoesOnMarks(c);
    if (c.Setup.Borders) DrawFrame(c);
  }
  ++doc.Pages;
  if (++c.Slot < std::max<uint8_t>(c.Setup.Up, 1)) return c.Pdf || Healthy(doc);
  return EndSheet(doc, c);
}

void SkipSheet(Document& doc) {
  if (doc.Canvas && doc.Canvas->Slot == 0) ++doc.Sheets;
}

bool AtSheetStart(const Document& doc) { return !doc.Canvas || doc.Canvas->Slot == 0; }

bool CloseDocument(Document& doc) {
  if (!doc.Canvas) {
    if (doc.Error.empty()) doc.Error = "no document is open";
    return false;
  }
  DocumentCanvas& c = *doc.Canvas;
  if (c.Slot > 0 && doc.Error.empty()) EndSheet(doc, c);
  if (c.Pdf) {
    const bool ok = ClosePdf(doc, c);
    doc.Canvas.reset();
    return ok;
  }
  bool ok = Healthy(doc);
  c.Cr.reset();
  cairo_surface_finish(c.Surface.get());
  cairo_status_t status = cairo_surface_status(c.Surface.get());
  if (c.InHeader && !PassHeader(c, true)) status = CAIRO_STATUS_WRITE_ERROR;
  if (ok && status != CAIRO_STATUS_SUCCESS) {
    doc.Error = c.SinkFailed ? "the document could not be written" : cairo_status_to_string(status);
    ok = false;
  }
  doc.Canvas.reset();
  return ok;
}

void AddBookmark(Document& doc, std::string_view name) { MarkOutline(doc, PrintableUtf8(name)); }

void SetGoesOnColumn(Document& doc, uint16_t column) {
  if (doc.Canvas) doc.Canvas->Setup.GoesOnColumn = column;
}
