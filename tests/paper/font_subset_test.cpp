// A face cut down to the glyphs a document drew keeps each glyph under its
// own id, with its advance and outline kind, in a file far smaller than the
// font's; what the descriptor says of the face is the font's.
#include "paper/font_subset.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "support/case_name.h"
#include "support/fonts.h"
#include "support/scratch_dir.h"

namespace {

struct SubsetCase {
  const char* Name;
  std::string File;  // empty: DejaVu Sans Mono, wherever fontconfig finds it
  int Index;
  const char* Package;
  FontOutlines Outlines;
  const char* PostScriptName;
};

const SubsetCase SubsetCases[] = {
    {"DejaVu Sans Mono, TrueType", "", 0, "fonts-dejavu-core", FontOutlines::TrueType, "DejaVuSansMono"},
    {"a face of a collection, TrueType", "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", 1, "fonts-wqy-zenhei",
     FontOutlines::TrueType, "WenQuanYiZenHeiMono"},
    {"Noto Sans CJK, CFF", "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 0, "fonts-noto-cjk",
     FontOutlines::Cff, "NotoSansCJKjp-Regular"},
};

void PrintTo(const SubsetCase& c, std::ostream* os) { *os << c.Name; }

class FontSubset : public testing::TestWithParam<SubsetCase> {};

TEST_P(FontSubset, KeepsEachGlyphUnderItsId) {
  const SubsetCase& c = GetParam();
  const std::string file = c.File.empty() ? DejaVuFolder() + "/DejaVuSansMono.ttf" : c.File;
  if (!std::filesystem::exists(file)) GTEST_SKIP() << file << " is missing: apt-get install " << c.Package;
  const FontProgram font(file, c.Index);
  ASSERT_TRUE(font.Ok());
  EXPECT_EQ(font.Facts().Outlines, c.Outlines);
  EXPECT_EQ(font.Facts().PostScriptName, c.PostScriptName);
  EXPECT_GT(font.Facts().Ascent, 0);
  EXPECT_LT(font.Facts().Descent, 0);
  EXPECT_LT(font.Facts().XMin, font.Facts().XMax);
  // Glyphs far apart, the last among them.
  const unsigned last = font.Facts().Glyphs - 1;
  const std::vector<uint32_t> glyphs = {36, 68, last / 2, last};
  const std::string bytes = font.Subset(glyphs);
  ASSERT_FALSE(bytes.empty());
  EXPECT_LT(bytes.size(), std::filesystem::file_size(file) / 4);

  ScratchDir dir;
  WriteBytes(dir.File("subset.otf"), bytes);
  const FontProgram subset(dir.File("subset.otf"), 0);
  ASSERT_TRUE(subset.Ok());
  EXPECT_EQ(subset.Facts().Glyphs, last + 1);
  EXPECT_EQ(subset.Facts().Outlines, c.Outlines);
  EXPECT_EQ(subset.Facts().UnitsPerEm, font.Facts().UnitsPerEm);
  for (const uint32_t g : glyphs) EXPECT_EQ(subset.Advance(g), font.Advance(g)) << "glyph " << g;
}

INSTANTIATE_TEST_SUITE_P(Table, FontSubset, testing::ValuesIn(SubsetCases), ByName());

TEST(FontSubset, AFileThatIsNoFontIsRefused) {
  ScratchDir dir;
  WriteBytes(dir.File("no.ttf"), "not a font at all");
  EXPECT_FALSE(FontProgram(dir.File("no.ttf"), 0).Ok());
  EXPECT_FALSE(FontProgram(dir.File("missing.ttf"), 0).Ok());
}

}  // namespace
