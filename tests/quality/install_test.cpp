// Installing: the program, its manual page and its bash completion land
// under the prefix, the installed program runs, and the page is well-formed
// for man.
#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>
#include <set>
#include <string>

#include "support/scratch_dir.h"
#include "support/shell.h"
#include "support/tmux.h"

namespace {

TEST(Install, PutsTheProgramItsManualPageAndItsCompletionUnderThePrefix) {
  if (!Have("cmake")) GTEST_SKIP() << "cmake is not on the path";
  ScratchDir prefix;
  std::string out;
  ASSERT_EQ(
      Shell("cmake --install " + Tmux::Quote(LEAFTRIM_BUILD_DIR) + " --prefix " + Tmux::Quote(prefix.Path.string()),
            out),
      0)
      << out;

  const std::string program = prefix.File("bin/leaftrim"), page = prefix.File("share/man/man1/leaftrim.1");
  ASSERT_TRUE(std::filesystem::is_regular_file(program)) << out;
  EXPECT_EQ(::access(program.c_str(), X_OK), 0);
  ASSERT_TRUE(std::filesystem::is_regular_file(page)) << out;
  EXPECT_EQ(ReadBytes(page), ReadBytes(std::string(LEAFTRIM_SOURCE_DIR) + "/doc/leaftrim.1"));
  // Where bash-completion looks for a command's completion under a prefix
  // (XDG_DATA_DIRS, ~/.local/share): named as the command.
  const std::string completion = prefix.File("share/bash-completion/completions/leaftrim");
  ASSERT_TRUE(std::filesystem::is_regular_file(completion)) << out;
  EXPECT_EQ(ReadBytes(completion), ReadBytes(std::string(LEAFTRIM_SOURCE_DIR) + "/completion/leaftrim.bash"));

  // The installed program starts; without a terminal type it says so on one
  // line and fails.
  EXPECT_EQ(Shell("env -u TERM " + Tmux::Quote(program) + " </dev/null", out), 1);
  EXPECT_EQ(out.rfind("leaftrim: ", 0), 0u) << out;
  EXPECT_EQ(out.find('\n'), out.size() - 1) << out;
}

// groff reads the page without a warning (unknown macros, bad escapes,
// broken tables).
TEST(ManualPage, FormatsWithoutWarnings) {
  if (!Have("groff")) GTEST_SKIP() << "groff is not installed";
  const std::string page = std::string(LEAFTRIM_SOURCE_DIR) + "/doc/leaftrim.1";
  std::string out;
  EXPECT_EQ(Shell("groff -t -man -Tutf8 -ww -z " + Tmux::Quote(page), out), 0) << out;
  EXPECT_EQ(out, "");
}

// The runs of letters in text, as words: what lies between them (digits,
// punctuation, bytes of other characters) parts them.
std::set<std::string> LetterRuns(const std::string& text) {
  std::set<std::string> runs;
  std::string run;
  for (const char c : text + " ") {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
      run += c;
    } else if (!run.empty()) {
      runs.insert(run);
      run.clear();
    }
  }
  return runs;
}

// The page as the words it was written with: a font change joins what it
// stands between, a special character or a string parts it, and a macro's
// arguments stay apart as written.
std::string SourceText(std::string page) {
  page = std::regex_replace(page, std::regex(R"(\\f(\[[^\]]*\]|\(..|.))"), "");
  page = std::regex_replace(page, std::regex(R"(\\(\[[^\]]*\]|\(..|\*(\(..|\[[^\]]*\]|.)))"), " ");
  return std::regex_replace(page, std::regex(R"(\\&)"), "");
}

// Each word of the rendered page is one the page was written with: an
// alternating-font macro (.BR, .RI, ...) joins its arguments without spaces,
// and one given a sentence runs its words together.
TEST(ManualPage, RendersNoWordsRunTogether) {
  if (!Have("groff")) GTEST_SKIP() << "groff is not installed";
  const std::string page = std::string(LEAFTRIM_SOURCE_DIR) + "/doc/leaftrim.1";
  const std::set<std::string> written = LetterRuns(SourceText(ReadBytes(page)));
  std::string out;
  // Wide lines and no hyphenation, so that no word is split at a line's end.
  ASSERT_EQ(Shell("groff -t -man -Tutf8 -rHY=0 -rLL=250n -P-cbou " + Tmux::Quote(page), out), 0) << out;
  // The first and last lines are the page's header and footer.
  const size_t from = out.find('\n'), to = out.rfind('\n', out.size() - 2);
  ASSERT_LT(from, to);
  std::set<std::string> joined;
  for (const std::string& word : LetterRuns(out.substr(from, to - from)))
    if (!written.count(word)) joined.insert(word);
  EXPECT_EQ(joined, std::set<std::string>{});
}

}  // namespace
