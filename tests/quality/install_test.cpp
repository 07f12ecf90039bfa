// Installing: the program, its manual page and its bash completion land
// under the prefix, the installed program runs, and the page is well-formed
// for man.
#include <gtest/gtest.h>
#include <unistd.h>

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

}  // namespace
