// The fonts of a PDF: each face a document draws with is embedded once, as a
// composite font (Type0, Identity-H, so a glyph's code is its id), cut down
// at the end to the glyphs used, with each glyph's width and a map of its
// code to the character it was drawn for, so that the text copied out of
// the document is the page's.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "paper/font_subset.h"
#include "paper/pdf_writer.h"

class PdfFonts {
 public:
  explicit PdfFonts(PdfWriter& writer) : writer_(writer) {}

  // The font of face index of file, added the first time it is asked for;
  // -1, with error saying why, when the face cannot be embedded. With
  // boxes, a font of the face's own that draws its missing-glyph box
  // alone, for as many characters as it stands for, each with a code of
  // its own from 1 on.
  int32_t Add(const std::string& file, int index, std::string& error, bool boxes = false);

  // glyph's width in font's glyph space (thousandths of its size),
  // rounded as the document writes it.
  int Width(int32_t font, uint16_t glyph) {
    int32_t& w = fonts_[static_cast<size_t>(font)]->Widths[glyph];
    if (w < 0) w = LookUpWidth(*fonts_[static_cast<size_t>(font)], glyph);
    return w;
  }
  // The code that draws glyph in font for ch, and whether it reads as ch.
  // A glyph drawn for a second character (the missing-glyph box, a glyph
  // two characters share) gets a code of its own where the font has room
  // for one; where it has none, the code reads as the first, and the page
  // must say which character the glyph stands for there.
  struct Code {
    uint16_t Value;
    bool Reads;
  };
  Code Use(int32_t font, uint16_t glyph, char32_t ch) {
    Font& f = *fonts_[static_cast<size_t>(font)];
    char32_t& text = f.Texts[glyph];
    if (text == ch && glyph != 0) return {glyph, true};
    if (text == 0 && glyph != 0) {
      text = ch;
      return {glyph, true};
    }
    return UseAgain(f, glyph, ch);
  }
  // The name a page's operators give font by.
  static void AppendResourceName(std::string& out, int32_t font);

  // Writes every font, cut to its glyphs, and the resources dictionary that
  // names them. False, with error, when a face could not be cut.
  bool WriteAll(std::string& error);

 private:
  struct Font {
    std::string File;
    int Index = 0;
    bool Boxes = false;
    std::unique_ptr<FontProgram> Program;
    PdfObject Object = 0;         // the Type0 font's
    std::vector<int32_t> Widths;  // by glyph; -1 until looked up
    std::vector<char32_t> Texts;  // by glyph: what its code reads as; 0 none
    std::vector<bool> Used;       // by glyph: drawn though without a text of its own
    // The codes from AgainStart on (past the glyphs' ids), each a glyph
    // for another character.
    uint32_t AgainStart = 0;
    std::map<std::pair<uint16_t, char32_t>, uint16_t> Again;
    std::vector<uint16_t> AgainGlyphs;  // by code - AgainStart
    std::vector<char32_t> AgainTexts;
  };
  static Code UseAgain(Font& font, uint16_t glyph, char32_t ch);
  static int LookUpWidth(const Font& font, uint32_t glyph);
  bool WriteFont(const Font& font, std::string& error);

  PdfWriter& writer_;
  std::vector<std::unique_ptr<Font>> fonts_;
};
