// Whole numbers written as text: an optional "+" or "-", then decimal
// digits, or "$" and hexadecimal digits, and nothing after them. Text files
// and the number fields read this one grammar; they differ only in the rules
// below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct NumberRules {
  // Spaces in front of the sign are passed over.
  bool SkipLeadingSpaces = false;
  // "$" and hex digits up to $FFFFFFFF give a 32-bit pattern ($FFFFFFFF is
  // -1, a "-" in front negates the pattern); otherwise hex is a magnitude
  // like decimal.
  bool HexBitPattern = false;
  // A magnitude of 2147483648 reads behind a "-"; otherwise magnitudes stop
  // at 2147483647 whatever the sign.
  bool MostNegative = false;
};

// How ReadNumber takes a run of characters from a text file.
constexpr NumberRules FileNumbers{.SkipLeadingSpaces = false, .HexBitPattern = true, .MostNegative = true};
// How the number fields read their texts.
constexpr NumberRules FieldNumbers{.SkipLeadingSpaces = true, .HexBitPattern = false, .MostNegative = false};

// False, with value untouched, when the text is no such number or its
// magnitude is beyond what the rules admit.
bool ReadNumberText(std::string_view text, const NumberRules& rules, int32_t& value);

// The characters a number field's keyboard lets in; any other is refused
// with a beep.
constexpr std::string_view NumberFieldKeys = "-.0123456789Ee";

// A number as a number field takes it from its keyboard and reads it: each
// character one of NumberFieldKeys, read with FieldNumbers (so a "-" and
// decimal digits). The one reading of a number that the form, an option and
// the checked settings file share. False, with value untouched, otherwise.
bool ReadTypedNumber(std::string_view text, int32_t& value);

// What is said of a number that does not read, and of one outside its
// range: the number fields' corrections begin with these, the settings'
// options give them alone.
constexpr std::string_view InvalidNumberWords = "Invalid number";
std::string OutOfRangeWords(std::string_view min, std::string_view max);
