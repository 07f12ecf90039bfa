// A fresh machine's set-up: the packages `make deps` installs are those the
// README names, a CJK font among them, the one the Debian package
// recommends; and `make run` builds only the program it runs.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "support/scratch_dir.h"
#include "support/shell.h"
#include "support/tmux.h"

namespace {

const std::string Source = LEAFTRIM_SOURCE_DIR;

// The packages of .ci/deps.sh's list, its comments left out.
std::set<std::string> DepsPackages() {
  const std::string script = ReadBytes(Source + "/.ci/deps.sh");
  const size_t from = script.find("packages=(");
  const size_t to = script.find("\n)", from);
  std::set<std::string> names;
  std::istringstream lines(script.substr(from + 10, to - from - 10));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line.substr(0, line.find('#')));
    for (std::string word; words >> word;) names.insert(word);
  }
  return names;
}

// The words in backticks of the README's sentence "Packages: `...`, and
// `...` for the tests."
std::set<std::string> ReadmePackages() {
  const std::string readme = ReadBytes(Source + "/README.md");
  const size_t from = readme.find("\nPackages: ");
  const std::string paragraph = readme.substr(from, readme.find(" for the tests", from) - from);
  std::set<std::string> names;
  const std::regex quoted("`([^`]*)`");
  for (auto it = std::sregex_iterator(paragraph.begin(), paragraph.end(), quoted); it != std::sregex_iterator(); ++it) {
    std::istringstream words((*it)[1].str());
    for (std::string word; words >> word;) names.insert(word);
  }
  return names;
}

// The Debian packages of CJK fonts that the document tests draw with.
const std::set<std::string> CjkFonts = {"fonts-noto-cjk", "fonts-droid-fallback", "fonts-wqy-zenhei",
                                        "fonts-wqy-microhei"};

TEST(SetUp, TheReadmeNamesThePackagesMakeDepsInstalls) {
  const std::set<std::string> deps = DepsPackages(), readme = ReadmePackages();
  ASSERT_GT(deps.size(), 10u) << "the list in .ci/deps.sh";
  for (const std::string& name : deps) EXPECT_TRUE(readme.contains(name)) << name << " is not in the README";
  for (const std::string& name : readme)
    EXPECT_TRUE(deps.contains(name)) << name << " is in the README, not in .ci/deps.sh";
}

// A document's CJK text has a glyph on a machine set up as the README says.
TEST(SetUp, MakeDepsInstallsACjkFontThePackageRecommends) {
  const std::set<std::string> deps = DepsPackages();
  const bool font =
      std::any_of(CjkFonts.begin(), CjkFonts.end(), [&](const std::string& f) { return deps.contains(f); });
  EXPECT_TRUE(font) << "no CJK font in .ci/deps.sh";
  const std::string package = ReadBytes(Source + "/packaging/package.cmake");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(package, m, std::regex("CPACK_DEBIAN_PACKAGE_RECOMMENDS \"([^\" |]+)")))
      << "the package recommends no font";
  EXPECT_TRUE(CjkFonts.contains(m[1].str()) && deps.contains(m[1].str())) << m[1];
}

// What `make run` would do, as make prints it: every build is of the program
// alone, which is all it runs; `make test-fast` builds the rest.
TEST(SetUp, MakeRunBuildsOnlyTheProgram) {
  if (!Have("make")) GTEST_SKIP() << "make is not on the path";
  ScratchDir build;
  std::string run, test;
  const std::string make = "make -n -C " + Tmux::Quote(Source) + " BUILD=" + Tmux::Quote(build.Path.string()) + " ";
  ASSERT_EQ(Shell(make + "run", run), 0) << run;
  ASSERT_EQ(Shell(make + "test-fast", test), 0) << test;
  const std::regex builds("cmake --build [^\n]*");
  int seen = 0;
  for (auto it = std::sregex_iterator(run.begin(), run.end(), builds); it != std::sregex_iterator(); ++it, ++seen)
    EXPECT_NE(it->str().find("--target leaftrim"), std::string::npos) << it->str();
  EXPECT_GT(seen, 0) << run;
  EXPECT_NE(run.find(build.Path.string() + "/leaftrim"), std::string::npos) << run;
  EXPECT_TRUE(std::regex_search(test, builds)) << test;
  EXPECT_EQ(test.find("--target"), std::string::npos) << test;
}

}  // namespace
