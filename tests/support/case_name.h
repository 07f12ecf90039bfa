// Readable names for the cases of parameterised tests, made from the cases'
// own descriptions: a test name may hold only letters, digits and '_'.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

inline std::string CaseName(std::string_view text) {
  std::string name;
  for (const char c : text) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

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
