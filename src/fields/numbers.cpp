/*
 * Converts between real numbers and their texts. Reading checks the whole text by hand first and
 * only then lets from_chars compute the value from a normalised copy; showing formats with a fixed
 * number of decimals and trims the result when the decimals are left open.
 */
#include "fields/numbers.h"

#include <charconv>
#include <cstdio>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool ReadRealNumber(std::string_view text, double& value) {
  size_t i = 0;
  // Moves the shared index i past a run of digits and returns the run's length, so 0 means that no
  // digit stood there.
  const auto digits = [&] {
    const size_t from = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    return i - from;
  };
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t mantissa = digits();
  if (i < text.size() && text[i] == '.') {
    ++i;
    // Digits on both sides are added up, so "5." and ".5" each count one and pass, while a lone
    // "." counts none and is refused.
    mantissa += digits();
  }
  if (mantissa == 0) return false;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (digits() == 0) return false;
  }
  // Anything left over, even a trailing blank, makes the text no number.
  if (i != text.size()) return false;
  // from_chars takes neither a "+" nor a bare trailing "."; strtod would
  // follow the locale. Rebuild the checked text in the form from_chars reads.
  std::string plain(text[0] == '+' ? text.substr(1) : text);
  const size_t point = plain.find('.');
  // A "0" goes in after a point that no digit follows: "5." becomes "5.0" and "5.E3" becomes
  // "5.0E3".
  if (point != std::string::npos && (point + 1 == plain.size() || !IsDigit(plain[point + 1])))
    plain.insert(point + 1, 1, '0');
  double parsed = 0;
  const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), parsed);
  if (ec == std::errc::result_out_of_range) return false;
  if (ec != std::errc() || end != plain.data() + plain.size()) return false;
  value = parsed;
  return true;
}

std::string RealText(double value, uint8_t decimals) {
  const int shown = decimals == AnyDecimals ? 11 : decimals;
  // Room for the largest double (309 digits and a sign) with 254 decimals.
  char buf[600];
  std::snprintf(buf, sizeof buf, "%.*f", shown, value);
  std::string text(buf);
  // With 11 decimals 2.5 is first "2.50000000000" and ends as "2.5", and 3 ends as "3". The loop
  // stops at the point at the latest, so zeros of the whole part remain.
  if (decimals == AnyDecimals && text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  return text;
}
