// What the parts of paper/document share: the document's cairo surface (or
// its PDF writer), its faces and the table of where each character's glyph
// comes from.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "paper/document.h"
#include "paper/document_handles.h"
#include "paper/pdf_content.h"
#include "paper/pdf_fonts.h"
#include "paper/pdf_writer.h"
#include "text/utf8.h"

// How a line is drawn: the body's face and colour, or the layout's (every
// kind of line made from the settings).
enum class LineLook : uint8_t { Body, Layout };
constexpr LineLook LookOf(LineKind kind) { return IsLayout(kind) ? LineLook::Layout : LineLook::Body; }

// The layout's colour: dark, and still told apart from the body's black.
constexpr double LayoutRed = 0.0, LayoutGreen = 0.33, LayoutBlue = 0.43;
// A wrapped line's GoesOnMark: light, and (where it can be) smaller.
constexpr double GoesOnGrey = 0.6, GoesOnScale = 0.75;

inline bool IsBlank(char32_t ch) { return ch <= U' ' || (ch >= 0x7F && ch < 0xA0); }

// One face at the document's size, with the glyphs of the page being drawn
// in it (all drawn in one call at the page's end) and the text they stand
// for: a reader who copies the text gets the page's characters, whatever
// characters the font's own map would give its glyphs (a CJK font may map
// the glyph of U+65E5 back to the Kangxi radical U+2F47, and every
// character no font has is the same missing-glyph box).
struct DocumentFace {
  OwnedFontFace FontFace;
  OwnedScaledFont Font;            // at the document's size
  LineLook Kind = LineLook::Body;  // whose colour its glyphs take
  std::string File;                // the font file and its face's index in it, for
  int FileIndex = 0;               // what a fault says
  bool Embolden = false;           // fontconfig asks for a bold the face has not: drawn thicker
  // The page's glyphs are Glyphs[0, Used), and Clusters[0, ClustersUsed)
  // (never more) map Text onto them in order: the buffers only grow, so
  // that a glyph placed is a few plain stores.
  std::vector<cairo_glyph_t> Glyphs;
  std::vector<cairo_text_cluster_t> Clusters;
  size_t Used = 0, ClustersUsed = 0;
  std::string Text;    // UTF-8
  int32_t Blank = -1;  // its space's glyph (BlankOf), -1 until needed

  // Room for one more glyph and cluster.
  void Room() {
    if (Used == Glyphs.size()) Glyphs.resize(Used * 2 + 256), Clusters.resize(Glyphs.size());
  }
  // A glyph at (x, y) that stands for ch.
  void Add(unsigned long glyph, double x, double y, char32_t ch) {
    Room();
    Glyphs[Used++] = {glyph, x, y};
    if (ch < 0x80) {  // most of a page
      Text.push_back(static_cast<char>(ch));
      Clusters[ClustersUsed++] = {1, 1};
      return;
    }
    const size_t before = Text.size();
    AppendUtf8(Text, ch);
    Clusters[ClustersUsed++] = {static_cast<int>(Text.size() - before), 1};
  }
  // A glyph at (x, y) and ch, with the glyphs and text added last: one
  // cluster, a character and its marks.
  void Join(unsigned long glyph, double x, double y, char32_t ch);
  // A glyph that stands for no text (its text is with another face's).
  void AddInk(unsigned long glyph, double x, double y);
};

// Where a character's glyph comes from.
struct CellGlyph {
  static constexpr uint16_t Unknown = UINT16_MAX;  // not looked up yet
  uint16_t Face = Unknown;                         // in DocumentCanvas::Faces
  uint16_t Glyph = 0;                              // 0: the missing-glyph box (no font has the character)
  float Advance = 0;                               // points
  // The face scaled across to fit the glyph into one cell and into two,
  // once needed; Unknown before.
  uint16_t Fitted[2] = {Unknown, Unknown};
};

