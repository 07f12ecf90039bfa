// What a table's case is called: in the test's name (ByName) and wherever
// gtest prints it (a failure, the parameter a test lists).
#include "support/case_name.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

// A case of a file without an unnamed namespace.
struct CaseOutsideAnyNamespace {
  const char* Name;
  int Value;
};

namespace {

struct LocalCase {
  std::string Name;
  double Value;
};

struct CaseWithItsOwnPrint {
  const char* Name;
};
void PrintTo(const CaseWithItsOwnPrint& c, std::ostream* os) { *os << "own " << c.Name; }

struct CaseWithoutAName {
  int Value;
};
void PrintTo(const CaseWithoutAName& c, std::ostream* os) { *os << "value " << c.Value; }

TEST(CasePrint, ACaseWithANamePrintsAsItsNameWhereverItIs) {
  EXPECT_EQ(testing::PrintToString(CaseOutsideAnyNamespace{"outside", 1}), "outside");
  EXPECT_EQ(testing::PrintToString(LocalCase{"in the file's own namespace", 2}), "in the file's own namespace");
  EXPECT_EQ(testing::PrintToString(std::tuple(LocalCase{"a", 1}, CaseOutsideAnyNamespace{"b", 2})), "(a, b)");
  EXPECT_EQ(testing::PrintToString(CaseWithItsOwnPrint{"x"}), "own x");
}

template <class Case>
std::string NameOf(const Case& c) {
  return ByName()(testing::TestParamInfo<Case>(c, 0));
}

TEST(CaseName, IsMadeOfTheCasesOwnWordsInLettersDigitsAndUnderscores) {
  EXPECT_EQ(NameOf(LocalCase{"a line, cut at 255!", 1}), "a_line__cut_at_255_");
  EXPECT_EQ(NameOf(std::string("caf\xC3\xA9")), "caf__");
  EXPECT_EQ(NameOf(std::tuple(LocalCase{"layout", 1}, CaseOutsideAnyNamespace{"UTF-8", 2})), "layout_UTF_8");
  EXPECT_EQ(NameOf(CaseWithoutAName{7}), "value_7");
}

}  // namespace
