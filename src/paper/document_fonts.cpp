// The document's faces: DejaVu Sans Mono through fontconfig, the fallbacks it
// sorts after it, and each character's glyph looked up once.
#include <cairo-ft.h>
#include <fontconfig/fcfreetype.h>

#include "paper/document_internal.h"

namespace {

// FreeType's text for an error, as its errors header lists them; null for
// none it knows.
const char* FreeTypeErrorText(FT_Error error) {
  // clang-format off
#undef FTERRORS_H_
#define FT_ERROR_START_LIST switch (error) {
#define FT_ERRORDEF(e, v, s) case v: return s;
#define FT_ERROR_END_LIST }
#include FT_ERRORS_H
  // clang-format on
  return nullptr;
}

// Why FreeType cannot open a face of a font file, in its words; empty when
// it can.
std::string FontFileFault(const std::string& file, int index) {
  FT_Library made = nullptr;
  if (FT_Init_FreeType(&made) != 0) return std::string();
  const Owned<FT_LibraryRec_, FT_Done_FreeType> library(made);
  FT_Face face = nullptr;
  const FT_Error error = FT_New_Face(library.get(), file.c_str(), index, &face);
  const Owned<FT_FaceRec_, FT_Done_Face> opened(error == 0 ? face : nullptr);
  if (error == 0) return std::string();
  const char* text = FreeTypeErrorText(error);
  return text != nullptr ? text : "FreeType error " + std::to_string(error);
}

// Why a face cannot be drawn with: cairo says "out of memory" for a font
// file that is cut short or damaged (one a stale fontconfig cache still
// lists), so the file is named, with FreeType's reason where it has one.
// Otherwise: what cairo found.
std::string FaceFault(const DocumentFace& face, const std::string& otherwise) {
  if (face.File.empty()) return otherwise;
  const std::string reason = FontFileFault(face.File, face.FileIndex);
  return "the font file " + face.File + " cannot be read: " + (reason.empty() ? otherwise : reason);
}

constexpr const char* PrimaryFamily = "DejaVu Sans Mono";
// The family that supplies the box for characters without a glyph; ordinary text is matched
// against PrimaryFamily.
constexpr const char* BoxFamily = "DejaVu Sans";

OwnedScaledFont ScaleFace(cairo_font_face_t* face, double size, double across = 1) {
  cairo_matrix_t matrix, identity;
  cairo_matrix_init_scale(&matrix, size * across, size);
  cairo_matrix_init_identity(&identity);
  // The outlines as they are, and advances not rounded to whole points:
  // every glyph then ends where the next cell begins, and cairo writes no
  // position of its own between them.
  const OwnedFontOptions options(cairo_font_options_create());
  cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
  return OwnedScaledFont(cairo_scaled_font_create(face, &matrix, &identity, options.get()));
}

// A face for a font fontconfig gave (with its file), at c.Size when that is
// known; its index in c.Faces, -1 when cairo cannot open it.
int32_t AddFace(DocumentCanvas& c, FcPattern* font, LineLook kind) {
  DocumentFace added;
  added.FontFace.reset(cairo_ft_font_face_create_for_pattern(font));
  if (cairo_font_face_status(added.FontFace.get()) != CAIRO_STATUS_SUCCESS) return -1;
  added.Kind = kind;
  FcChar8* file = nullptr;
  if (FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch) added.File = reinterpret_cast<const char*>(file);
  FcPatternGetInteger(font, FC_INDEX, 0, &added.FileIndex);
  FcBool embolden = FcFalse;
  FcPatternGetBool(font, FC_EMBOLDEN, 0, &embolden);
  added.Embolden = embolden;
  if (c.Size > 0) {
    added.Font = ScaleFace(added.FontFace.get(), c.Size);
    if (cairo_scaled_font_status(added.Font.get()) != CAIRO_STATUS_SUCCESS) return -1;
  }
  c.Faces.push_back(std::move(added));
  return static_cast<int32_t>(c.Faces.size() - 1);
}

OwnedPattern RequestFor(LineLook kind, const char* family = PrimaryFamily) {
  OwnedPattern request(FcPatternCreate());
  FcPatternAddString(request.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddInteger(request.get(), FC_WEIGHT, kind == LineLook::Layout ? FC_WEIGHT_BOLD : FC_WEIGHT_BOOK);
  FcPatternAddInteger(request.get(), FC_SLANT, FC_SLANT_ROMAN);
  FcConfigSubstitute(nullptr, request.get(), FcMatchPattern);
  FcDefaultSubstitute(request.get());
  return request;
}

// The name string belongs to the pattern and must not be freed. Only the first family name is
// compared.
bool IsFamily(FcPattern* font, const char* name) {
  FcChar8* family = nullptr;
  return FcPatternGetString(font, FC_FAMILY, 0, &family) == FcResultMatch &&
         std::string_view(reinterpret_cast<const char*>(family)) == name;
}

// The face of family that fontconfig matches for kind's weight; -1 when it
// has none.
int32_t MatchFace(DocumentCanvas& c, LineLook kind, const char* family) {
  FcResult result;
  const OwnedPattern font(FcFontMatch(nullptr, RequestFor(kind, family).get(), &result));
  return font != nullptr && IsFamily(font.get(), family) ? AddFace(c, font.get(), kind) : -1;
}

uint16_t GlyphIndex(DocumentFace& face, char32_t ch) {
  FT_Face ft = cairo_ft_scaled_font_lock_face(face.Font.get());
  if (ft == nullptr) return 0;
  const FT_UInt index = FcFreeTypeCharIndex(ft, ch);
  cairo_ft_scaled_font_unlock_face(face.Font.get());
  return index <= UINT16_MAX ? static_cast<uint16_t>(index) : 0;
}

// The advance comes in the units of the font's scale: points for a sized font, a fraction of the
// size for the font of size 1 in FindFonts.
double AdvanceOf(cairo_scaled_font_t* font, unsigned long glyph) {
  cairo_glyph_t g{glyph, 0, 0};
  cairo_text_extents_t extents;
  cairo_scaled_font_glyph_extents(font, &g, 1, &extents);
  return extents.x_advance;
}

CellGlyph Found(const DocumentCanvas& c, size_t face, uint16_t glyph) {
  CellGlyph found;
  found.Face = static_cast<uint16_t>(face);
  found.Glyph = glyph;
  found.Advance = static_cast<float>(AdvanceOf(c.Faces[face].Font.get(), glyph));
  return found;
}

// Glyph 0 is a font's missing-glyph box. The box face is looked for once per style; if BoxFamily
// cannot be had, the primary face is remembered in its place.
CellGlyph MissingBox(DocumentCanvas& c, DocumentStyle& style) {
  if (style.BoxFace < 0) {
    style.BoxFace = MatchFace(c, c.Faces[style.Primary].Kind, BoxFamily);
    if (style.BoxFace < 0) style.BoxFace = style.Primary;
  }
  return Found(c, static_cast<size_t>(style.BoxFace), 0);
}

// A face the PDF writer can embed cut down to its glyphs: outlines in
// TrueType or CFF, neither a font of bitmaps nor one of Type 1 (which
// fontconfig also offers, and which a PostScript document alone could take).
bool Embeddable(FcPattern* font) {
  FcBool outline = FcTrue;
  FcPatternGetBool(font, FC_OUTLINE, 0, &outline);
  FcChar8* format = nullptr;
  if (FcPatternGetString(font, FC_FONTFORMAT, 0, &format) != FcResultMatch) return outline;
  const std::string_view name(reinterpret_cast<const char*>(format));
  return outline && (name == "TrueType" || name == "CFF");
}

// The first face in style's order that has ch, opening fallbacks as needed;
// the primary face's missing-glyph box where none has it.
CellGlyph LookUp(DocumentCanvas& c, DocumentStyle& style, char32_t ch) {
  if (const uint16_t glyph = GlyphIndex(c.Faces[style.Primary], ch)) return Found(c, style.Primary, glyph);
  if (style.Fallbacks == nullptr) {
    FcResult result;
    style.Fallbacks.reset(FcFontSort(nullptr, style.Request.get(), FcTrue, nullptr, &result));
    style.FallbackFaces.assign(style.Fallbacks ? static_cast<size_t>(style.Fallbacks->nfont) : 0, -1);
  }
  for (size_t i = 0; i < style.FallbackFaces.size(); ++i) {
    FcPattern* font = style.Fallbacks->fonts[i];
    FcCharSet* chars = nullptr;
    if (FcPatternGetCharSet(font, FC_CHARSET, 0, &chars) != FcResultMatch || !FcCharSetHasChar(chars, ch) ||
        !Embeddable(font))
      continue;
    if (style.FallbackFaces[i] < 0) {
      const OwnedPattern prepared(FcFontRenderPrepare(nullptr, style.Request.get(), font));
      if (prepared == nullptr) continue;
      style.FallbackFaces[i] = AddFace(c, prepared.get(), c.Faces[style.Primary].Kind);
      if (style.FallbackFaces[i] < 0) continue;
    }
    const auto face = static_cast<size_t>(style.FallbackFaces[i]);
    if (const uint16_t glyph = GlyphIndex(c.Faces[face], ch)) return Found(c, face, glyph);
  }
  return MissingBox(c, style);
}

}  // namespace

DocumentCanvas::~DocumentCanvas() {
  // A document dropped unfinished writes nothing more: cairo's finish, which
  // the destruction of the surface runs, finds its sink gone. The surface
  // goes first, while what its writer reads (the header) is still there;
  // the faces and patterns go with their owners.
  Sink = nullptr;
  Cr.reset();
  Surface.reset();
}

bool FindFonts(DocumentCanvas& c, FaceMeasures& measures, std::string& error) {
  for (const LineLook kind : {LineLook::Body, LineLook::Layout}) {
    DocumentStyle& style = StyleOf(c, kind);
    style.Request = RequestFor(kind);
    const int32_t face = MatchFace(c, kind, PrimaryFamily);
    if (face < 0) {
      error = std::string("no font ") + PrimaryFamily + " (Debian's fonts-dejavu-core)";
      return false;
    }
    style.Primary = static_cast<uint16_t>(face);
    style.Basic.resize(0x10000 / DocumentStyle::BlockSize);
  }
  const OwnedScaledFont unit = ScaleFace(c.Faces[StyleOf(c, LineLook::Body).Primary].FontFace.get(), 1);
  cairo_font_extents_t extents;
  cairo_scaled_font_extents(unit.get(), &extents);
  measures.Ascent = extents.ascent;
  measures.Height = extents.height;
  cairo_glyph_t* made = nullptr;
  int count = 0;
  const cairo_status_t shaped =
      cairo_scaled_font_text_to_glyphs(unit.get(), 0, 0, "M", 1, &made, &count, nullptr, nullptr, nullptr);
  const OwnedGlyphs glyphs(made);
  if (shaped == CAIRO_STATUS_SUCCESS && count == 1) measures.Advance = AdvanceOf(unit.get(), glyphs.get()[0].index);
  const cairo_status_t status = cairo_scaled_font_status(unit.get());
  const bool ok = status == CAIRO_STATUS_SUCCESS && measures.Advance > 0;
  if (!ok)
    error = FaceFault(c.Faces[StyleOf(c, LineLook::Body).Primary],
                      status != CAIRO_STATUS_SUCCESS ? cairo_status_to_string(status) : "its characters have no width");
  return ok;
}

bool SizeFonts(DocumentCanvas& c, double size, std::string& error) {
  c.Size = size;
  for (DocumentFace& face : c.Faces) {
    face.Font = ScaleFace(face.FontFace.get(), size);
    if (cairo_scaled_font_status(face.Font.get()) != CAIRO_STATUS_SUCCESS) {
      error = FaceFault(face, cairo_status_to_string(cairo_scaled_font_status(face.Font.get())));
      return false;
    }
  }
  return true;
}

CellGlyph& LookUpGlyph(DocumentCanvas& c, DocumentStyle& style, char32_t ch) {
  CellGlyph* glyph;
  if (ch / DocumentStyle::BlockSize < style.Basic.size()) {
    std::unique_ptr<CellGlyph[]>& block = style.Basic[ch / DocumentStyle::BlockSize];
    if (!block) block = std::make_unique<CellGlyph[]>(DocumentStyle::BlockSize);
    glyph = &block[ch % DocumentStyle::BlockSize];
  } else {
    glyph = &style.Others[ch];
  }
  if (glyph->Face == CellGlyph::Unknown) *glyph = LookUp(c, style, ch);
  return *glyph;
}

unsigned long BlankOf(DocumentFace& face) {
  if (face.Blank < 0) face.Blank = GlyphIndex(face, U' ');
  return static_cast<unsigned long>(face.Blank);
}

uint16_t FittedFace(DocumentCanvas& c, CellGlyph& g, double room, bool wide) {
  uint16_t& fitted = g.Fitted[wide];
  if (fitted != CellGlyph::Unknown) return fitted;
  const double across = g.Advance > 0 ? room / g.Advance : 1;
  const auto [at, added] = c.FittedFaces.try_emplace({g.Face, across}, 0);
  if (added) {
    const DocumentFace& source = c.Faces[g.Face];
    DocumentFace face;
    face.FontFace.reset(cairo_font_face_reference(source.FontFace.get()));
    face.Kind = source.Kind;
    face.Font = ScaleFace(face.FontFace.get(), c.Size, across);
    c.Faces.push_back(std::move(face));
    at->second = static_cast<uint16_t>(c.Faces.size() - 1);
  }
  fitted = at->second;
  return fitted;
}
