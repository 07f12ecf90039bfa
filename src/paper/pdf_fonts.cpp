#include "paper/pdf_fonts.h"

#include <cmath>

namespace {

void AppendInteger(std::string& out, long n) { out += std::to_string(n); }

void AppendHex16(std::string& out, unsigned v) { AppendUtf16Hex(out, static_cast<char32_t>(v & 0xFFFF)); }

// A PostScript name as a PDF name holds it without escapes: the characters
// PDF gives a meaning of their own are left out.
std::string NameOf(const std::string& postScript) {
  std::string name;
  for (const char c : postScript)
    if (c > 32 && c < 127 && std::string_view("()<>[]{}/%#").find(c) == std::string_view::npos) name += c;
  return name.empty() ? "Font" : name;
}

// The six capitals a subset's name begins with: from what it holds, so the
// same document is the same bytes, and two subsets of one face differ.
std::string SubsetTag(const std::string& name, const std::vector<uint32_t>& glyphs) {
  uint64_t h = 14695981039346656037u;
  const auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211u; };
  for (const char c : name) mix(static_cast<unsigned char>(c));
  for (const uint32_t g : glyphs) mix(g);
  std::string tag;
  for (int i = 0; i < 6; ++i, h /= 26) tag += static_cast<char>('A' + h % 26);
  return tag;
}

// The map from codes to text of a font's glyphs, as a reader looks it up:
// codes and their texts, in the codes' order.
std::string ToUnicodeMap(const std::vector<std::pair<uint32_t, char32_t>>& texts) {
  std::string map =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  // At most 100 codes to a block.
  for (size_t at = 0; at < texts.size(); at += 100) {
    const size_t n = std::min<size_t>(100, texts.size() - at);
    map += std::to_string(n) + " beginbfchar\n";
    for (size_t i = at; i < at + n; ++i) {
      map += '<';
      AppendHex16(map, texts[i].first);
      map += "> <";
      AppendUtf16Hex(map, texts[i].second);
      map += ">\n";
    }
    map += "endbfchar\n";
  }
  map += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  return map;
}

}  // namespace

int32_t PdfFonts::Add(const std::string& file, int index, std::string& error, bool boxes) {
  for (size_t i = 0; i < fonts_.size(); ++i)
    if (fonts_[i]->File == file && fonts_[i]->Index == index && fonts_[i]->Boxes == boxes)
      return static_cast<int32_t>(i);
  auto font = std::make_unique<Font>();
  font->File = file;
  font->Index = index;
  font->Boxes = boxes;
  font->Program = std::make_unique<FontProgram>(file, index);
  const FontFacts& facts = font->Program->Facts();
  if (!font->Program->Ok() || facts.Outlines == FontOutlines::None || facts.Glyphs > 0x10000) {
    error = "the font file " + file + " cannot be embedded";
    return -1;
  }
  font->Object = writer_.Reserve();
  font->Widths.assign(facts.Glyphs, -1);
  font->Texts.assign(facts.Glyphs, 0);
  font->Used.assign(facts.Glyphs, false);
  font->AgainStart = boxes ? 1 : facts.Glyphs;
  fonts_.push_back(std::move(font));
  return static_cast<int32_t>(fonts_.size() - 1);
}

PdfFonts::Code PdfFonts::UseAgain(Font& font, uint16_t glyph, char32_t ch) {
  font.Used[glyph] = true;
  const auto known = font.Again.find({glyph, ch});
  if (known != font.Again.end()) return {known->second, true};
  // Codes past the glyph ids pick their glyphs through a map, which a font
  // of CFF outlines cannot have.
  const size_t code = font.AgainStart + font.AgainGlyphs.size();
  if (font.Program->Facts().Outlines != FontOutlines::TrueType || code > UINT16_MAX || ch == 0) return {glyph, false};
  font.Again.emplace(std::pair{glyph, ch}, static_cast<uint16_t>(code));
  font.AgainGlyphs.push_back(glyph);
  font.AgainTexts.push_back(ch);
  return {static_cast<uint16_t>(code), true};
}

int PdfFonts::LookUpWidth(const Font& font, uint32_t glyph) {
  const FontProgram& program = *font.Program;
  return static_cast<int>(std::lround(program.Advance(glyph) * 1000.0 / program.Facts().UnitsPerEm));
}

void PdfFonts::AppendResourceName(std::string& out, int32_t font) {
  out += "/F";
  out += std::to_string(font);
}

