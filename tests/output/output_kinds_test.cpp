// The table of output kinds: which kind a job's format and output name
// pick, and the words the command line and the form take from it.
#include "output/output_kinds.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "support/case_name.h"

namespace {

struct PickCase {
  const char* Name;
  PageKind Given;  // --format's, or ByName
  const char* Output;
  PageKind Picked;
};

const PickCase PickCases[] = {
    {"a .pdf name", PageKind::ByName, "out.pdf", PageKind::Pdf},
    {"an ending in capitals", PageKind::ByName, "OUT.PDF", PageKind::Pdf},
    {"a .ps name", PageKind::ByName, "pages/out.Ps", PageKind::PostScript},
    {"any other ending is text", PageKind::ByName, "out.pdf.txt", PageKind::Text},
    {"an ending without its dot is text", PageKind::ByName, "outpdf", PageKind::Text},
    {"the ending alone is no name of a kind", PageKind::ByName, ".pdf", PageKind::Text},
    {"standard output is text", PageKind::ByName, "", PageKind::Text},
    {"--format over the name", PageKind::Text, "out.pdf", PageKind::Text},
    {"--format without an ending", PageKind::PostScript, "out.txt", PageKind::PostScript},
};

class KindOfOutputTable : public testing::TestWithParam<PickCase> {};

TEST_P(KindOfOutputTable, IsTheFormatsOrTheNames) {
  PageFormat format;
  format.Kind = GetParam().Given;
  EXPECT_EQ(KindOfOutput(format, GetParam().Output).Kind, GetParam().Picked);
}

INSTANTIATE_TEST_SUITE_P(Table, KindOfOutputTable, testing::ValuesIn(PickCases), ByName());

// Each kind is found by its own value, and no word or
// ending picks two kinds.
TEST(OutputKinds, AreFoundByTheirValueAndTheirWord) {
  std::set<std::string_view> words, endings;
  for (const OutputKind& kind : OutputKinds) {
    EXPECT_EQ(&OutputKindOf(kind.Kind), &kind) << kind.Word;
    EXPECT_TRUE(words.insert(kind.Word).second) << kind.Word;
    for (const std::string_view ending : kind.Endings)
      if (!ending.empty()) {
        EXPECT_TRUE(endings.insert(ending).second) << ending;
      }
  }
}

// What cannot be appended to is named for the usage error of --append.
TEST(OutputKinds, NameTheKindsThatCannotBeAppendedTo) { EXPECT_EQ(WholeKindNames(), "PDF or PostScript"); }

}  // namespace
