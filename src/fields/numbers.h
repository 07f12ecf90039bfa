// Real-number texts of the field engine: how a real field's text is read
// and how its value is shown. (Whole numbers read as text/number_text.h
// says, with FieldNumbers.)
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Reads a real number that the whole text forms: an optional sign, digits
// with an optional "." and more digits (digits on at least one side of the
// point), then an optional exponent ("E" or "e", optional sign, digits).
// False, with value untouched, for any other text or one out of range.
bool ReadRealNumber(std::string_view text, double& value);

// Decimals that stand for "as many as the value needs".
constexpr uint8_t AnyDecimals = 255;

// The value in fixed-point form with the given decimals, without leading
// blanks; AnyDecimals writes 11 decimals and drops trailing "0"s and then
// a trailing ".".
std::string RealText(double value, uint8_t decimals);
