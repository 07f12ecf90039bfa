/*
 * Finds the folder of named layouts from the environment, builds paths in it and lists its names.
 * LayoutFile joins its parts unchecked, so it relies on names that LayoutNameProblem accepts.
 */
#include "command/named_layouts.h"

#include <cstdlib>

#include "files/folders.h"

namespace {

constexpr std::string_view LayoutSuffix = ".dat";

}  // namespace

std::string LayoutFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // A relative one is to be ignored, as the base directory rules say.
  if (config && config[0] == '/') return std::string(config) + "/leaftrim";
  const char* home = std::getenv("HOME");
  // An empty HOME counts as unset, as it would otherwise give /.config/leaftrim.
  if (home && home[0] != 0) return std::string(home) + "/.config/leaftrim";
  return std::string();
}

std::string LayoutFile(std::string_view folder, std::string_view name) {
  return std::string(folder) + "/" + std::string(name) + std::string(LayoutSuffix);
}

std::string LayoutNameProblem(std::string_view name) {
  if (name.empty()) return "option --layout needs a name";
  // A slash would lead to another folder: a/b would become a/b.dat below this one.
  if (name.find('/') != std::string_view::npos)
    return "option --layout takes a name without '/', not '" + std::string(name) + "'";
  return std::string();
}

int LayoutNames(std::string_view folder, std::vector<std::string>& names) {
  return FileNamesIn(folder, LayoutSuffix, names);
}
