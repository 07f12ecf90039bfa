// The floors of the source tree, as ARCHITECTURE.md draws them: each folder
// of src/ includes only its own floor and those below it (the job and the
// characters only some of them), no two units include each other round a
// circle, and only the floors of the process, the files and the console
// touch the operating system.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Lowest first; a folder may include its own floor and those before it.
const std::vector<std::string> Floors = {"text",   "process", "files",  "console", "dialogs", "fields", "settings",
                                         "format", "paper",   "output", "command", "form",    "app"};

// Floors that rest on only some of those below: what characters are needs
// nothing but itself, and the job and its pages on paper know no screen.
const std::map<std::string, std::set<std::string>> RestsOnlyOn = {
    {"text", {"text"}},
    {"settings", {"text", "process", "files", "settings"}},
    {"format", {"text", "process", "files", "settings", "format"}},
    {"paper", {"text", "process", "files", "settings", "format", "paper"}},
    {"output", {"text", "process", "files", "settings", "format", "paper", "output"}},
};

struct Include {
  std::string From;  // "console/terminal.cpp"
  std::string To;    // "process/program_stop.h", or "<unistd.h>"
};

std::vector<Include> IncludesOfSources() {
  const fs::path src = fs::path(LEAFTRIM_SOURCE_DIR) / "src";
  const std::regex line(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  std::vector<Include> all;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file()) continue;
    const std::string from = fs::relative(entry.path(), src).generic_string();
    std::ifstream in(entry.path());
    for (std::string text; std::getline(in, text);) {
      std::smatch m;
      if (std::regex_search(text, m, line)) all.push_back({from, m[1] == "<" ? "<" + m[2].str() + ">" : m[2].str()});
    }
  }
  return all;
}

std::string FolderOf(const std::string& path) { return path.substr(0, path.find('/')); }

int FloorOf(const std::string& folder) {
  for (size_t i = 0; i < Floors.size(); ++i)
    if (Floors[i] == folder) return static_cast<int>(i);
  return -1;
}

// A unit is a header and its source: "console/terminal". A private header,
// NAME_internal.h, belongs to the unit NAME, whose parts NAME_*.cpp share it.
const std::string Internal = "_internal";
std::string UnitOf(const std::string& path) {
  std::string unit = path.substr(0, path.rfind('.'));
  if (unit.ends_with(Internal)) unit.resize(unit.size() - Internal.size());
  return unit;
}

TEST(Layering, EveryFolderIsAFloor) {
  for (const Include& inc : IncludesOfSources()) EXPECT_GE(FloorOf(FolderOf(inc.From)), 0) << inc.From;
}

TEST(Layering, NoFloorIncludesAHigherOne) {
  for (const Include& inc : IncludesOfSources()) {
    if (inc.To[0] == '<') continue;
    EXPECT_LE(FloorOf(FolderOf(inc.To)), FloorOf(FolderOf(inc.From))) << inc.From << " includes " << inc.To;
  }
}

TEST(Layering, SomeFloorsRestOnlyOnSomeOfThoseBelow) {
  for (const Include& inc : IncludesOfSources()) {
    const auto only = RestsOnlyOn.find(FolderOf(inc.From));
    if (inc.To[0] == '<' || only == RestsOnlyOn.end()) continue;
    EXPECT_TRUE(only->second.contains(FolderOf(inc.To))) << inc.From << " includes " << inc.To;
  }
}

// The characters' floor uses the C++ standard library alone: its headers
// are bare names, where a system or C header ends in ".h" or has a folder.
TEST(Layering, TheCharactersUseOnlyTheStandardLibrary) {
  const std::regex standard(R"(<[a-z_]+>)");
  for (const Include& inc : IncludesOfSources()) {
    if (FolderOf(inc.From) != "text" || inc.To[0] != '<') continue;
    EXPECT_TRUE(std::regex_match(inc.To, standard)) << inc.From << " includes " << inc.To;
  }
}

TEST(Layering, APrivateHeaderIsIncludedOnlyByItsUnitsParts) {
  for (const Include& inc : IncludesOfSources()) {
    if (inc.To[0] == '<' || !inc.To.ends_with(Internal + ".h")) continue;
    const std::string unit = UnitOf(inc.To), from = inc.From.substr(0, inc.From.rfind('.'));
    EXPECT_TRUE(from == unit || from.starts_with(unit + "_")) << inc.From << " includes " << inc.To;
  }
}

TEST(Layering, NoUnitsIncludeEachOtherRoundACircle) {
  std::map<std::string, std::set<std::string>> uses;
  for (const Include& inc : IncludesOfSources())
    if (inc.To[0] != '<' && UnitOf(inc.To) != UnitOf(inc.From)) uses[UnitOf(inc.From)].insert(UnitOf(inc.To));

  std::map<std::string, int> state;  // 1: on the current path, 2: done
  std::vector<std::string> path;
  std::function<void(const std::string&)> visit = [&](const std::string& unit) {
    state[unit] = 1;
    path.push_back(unit);
    for (const std::string& next : uses[unit]) {
      if (state[next] == 1) {
        std::string circle;
        for (auto it = std::find(path.begin(), path.end(), next); it != path.end(); ++it) circle += *it + " -> ";
        ADD_FAILURE() << "include circle: " << circle << next;
      } else if (state[next] == 0) {
        visit(next);
      }
    }
    path.pop_back();
    state[unit] = 2;
  };
  for (const auto& [unit, _] : uses)
    if (state[unit] == 0) visit(unit);
}

// cairo, fontconfig and FreeType draw the pages on paper, in one unit.
TEST(Layering, OnlyThePaperDocumentDraws) {
  const std::regex drawing(R"(<(cairo|fontconfig/|ft2build|freetype))");
  for (const Include& inc : IncludesOfSources()) {
    if (!std::regex_search(inc.To, drawing)) continue;
    const std::string unit = UnitOf(inc.From);
    EXPECT_TRUE(unit == "paper/document" || unit.starts_with("paper/document_")) << inc.From << " includes " << inc.To;
  }
}

TEST(Layering, OnlyTheProcessTheFilesAndTheConsoleTouchTheSystem) {
  const std::regex curses(R"(<n?curses)"),
      system(R"(<(unistd|fcntl|termios|csignal|signal|poll|langinfo)\.h>|<sys/|<csignal>)");
  for (const Include& inc : IncludesOfSources()) {
    const std::string folder = FolderOf(inc.From);
    if (std::regex_search(inc.To, curses)) {
      EXPECT_EQ(folder, "console") << inc.From << " includes " << inc.To;
    }
    if (std::regex_search(inc.To, system)) {
      EXPECT_TRUE(folder == "process" || folder == "files" || folder == "console")
          << inc.From << " includes " << inc.To;
    }
  }
}

}  // namespace
