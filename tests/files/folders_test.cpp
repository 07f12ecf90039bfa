// The files a wildcard pattern names: in byte order, no folder among them,
// the shell's rules for '/' and a leading '.', and a name that is only
// itself.
#include "files/folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/case_name.h"
#include "support/scratch_dir.h"

namespace {

// One row of the table: the pattern given to NamesMatching and the exact list it must return.
struct PatternCase {
  const char* Name;
  std::string Pattern;
  // Compared as a whole vector, so order and repeats count; an empty list means no names at all.
  std::vector<std::string> Expected;
};

// Every row runs against the same files. "B.c" comes before "a.c" because 'B' is 0x42 and 'a' is
// 0x61. Read as a class, "a[1].txt" would match only "a1.txt", which is not created, so that row
// expects the literal name.
const PatternCase PatternCases[] = {
    {"a star, in byte order", "*.c", {"B.c", "a.c", "b.c"}},
    {"a question mark", "?.c", {"B.c", "a.c", "b.c"}},
    {"a class", "[ab].c", {"a.c", "b.c"}},
    {"in a folder", "src/*.c", {"src/m.c", "src/z.c"}},
    {"a folder is no match", "*", {"B.c", "a.c", "a[1].txt", "b.c", "notes.TXT"}},
    {"a leading dot only by a dot", ".*.c", {".hidden.c"}},
    {"no match", "*.h", {}},
    {"no match in a folder that is not there", "nowhere/*.c", {}},
    {"a name without wildcards is itself", "notes.TXT", {"notes.TXT"}},
    {"a missing name without wildcards is itself", "missing.txt", {"missing.txt"}},
    {"a file at the pattern's own name", "a[1].txt", {"a[1].txt"}},
    {"an escaped wildcard", "a\\[1].txt", {"a[1].txt"}},
    {"case counts", "n*.txt", {}},
};

class Patterns : public testing::TestWithParam<PatternCase> {};

TEST_P(Patterns, NameTheFilesTheyMatch) {
  WorkIn here;
  // "src/z.c" is made before "src/m.c", so creation order differs from the expected order.
  for (const char* name : {"a.c", "b.c", "B.c", ".hidden.c", "notes.TXT", "a[1].txt", "src/z.c", "src/m.c"}) {
    // "a.c" has an empty parent path, which cannot be created, so "." takes its place.
    std::filesystem::create_directories(std::filesystem::path(name).parent_path().empty()
                                            ? std::filesystem::path(".")
                                            : std::filesystem::path(name).parent_path());
    WriteBytes(name, "x\r\n");
  }
  // Its name fits "*" and "*.c", so only its being a folder keeps it out of those results.
  std::filesystem::create_directory("folder.c");
  EXPECT_EQ(NamesMatching(GetParam().Pattern), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Table, Patterns, testing::ValuesIn(PatternCases), ByName());

}  // namespace
