// Readable names for the cases of parameterised tests, made from the cases'
// own descriptions: a test name may hold only letters, digits and '_'.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

inline std::string CaseName(std::string_view text) {
  std::string name;
  for (const char c : text) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

// The name generator for cases that describe themselves in a Name field:
//   INSTANTIATE_TEST_SUITE_P(Table, Suite, testing::ValuesIn(Cases), ByName());
struct ByName {
  template <class Case>
  std::string operator()(const testing::TestParamInfo<Case>& info) const {
    return CaseName(info.param.Name);
  }
};

// The name generator for cases that PrintTo renders readably.
struct ByPrinted {
  template <class Case>
  std::string operator()(const testing::TestParamInfo<Case>& info) const {
    return CaseName(testing::PrintToString(info.param));
  }
};
