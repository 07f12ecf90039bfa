// Installing: the program and its manual page land under the prefix, the
// installed program runs, and the page is well-formed for man.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/scratch_dir.h"
#include "support/tmux.h"

namespace {

// Runs a shell command; gives its exit code and what it wrote (both streams).
int Shell(const std::string& command, std::string& output) {
  output.clear();
  FILE* p = ::popen((command + " 2>&1").c_str(), "r");
  if (!p) return -1;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) output.append(buf, n);
  const int status = ::pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool Have(const std::string& tool) {
  std::string out;
  return Shell("command -v " + tool, out) == 0;
}

TEST(Install, PutsTheProgramAndItsManualPageUnderThePrefix) {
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
