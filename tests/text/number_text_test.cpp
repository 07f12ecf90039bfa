// Whole-number texts under the two sets of rules: where they agree, and each
// place where a text file's numbers and a number field's texts differ.
#include "text/number_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace {

struct Case {
  const char* Text;
  std::optional<int32_t> File, Field;  // nullopt: refused
};

void ExpectReading(const char* text, const NumberRules& rules, std::optional<int32_t> expected) {
  int32_t value = 12345;
  const bool ok = ReadNumberText(text, rules, value);
  EXPECT_EQ(ok, expected.has_value());
  EXPECT_EQ(value, expected.value_or(12345)) << "a refused text leaves the value untouched";
}

TEST(NumberText, FileAndFieldRules) {
  const Case cases[] = {
      // The same under both rules.
      {"0", 0, 0},
      {"007", 7, 7},
      {"+12", 12, 12},
      {"-12", -12, -12},
      {"$ff", 255, 255},
      {"-$1A", -26, -26},
      {"2147483647", 2147483647, 2147483647},
      {"$7FFFFFFF", 2147483647, 2147483647},
      {"-2147483647", -2147483647, -2147483647},
      {"2147483648", std::nullopt, std::nullopt},
      {"-2147483649", std::nullopt, std::nullopt},
      {"$100000000", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
      {"-", std::nullopt, std::nullopt},
      {"$", std::nullopt, std::nullopt},
      {"+$", std::nullopt, std::nullopt},
      {"--1", std::nullopt, std::nullopt},
      {"1-2", std::nullopt, std::nullopt},
      {"12 ", std::nullopt, std::nullopt},
      {"$G", std::nullopt, std::nullopt},
      {"1A", std::nullopt, std::nullopt},
      {" ", std::nullopt, std::nullopt},
      // Leading spaces: passed over in a field only.
      {"  12", std::nullopt, 12},
      {" -$10", std::nullopt, -16},
      // Hex beyond 2147483647: a 32-bit pattern in a file, too large in a field.
      {"$80000000", INT32_MIN, std::nullopt},
      {"$FFFFFFFF", -1, std::nullopt},
      {"-$FFFFFFFF", 1, std::nullopt},
      {"-$80000000", INT32_MIN, std::nullopt},
      // The most negative number: read in a file, too large in a field.
      {"-2147483648", INT32_MIN, std::nullopt},
      {"-002147483648", INT32_MIN, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.Text + "\"");
    {
      SCOPED_TRACE("file");
      ExpectReading(c.Text, FileNumbers, c.File);
    }
    {
      SCOPED_TRACE("field");
      ExpectReading(c.Text, FieldNumbers, c.Field);
    }
  }
}

// Each rule on its own, the others left off: the rule alone makes the change.
TEST(NumberText, EachRuleAlone) {
  const struct {
    const char* Name;
    NumberRules Rules;
    const char* Text;
    std::optional<int32_t> With;
  } cases[] = {
      {"leading spaces", {.SkipLeadingSpaces = true}, " 5", 5},
      {"hex pattern", {.HexBitPattern = true}, "$FFFFFFFE", -2},
      {"most negative", {.MostNegative = true}, "-2147483648", INT32_MIN},
      {"most negative in hex", {.MostNegative = true}, "-$80000000", INT32_MIN},
      {"most negative is no positive", {.MostNegative = true}, "2147483648", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    ExpectReading(c.Text, c.Rules, c.With);
    if (c.With) ExpectReading(c.Text, NumberRules{}, std::nullopt);
  }
}

// A number as a number field takes it from its keyboard: a "-" and digits,
// and nothing its keyboard keeps out, though the field rules would read it.
TEST(NumberText, TypedNumbers) {
  const struct {
    const char* Text;
    std::optional<int32_t> Read;
  } cases[] = {
      {"5", 5},
      {"-60", -60},
      {"007", 7},
      {"+5", std::nullopt},
      {" 5", std::nullopt},
      {"5 ", std::nullopt},
      {"$10", std::nullopt},
      {"1e1", std::nullopt},
      {"5.", std::nullopt},
      {"-", std::nullopt},
      {"", std::nullopt},
      {"49 garbage", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.Text + "\"");
    int32_t value = 12345;
    EXPECT_EQ(ReadTypedNumber(c.Text, value), c.Read.has_value());
    EXPECT_EQ(value, c.Read.value_or(12345));
  }
}

}  // namespace
