/*
 * Opens one face of a font file with harfbuzz, gathers the facts a PDF needs of it, and cuts it
 * down to chosen glyphs. The constructor reads the facts once; advances and subsets are then taken
 * from the handles it leaves open. A file that cannot be opened ends the constructor before there
 * is a face or font, so Ok comes first.
 */
#include "paper/font_subset.h"

#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>

#include <string_view>

// Released in the reverse of the order they were made. Harfbuzz's destroy calls take null, so a
// constructor that stopped early needs no special case.
struct FontProgram::Handles {
  hb_blob_t* Blob = nullptr;
  hb_face_t* Face = nullptr;
  hb_font_t* Font = nullptr;
  ~Handles() {
    hb_font_destroy(Font);
    hb_face_destroy(Face);
    hb_blob_destroy(Blob);
  }
};

namespace {

// A table's bytes; empty where the face has none. Its blob is released at
// once: the bytes stay those of the file's mapping, which the face holds.
std::string_view Table(hb_face_t* face, hb_tag_t tag) {
  hb_blob_t* blob = hb_face_reference_table(face, tag);
  unsigned length = 0;
  const char* data = hb_blob_get_data(blob, &length);
  hb_blob_destroy(blob);
  return data == nullptr ? std::string_view() : std::string_view(data, length);
}

// Signed: the bytes FF 38 give -200. A read past the end gives 0, so a face without the table gets
// zeros.
int BigEndian16(std::string_view bytes, size_t at) {
  if (at + 2 > bytes.size()) return 0;
  return static_cast<int16_t>(
      static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) << 8 | static_cast<unsigned char>(bytes[at + 1])));
}

uint32_t BigEndian32(std::string_view bytes, size_t at) {
  if (at + 4 > bytes.size()) return 0;
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

}  // namespace

FontProgram::FontProgram(const std::string& file, int index) : handles_(std::make_unique<Handles>()) {
  Handles& h = *handles_;
  h.Blob = hb_blob_create_from_file_or_fail(file.c_str());
  if (h.Blob == nullptr) return;
  h.Face = hb_face_create(h.Blob, static_cast<unsigned>(index) & 0xFFFF);
  // A new font's scale is the face's units per em and is left so, which is why metrics and
  // advances come out in font units.
  h.Font = hb_font_create(h.Face);
  FontFacts& f = facts_;
  f.Glyphs = hb_face_get_glyph_count(h.Face);
  f.UnitsPerEm = hb_face_get_upem(h.Face);
  char name[128];
  unsigned size = sizeof name;
  if (hb_ot_name_get_utf8(h.Face, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &size, name) > 0)
    f.PostScriptName.assign(name, size);
  const std::string_view head = Table(h.Face, HB_TAG('h', 'e', 'a', 'd'));
  f.XMin = BigEndian16(head, 36);
  f.YMin = BigEndian16(head, 38);
  f.XMax = BigEndian16(head, 40);
  f.YMax = BigEndian16(head, 42);
  hb_position_t v = 0;
  if (hb_ot_metrics_get_position(h.Font, HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER, &v)) f.Ascent = v;
  if (hb_ot_metrics_get_position(h.Font, HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER, &v)) f.Descent = v;
  // Ascent has to be set by now: it stands in where the cap height is absent or not above 0.
  f.CapHeight = hb_ot_metrics_get_position(h.Font, HB_OT_METRICS_TAG_CAP_HEIGHT, &v) && v > 0 ? v : f.Ascent;
  const std::string_view post = Table(h.Face, HB_TAG('p', 'o', 's', 't'));
  // A signed 16.16 fixed number: FFF40000 is -786432, and over 65536 that is -12 degrees.
  f.ItalicAngle = static_cast<int32_t>(BigEndian32(post, 4)) / 65536.0;
  f.FixedPitch = BigEndian32(post, 12) != 0;
  if (!Table(h.Face, HB_TAG('g', 'l', 'y', 'f')).empty())
    f.Outlines = FontOutlines::TrueType;
  else if (!Table(h.Face, HB_TAG('C', 'F', 'F', ' ')).empty())
    f.Outlines = FontOutlines::Cff;
  // Harfbuzz gives an empty face, not null, for data it cannot read; its glyph count of 0 shows it
  // here.
  ok_ = f.Glyphs > 0 && f.UnitsPerEm > 0;
}

FontProgram::~FontProgram() = default;

int FontProgram::Advance(uint32_t glyph) const { return hb_font_get_glyph_h_advance(handles_->Font, glyph); }

std::string FontProgram::Subset(std::span<const uint32_t> glyphs) const {
  hb_subset_input_t* input = hb_subset_input_create_or_fail();
  if (input == nullptr) return std::string();
  hb_set_t* kept = hb_subset_input_glyph_set(input);
  for (const uint32_t g : glyphs) hb_set_add(kept, g);
  // A PDF draws glyphs by their ids: the tables that turn text into
  // glyphs, and the colour and bitmap ones, are of no use in it.
  hb_set_t* dropped = hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG);
  for (const char* tag : {"GSUB", "GPOS", "GDEF", "BASE", "JSTF", "MATH", "COLR", "CPAL", "SVG ", "sbix", "CBDT",
                          "CBLC", "EBDT", "EBLC", "EBSC", "kern", "morx", "mort", "kerx", "VORG", "vhea", "vmtx"})
    hb_set_add(dropped, hb_tag_from_string(tag, 4));
  // With ids retained, glyph 40 cut out alone is still glyph 40, the unused ids before it empty.
  // Glyph 0 keeps its outline, which harfbuzz would otherwise blank.
  hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NOTDEF_OUTLINE);
  hb_face_t* subset = hb_subset_or_fail(handles_->Face, input);
  hb_subset_input_destroy(input);
  if (subset == nullptr) return std::string();
  hb_blob_t* blob = hb_face_reference_blob(subset);
  unsigned length = 0;
  const char* data = hb_blob_get_data(blob, &length);
  // Copied before the blob is released, since data points into it.
  std::string bytes = data == nullptr ? std::string() : std::string(data, length);
  hb_blob_destroy(blob);
  hb_face_destroy(subset);
  return bytes;
}
