// The floors of the source tree, as src/floors.txt lists them and
// ARCHITECTURE.md draws them: each folder of src/ includes only its own
// floor and those it rests on, each floor's library links those alone, no
// two units include each other round a circle, and only the floors of the
// process, the files and the console touch the operating system.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/case_name.h"

namespace {

namespace fs = std::filesystem;

struct Floor {
  std::string Folder;
  std::vector<std::string> RestsOn;  // as listed: the floors right below it
};

// src/floors.txt, which CMake makes the libraries from.
std::vector<Floor> ListedFloors() {
  std::ifstream in(fs::path(LEAFTRIM_SOURCE_DIR) / "src" / "floors.txt");
  std::vector<Floor> floors;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    Floor floor;
    words >> floor.Folder;
    for (std::string below; words >> below;) floor.RestsOn.push_back(below);
    floors.push_back(floor);
  }
  return floors;
}

// Each floor and every floor under it, down to the characters.
std::map<std::string, std::set<std::string>> FloorsUnder() {
  std::map<std::string, std::set<std::string>> under;
  for (const Floor& floor : ListedFloors()) {
    std::set<std::string>& mine = under[floor.Folder];
    for (const std::string& below : floor.RestsOn) {
      mine.insert(below);
      mine.insert(under[below].begin(), under[below].end());
    }
  }
  return under;
}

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

// A unit is a header and its source: "console/terminal". A private header,
// NAME_internal.h, belongs to the unit NAME, whose parts NAME_*.cpp share it.
const std::string Internal = "_internal";
std::string UnitOf(const std::string& path) {
  std::string unit = path.substr(0, path.rfind('.'));
  if (unit.ends_with(Internal)) unit.resize(unit.size() - Internal.size());
  return unit;
}

// Lowest first: a floor rests only on floors listed before it, so the
// floors can stand on no circle.
TEST(Layering, AFloorRestsOnlyOnFloorsListedBeforeIt) {
  std::set<std::string> before;
  for (const Floor& floor : ListedFloors()) {
    for (const std::string& below : floor.RestsOn) EXPECT_TRUE(before.contains(below)) << floor.Folder << " " << below;
    EXPECT_TRUE(before.insert(floor.Folder).second) << floor.Folder << " is listed twice";
  }
  EXPECT_FALSE(before.empty());
}

TEST(Layering, EveryFolderIsAFloor) {
  std::set<std::string> folders, listed;
  for (const auto& entry : fs::directory_iterator(fs::path(LEAFTRIM_SOURCE_DIR) / "src"))
    if (entry.is_directory()) folders.insert(entry.path().filename().string());
  for (const Floor& floor : ListedFloors()) listed.insert(floor.Folder);
  EXPECT_EQ(folders, listed);
}

TEST(Layering, AFloorIncludesOnlyItselfAndWhatItRestsOn) {
  const auto under = FloorsUnder();
  for (const Include& inc : IncludesOfSources()) {
    if (inc.To[0] == '<') continue;
    const std::string from = FolderOf(inc.From), to = FolderOf(inc.To);
    EXPECT_TRUE(to == from || (under.contains(from) && under.at(from).contains(to)))
        << inc.From << " includes " << inc.To;
  }
}

// What the list keeps apart whatever else changes in it: the characters
// rest on nothing, the job and its pages know no screen (nor so the dialogs
// and fields above it), and each front end knows nothing of the other.
struct ApartCase {
  const char* Name;
  std::string Floor;
  std::vector<std::string> NotUnder;  // empty: nothing may be under it
};

const ApartCase ApartCases[] = {
    {"the characters rest on nothing", "text", {}},
    {"the settings know no screen", "settings", {"console"}},
    {"the job knows no screen", "format", {"console"}},
    {"the pages on paper know no screen", "paper", {"console"}},
    {"the output both front ends share knows no screen", "output", {"console"}},
    {"the command line rests not on the form", "command", {"form"}},
    {"the command line knows no screen", "command", {"console"}},
    {"the form rests not on the command line", "form", {"command"}},
};

class LayeringApart : public testing::TestWithParam<ApartCase> {};

