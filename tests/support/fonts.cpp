/*
 * Makes a fontconfig configuration that names only DejaVu's folder and a folder of chosen font
 * files. FontConfigWith gets the first from DejaVuFolder, which asks whatever configuration is in
 * force at the call, and fills the second with links. The caller must still point fontconfig at
 * the path it returns.
 */
#include "support/fonts.h"

#include <fontconfig/fontconfig.h>

#include <filesystem>

std::string DejaVuFolder() {
  FcPattern* request = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans Mono"));
  FcConfigSubstitute(nullptr, request, FcMatchPattern);
  FcDefaultSubstitute(request);
  FcResult result;
  FcPattern* font = FcFontMatch(nullptr, request, &result);
  FcPatternDestroy(request);
  std::string folder;
  FcChar8* family = nullptr;
  FcChar8* file = nullptr;
  // FcFontMatch gives the nearest font when DejaVu is absent, so the family is checked before its
  // folder is taken.
  if (font != nullptr && FcPatternGetString(font, FC_FAMILY, 0, &family) == FcResultMatch &&
      std::string_view(reinterpret_cast<const char*>(family)) == "DejaVu Sans Mono" &&
      FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch)
    folder = std::filesystem::path(reinterpret_cast<const char*>(file)).parent_path().string();
  // family and file point into font, so the folder is copied out before this.
  if (font != nullptr) FcPatternDestroy(font);
  return folder;
}

std::string FontConfigWith(const ScratchDir& dir, const std::vector<std::string>& fonts) {
  namespace fs = std::filesystem;
  const fs::path own = dir.Path / "fonts";
  fs::create_directories(own);
  // Links take the bare file name, so two fonts of one name from different folders collide and
  // create_symlink throws.
  for (const std::string& font : fonts) fs::create_symlink(font, own / fs::path(font).filename());
  // The rule fontconfig's own configuration has (90-synthetic.conf): a
  // face asked for a bold it has not is emboldened.
  const std::string synthetic =
      "  <match target=\"font\"><test name=\"weight\" compare=\"less_eq\"><const>medium</const></test>"
      "<test target=\"pattern\" name=\"weight\" compare=\"more_eq\"><const>bold</const></test>"
      "<edit name=\"embolden\" mode=\"assign\"><bool>true</bool></edit>"
      "<edit name=\"weight\" mode=\"assign\"><const>bold</const></edit></match>\n";
  WriteBytes(dir.File("fonts.conf"), "<?xml version=\"1.0\"?>\n<fontconfig>\n  <dir>" + DejaVuFolder() +
                                         "</dir>\n  <dir>" + own.string() + "</dir>\n  <cachedir>" + dir.File("cache") +
                                         "</cachedir>\n" + synthetic + "</fontconfig>\n");
  return dir.File("fonts.conf");
}
