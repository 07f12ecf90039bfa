// A face of a font file as a PDF embeds it, read with harfbuzz: what the
// font's descriptor says of it, its glyphs' advances, and the face cut down
// to the glyphs a document drew, each keeping its glyph id (so the codes
// the pages were written with while the face was still whole stay right).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

enum class FontOutlines : uint8_t { None, TrueType, Cff };

struct FontFacts {
  std::string PostScriptName;  // as the font names itself; empty when it does not
  unsigned UnitsPerEm = 1000;
  int XMin = 0, YMin = 0, XMax = 0, YMax = 0;  // the glyphs' box, in font units
  int Ascent = 0, Descent = 0, CapHeight = 0;  // font units; Descent below 0
  double ItalicAngle = 0;                      // degrees, counter-clockwise
  bool FixedPitch = false;
  FontOutlines Outlines = FontOutlines::None;  // glyf (TrueType) or CFF outlines
  unsigned Glyphs = 0;                         // how many the face has
};

class FontProgram {
 public:
  // Face index of file (fontconfig's index: the face in its low 16 bits).
  FontProgram(const std::string& file, int index);
  ~FontProgram();
  FontProgram(const FontProgram&) = delete;
  FontProgram& operator=(const FontProgram&) = delete;

  // False when harfbuzz could not read the face, or it has no glyphs.
  bool Ok() const { return ok_; }
  const FontFacts& Facts() const { return facts_; }
  // glyph's advance across, in font units.
  int Advance(uint32_t glyph) const;
  // The face with only glyphs (and glyph 0, the missing-glyph box) in it,
  // each under its own id, as an OpenType font file; empty when harfbuzz
  // could not cut it.
  std::string Subset(std::span<const uint32_t> glyphs) const;

 private:
  struct Handles;
  std::unique_ptr<Handles> handles_;
  FontFacts facts_;
  bool ok_ = false;
};