// The faces of one kind of line: DejaVu Sans Mono in its weight first, then
// the fallbacks fontconfig sorts after it, each opened when a character
// first needs it.
struct DocumentStyle {
  uint16_t Primary = 0;                // face index
  OwnedPattern Request;                // what was asked of fontconfig
  OwnedFontSet Fallbacks;              // best first; null until a character needs one
  std::vector<int32_t> FallbackFaces;  // per Fallbacks entry: face index, -1 not opened
  // The missing-glyph box's face: DejaVu Sans, whose box cairo embeds with
  // its width (it gives the box no width in a face that also draws Latin
  // text); the primary face where there is none. -1 until first needed.
  int32_t BoxFace = -1;
  // Per character below U+10000, in blocks of 256 made as a character of
  // theirs is first looked up (a page of ASCII text needs one).
  static constexpr size_t BlockSize = 256;
  std::vector<std::unique_ptr<CellGlyph[]>> Basic;
  std::unordered_map<char32_t, CellGlyph> Others;
};

struct DocumentCanvas;

// A PDF document: its bytes written by this project's writer, a page at a
// time, the faces' glyphs through the fonts it embeds.
struct DocumentPdf {
  struct ToSink final : PdfSink {
    DocumentCanvas& Canvas;
    explicit ToSink(DocumentCanvas& canvas) : Canvas(canvas) {}
    bool Write(std::string_view bytes) override;
  };
  ToSink Sink;
  PdfWriter Writer;
  PdfFonts Fonts{Writer};
  PdfContent Content;
  PdfInfo Info;
  // By face index, its font and the font of its missing-glyph box: -2 not
  // added yet, -1 cannot be embedded.
  std::vector<int32_t> FontOfFace, BoxFontOfFace;
  int32_t Own[2] = {-1, -1};  // by LineLook: the primary faces' fonts
  int CellUnits = 0;          // a cell's width in thousandths of the size
  // By LineLook, by character below OwnCodesEnd (past it, all are wide or
  // rare): the code of a character drawn in the row's own face, one cell
  // wide, that reads as itself (a blank's: its space); 0 until a page has
  // drawn it so.
  static constexpr char32_t OwnCodesEnd = 0x3000;
  std::vector<uint16_t> OwnCodes[2];
  std::u32string Text;  // a cell's text, as a page says it
  std::string Error;    // why a font could not be embedded

  DocumentPdf(DocumentCanvas& c, double width, double height, int level)
      : Sink(c), Writer(Sink, width, height, level) {}
};

struct DocumentCanvas {
  DocumentSetup Setup;
  DocumentSink* Sink = nullptr;
  bool SinkFailed = false;
  OwnedSurface Surface;
  OwnedCairo Cr;
  std::deque<DocumentFace> Faces;  // a face added keeps the others in place
  // The faces scaled across, by the face scaled and the scale: the glyphs
  // of one advance share one.
  std::map<std::pair<uint16_t, double>, uint16_t> FittedFaces;
  DocumentStyle Styles[2];  // by LineLook (Index)
  double Size = 0;          // the faces' size in points
  double Ascent = 0;        // the first row's baseline below the grid's top, points
  // The sheet: the pages' places, Across of them a row, each PageWidth x
  // PageHeight points (their frame; the grid within it); the page being
  // drawn is the Slot-th of its sheet, its grid's top left corner Left and
  // Top points from the paper's, its first row's baseline at Baseline.
  uint8_t Across = 1, Slot = 0;
  bool OddSheet = true;  // the sheet being filled: bound on the left
  double PageWidth = 0, PageHeight = 0;
  double Left = 0, Top = 0, Baseline = 0;
  uint32_t Space[2] = {0, 0};    // by LineLook: the primary faces' blank glyph
  uint32_t CutMark[2] = {0, 0};  // and their CutMark
  // Where the page's GoesOnMarks go (x, baseline), drawn after its text.
  std::vector<std::pair<double, double>> GoesOn;
  // PostScript: the header comments as cairo writes them, until their end,
  // to name the creator and the date.
  bool InHeader = false;
  std::string Header;
  std::unique_ptr<DocumentPdf> Pdf;  // a PDF, instead of the surface