bool PdfFonts::WriteFont(const Font& font, std::string& error) {
  const FontProgram& program = *font.Program;
  const FontFacts& facts = program.Facts();
  std::vector<uint32_t> glyphs;
  for (uint32_t g = 0; g < facts.Glyphs; ++g)
    if (font.Texts[g] != 0 || font.Used[g]) glyphs.push_back(g);
  const std::string file = program.Subset(glyphs);
  if (file.empty()) {
    error = "the font file " + font.File + " cannot be embedded";
    return false;
  }
  const std::string name =
      SubsetTag(facts.PostScriptName + (font.Boxes ? " boxes" : ""), glyphs) + "+" + NameOf(facts.PostScriptName);
  const auto units = [&facts](double v) { return std::lround(v * 1000.0 / facts.UnitsPerEm); };
  const bool trueType = facts.Outlines == FontOutlines::TrueType;

  const PdfObject cid = writer_.Reserve(), descriptor = writer_.Reserve(), program_ = writer_.Reserve(),
                  toUnicode = writer_.Reserve();
  writer_.WriteStream(program_, trueType ? " /Length1 " + std::to_string(file.size()) : " /Subtype /OpenType", file);

  std::string d = "<< /Type /FontDescriptor /FontName /" + name + " /Flags ";
  // Symbolic (its own glyph set), and fixed-pitch where it is.
  AppendInteger(d, 4 | (facts.FixedPitch ? 1 : 0));
  d += " /FontBBox [";
  for (const int v : {facts.XMin, facts.YMin, facts.XMax, facts.YMax}) {
    AppendInteger(d, units(v));
    d += ' ';
  }
  d.back() = ']';
  d += " /ItalicAngle ";
  AppendPdfNumber(d, facts.ItalicAngle, 2);
  d += " /Ascent ";
  AppendInteger(d, units(facts.Ascent));
  d += " /Descent ";
  AppendInteger(d, units(facts.Descent));
  d += " /CapHeight ";
  AppendInteger(d, units(facts.CapHeight));
  // The stem width no font file states; readers use it only to fake a
  // face they do not have, which they never need to here.
  d += " /StemV 80 ";
  d += trueType ? "/FontFile2 " : "/FontFile3 ";
  AppendPdfReference(d, program_);
  d += " >>";
  writer_.Write(descriptor, d);

  // The codes drawn with: the glyphs' ids, then those past them; each with
  // its width and text.
  std::vector<uint32_t> codes;
  std::vector<std::pair<uint32_t, char32_t>> texts;
  for (const uint32_t g : glyphs) {
    codes.push_back(g);
    if (font.Texts[g] != 0) texts.emplace_back(g, font.Texts[g]);
  }
  const auto widthOf = [&font](uint32_t glyph) {
    return font.Widths[glyph] >= 0 ? font.Widths[glyph] : LookUpWidth(font, glyph);
  };
  for (size_t i = 0; i < font.AgainGlyphs.size(); ++i) {
    codes.push_back(static_cast<uint32_t>(font.AgainStart + i));
    texts.emplace_back(codes.back(), font.AgainTexts[i]);
  }
  // Each run of consecutive codes with its widths.
  std::string w = "[";
  for (size_t i = 0; i < codes.size();) {
    size_t end = i + 1;
    while (end < codes.size() && codes[end] == codes[end - 1] + 1) ++end;
    AppendInteger(w, codes[i]);
    w += " [";
    for (size_t j = i; j < end; ++j) {
      const uint32_t glyph = codes[j] < font.AgainStart ? codes[j] : font.AgainGlyphs[codes[j] - font.AgainStart];
      AppendInteger(w, widthOf(glyph));
      w += j + 1 < end ? " " : "] ";
    }
    i = end;
  }
  if (w.back() == ' ') w.pop_back();
  w += ']';
  std::string c = std::string("<< /Type /Font /Subtype /") + (trueType ? "CIDFontType2" : "CIDFontType0") +
                  " /BaseFont /" + name +
                  " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor ";
  AppendPdfReference(c, descriptor);
  c += " /DW 1000 /W " + w;
  if (trueType && font.AgainGlyphs.empty()) {
    c += " /CIDToGIDMap /Identity >>";
    writer_.Write(cid, c);
  } else if (trueType) {
    // Each code's glyph, two bytes a code: its own id, then those of the
    // codes past the ids.
    std::string map;
    map.reserve(2 * codes.back() + 2);
    const auto add = [&map](uint32_t glyph) {
      map += static_cast<char>(glyph >> 8);
      map += static_cast<char>(glyph & 0xFF);
    };
    for (uint32_t g = 0; g < font.AgainStart; ++g) add(g);
    for (const uint16_t g : font.AgainGlyphs) add(g);
    const PdfObject glyphMap = writer_.Reserve();
    c += " /CIDToGIDMap ";
    AppendPdfReference(c, glyphMap);
    c += " >>";
    writer_.Write(cid, c);
    writer_.WriteStream(glyphMap, "", map);
  } else {
    c += " >>";
    writer_.Write(cid, c);
  }

  writer_.WriteStream(toUnicode, "", ToUnicodeMap(texts));

  std::string t = "<< /Type /Font /Subtype /Type0 /BaseFont /" + name + " /Encoding /Identity-H /DescendantFonts [";
  AppendPdfReference(t, cid);
  t += "] /ToUnicode ";
  AppendPdfReference(t, toUnicode);
  t += " >>";
  writer_.Write(font.Object, t);
  return true;
}

bool PdfFonts::WriteAll(std::string& error) {
  std::string resources = "<< /Font <<";
  for (size_t i = 0; i < fonts_.size(); ++i) {
    if (!WriteFont(*fonts_[i], error)) return false;
    resources += ' ';
    AppendResourceName(resources, static_cast<int32_t>(i));
    resources += ' ';
    AppendPdfReference(resources, fonts_[i]->Object);
  }
  resources += " >> >>";
  writer_.Write(writer_.Resources(), resources);
  return true;
}