TEST_P(LayeringApart, TheFloorDoesNotRestOnTheOther) {
  const ApartCase& c = GetParam();
  const auto under = FloorsUnder();
  ASSERT_TRUE(under.contains(c.Floor)) << c.Floor << " is no floor";
  if (c.NotUnder.empty()) {
    EXPECT_TRUE(under.at(c.Floor).empty()) << c.Floor;
  }
  for (const std::string& apart : c.NotUnder)
    EXPECT_FALSE(under.at(c.Floor).contains(apart)) << c.Floor << " " << apart;
}

INSTANTIATE_TEST_SUITE_P(Table, LayeringApart, testing::ValuesIn(ApartCases), ByName());

// What CMake linked each floor's library (and src/app's program) to, as it
// wrote them at the build's generation: one line a floor, "floor:a;b;c".
std::map<std::string, std::vector<std::string>> FloorLinks() {
  std::ifstream in(fs::path(LEAFTRIM_BUILD_DIR) / "floor_links.txt");
  std::map<std::string, std::vector<std::string>> links;
  for (std::string line; std::getline(in, line);) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::vector<std::string>& items = links[line.substr(0, colon)];
    std::istringstream list(line.substr(colon + 1));
    for (std::string item; std::getline(list, item, ';');)
      if (!item.empty()) items.push_back(item);
  }
  return links;
}

const std::string FloorLibrary = "leaftrim_";

TEST(Layering, EachLibraryLinksTheFloorsItRestsOnAlone) {
  const auto links = FloorLinks();
  for (const Floor& floor : ListedFloors()) {
    ASSERT_TRUE(links.contains(floor.Folder)) << floor.Folder << " has no library";
    std::set<std::string> linked, listed(floor.RestsOn.begin(), floor.RestsOn.end());
    for (const std::string& item : links.at(floor.Folder))
      if (item.starts_with(FloorLibrary)) linked.insert(item.substr(FloorLibrary.size()));
    EXPECT_EQ(linked, listed) << floor.Folder;
  }
}

// Of the system's libraries the console's alone links curses, the paper's
// writer (the document module, which the program loads for a document
// alone) cairo, fontconfig, FreeType, harfbuzz, libdeflate (or zlib) and libpaper;
// the other floors link none, but the process libdl where the C library
// has no dlopen of its own.
TEST(Layering, OnlyTheConsoleLinksCursesAndOnlyThePaperWriterLinksItsDrawing) {
  const std::map<std::string, std::regex> system = {{"console", std::regex("n?curses|formw?|tinfo")},
                                                    {"paper_writer", std::regex("PAPER|libpaper")}};
  const auto links = FloorLinks();
  ASSERT_TRUE(links.contains("paper_writer"));
  for (const auto& [floor, items] : links) {
    bool found = false;
    for (const std::string& item : items) {
      if (item.starts_with(FloorLibrary)) continue;
      if (floor == "process" && item == "dl") continue;
      const bool expected = system.contains(floor) && std::regex_search(item, system.at(floor));
      EXPECT_TRUE(expected) << floor << " links " << item;
      found = found || expected;
    }
    EXPECT_EQ(found, system.contains(floor)) << floor;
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

// cairo, fontconfig and FreeType draw the pages on paper, in one unit; the
// PDF writer's libraries (harfbuzz's subsetter, libdeflate or zlib) are the
// paper's too.
TEST(Layering, OnlyThePaperDocumentDraws) {
  const std::regex drawing(R"(<(cairo|fontconfig/|ft2build|freetype))"), writing(R"(<(hb[-.]|libdeflate|zlib))");
  for (const Include& inc : IncludesOfSources()) {
    const std::string unit = UnitOf(inc.From);
    if (std::regex_search(inc.To, drawing)) {
      EXPECT_TRUE(unit == "paper/document" || unit.starts_with("paper/document_"))
          << inc.From << " includes " << inc.To;
    }
    if (std::regex_search(inc.To, writing)) {
      EXPECT_EQ(FolderOf(inc.From), "paper") << inc.From << " includes " << inc.To;
    }
  }
}

TEST(Layering, OnlyTheProcessTheFilesAndTheConsoleTouchTheSystem) {
  const std::regex curses(R"(<n?curses)"),
      system(R"(<(unistd|fcntl|termios|csignal|signal|poll|langinfo|dlfcn)\.h>|<sys/|<csignal>)");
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
