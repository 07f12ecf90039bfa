// Readable names for the cases of parameterised tests, made from the cases'
// own descriptions: a test name may hold only letters, digits and '_'.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

inline std::string CaseName(std::string_view text) {
  std::string name;
  for (const char c : text) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

// A case with a Name prints as it, in a failure's message and in the
// parameter a test lists, where gtest would show the struct's bytes; a case
// with a PrintTo of its own prints as that. gtest finds a PrintTo only by
// argument-dependent lookup, so it is declared where the cases are: the
// global namespace and each test file's unnamed one.
namespace case_print {
template <class Case>
requires requires(const Case& c, std::ostream& os) { os << c.Name; }
void PrintTo(const Case& c, std::ostream* os) { *os << c.Name; }
}  // namespace case_print
using case_print::PrintTo;
namespace {
using case_print::PrintTo;
}  // namespace

// What a case says it is: its Name field, the text it is, the names of the
// cases of a combination (testing::Combine) joined by '_', or else the case
// as its PrintTo renders it.
template <class Case>
std::string CaseNameOf(const Case& c) {
  if constexpr (requires { c.Name; }) {
    return CaseName(c.Name);
  } else if constexpr (std::is_convertible_v<const Case&, std::string_view>) {
    return CaseName(c);
  } else if constexpr (requires { std::tuple_size<Case>::value; }) {
    return std::apply(
        [](const auto&... parts) {
          std::string name;
          ((name += (name.empty() ? "" : "_") + CaseNameOf(parts)), ...);
          return name;
        },
        c);
  } else {
    return CaseName(testing::PrintToString(c));
  }
}

// The name generator of every table of cases:
//   INSTANTIATE_TEST_SUITE_P(Table, Suite, testing::ValuesIn(Cases), ByName());
struct ByName {
  template <class Case>
  std::string operator()(const testing::TestParamInfo<Case>& info) const {
    return CaseNameOf(info.param);
  }
};