  ~DocumentCanvas();
};

constexpr size_t Index(LineLook look) { return static_cast<size_t>(look); }
inline DocumentStyle& StyleOf(DocumentCanvas& c, LineLook look) { return c.Styles[Index(look)]; }

// A face's measures at size 1: its advance (every glyph's, in a monospaced
// face) and its line's extents.
struct FaceMeasures {
  double Advance = 0, Ascent = 0, Height = 0;
};

// The two weights of DejaVu Sans Mono as the first two faces, not sized
// yet, and the Book face's measures. False, with error set, when fontconfig
// finds no DejaVu Sans Mono.
bool FindFonts(DocumentCanvas& c, FaceMeasures& measures, std::string& error);

// Sizes the faces to size points (after FindFonts, before any glyph).
bool SizeFonts(DocumentCanvas& c, double size, std::string& error);

// Where ch's glyph comes from in style, looked up for its first time.
CellGlyph& LookUpGlyph(DocumentCanvas& c, DocumentStyle& style, char32_t ch);

// Where ch's glyph comes from in style: looked up once per character.
inline CellGlyph& GlyphOf(DocumentCanvas& c, DocumentStyle& style, char32_t ch) {
  if (ch / DocumentStyle::BlockSize < style.Basic.size()) {
    CellGlyph* block = style.Basic[ch / DocumentStyle::BlockSize].get();
    if (block != nullptr && block[ch % DocumentStyle::BlockSize].Face != CellGlyph::Unknown)
      return block[ch % DocumentStyle::BlockSize];
  }
  return LookUpGlyph(c, style, ch);
}

// The glyph of face's space, which draws nothing: the glyph of a mark's
// text where the mark has none in that face. 0 when it has none.
unsigned long BlankOf(DocumentFace& face);

// PDF: starts the document's writer, its primary faces' fonts and the
// grid's cell from their widths; draws a page; ends it. False, with
// doc.Error set, when the document has failed.
bool OpenPdf(Document& doc, DocumentCanvas& c, PdfInfo info);
// The page's grid on the sheet being filled, at c.Left and c.Baseline;
// the sheet's end.
bool DrawPdfPage(Document& doc, DocumentCanvas& c, std::span<const DocumentLine> lines);
bool EndPdfSheet(Document& doc, DocumentCanvas& c);
bool ClosePdf(Document& doc, DocumentCanvas& c);

// The face that draws g's glyph exactly room points wide: g's own scaled
// across, looked up once per glyph and number of cells.
uint16_t FittedFace(DocumentCanvas& c, CellGlyph& g, double room, bool wide);

// The sheet's places for c.Setup's pages; false when a page's grid has no
// room in its place.
bool LayOutSheet(DocumentCanvas& c);
constexpr const char* NoRoom = "the page has no room for the text";

// The largest size (in hundredths of a point, at most MaxFontSize) at which
// the grid of faces of unit's measures fits its place, or the setup's size
// where it fits; 0, with error set, when it does not.
constexpr double MaxFontSize = 12;
double FontSizeOf(const DocumentCanvas& c, const FaceMeasures& unit, std::string& error);
// A page's frame's line, in points: thin, and still a line at 100 dpi.
constexpr double FrameLine = 0.5;

// Where the grid of the page on the sheet's c.Slot-th place goes (c.Left,
// c.Top, c.Baseline).
void PlacePage(DocumentCanvas& c);

// The frame round the page on the sheet's c.Slot-th place: x and y from
// the paper's top left corner, in points.
struct PageFrame {
  double X = 0, Y = 0, Width = 0, Height = 0;
};
PageFrame FrameOfPage(const DocumentCanvas& c);
