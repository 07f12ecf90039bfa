// Number texts of the field engine: the whole-number reading that the
// number fields, their store and the date parts share, the real-number
// reading of real fields, and the texts both kinds are shown with.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Reads a whole number the way the engine's number fields accept it: leading
// spaces, an optional "+" or "-", then decimal digits or "$" and hexadecimal
// digits, and nothing after them. Fails (false, value untouched) on any other
// character, on an empty rest, or on a magnitude above 2147483647.
bool ReadWholeNumber(std::string_view text, int32_t& value);

// Reads a real number that the whole text forms: an optional sign, digits
// with an optional "." and more digits (digits on at least one side of the
// point), then an optional exponent ("E" or "e", optional sign, digits).
bool ReadRealNumber(std::string_view text, double& value);

// The value in fixed-point form with the given decimals, without leading
// blanks; decimals 255 writes 11 decimals and drops trailing "0"s and then
// a trailing ".".
std::string RealText(double value, uint8_t decimals);
