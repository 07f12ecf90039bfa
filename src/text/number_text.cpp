/*
 * Reads a whole number in one pass from left to right: sign, base, then digits, with the largest
 * magnitude fixed before the first digit. Text typed into a field is first filtered by its
 * characters and then takes the same path. The result is stored only after the last character has
 * been accepted, which is what leaves value untouched on a refusal.
 */
#include "text/number_text.h"

namespace {

// The digit's value in base 10 or 16, or -1.
int DigitValue(char c, int base) {
  int d = -1;
  if (c >= '0' && c <= '9') d = c - '0';
  if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
  if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
  return d;
}

}  // namespace

bool ReadNumberText(std::string_view text, const NumberRules& rules, int32_t& value) {
  size_t i = 0;
  if (rules.SkipLeadingSpaces)
    while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const bool hex = i < text.size() && text[i] == '$';
  if (hex) ++i;
  // A text that is empty, or ends after its sign or "$", has no digit and is refused here.
  if (i == text.size()) return false;

  const bool pattern = hex && rules.HexBitPattern;
  const uint64_t largest = pattern ? 0xFFFFFFFFull : negative && rules.MostNegative ? 2147483648ull : 2147483647ull;
  const int base = hex ? 16 : 10;
  uint64_t v = 0;
  for (; i < text.size(); ++i) {
    const int d = DigitValue(text[i], base);
    if (d < 0) return false;
    v = v * base + static_cast<uint64_t>(d);
    // Tested after each digit, so v never exceeds 0xFFFFFFFF when the next is added, and v * 16 +
    // 15 stays well inside 64 bits however long the text is.
    if (v > largest) return false;
  }
  if (pattern) {
    const uint32_t bits = static_cast<uint32_t>(v);
    // Unsigned negation wraps: "-$1" gives 0xFFFFFFFF, which is -1, and "-$FFFFFFFF" gives 1.
    value = static_cast<int32_t>(negative ? 0u - bits : bits);
  } else {
    value = static_cast<int32_t>(negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v));
  }
  return true;
}

bool ReadTypedNumber(std::string_view text, int32_t& value) {
  // The filter keeps out "+", "$" and spaces, which ReadNumberText would take. ".", "E" and "e"
  // pass it and are refused there, being no decimal digits.
  return text.find_first_not_of(NumberFieldKeys) == std::string_view::npos && ReadNumberText(text, FieldNumbers, value);
}

std::string OutOfRangeWords(std::string_view min, std::string_view max) {
  return "Error value must be in the range " + std::string(min) + " to " + std::string(max);
}
