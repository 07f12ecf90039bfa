/*
 * Reads dates out of a field's text by counting its digits, so separators are skipped, and
 * converts between such texts and day numbers. One table of layouts steers both reading and
 * writing. DateToDayNumber checks nothing itself, so a text should pass IsValidDate first.
 */
#include "fields/dates.h"

#include <cstdio>

#include "text/number_text.h"

namespace {

struct DateLayout {
  std::string_view Name;
  std::string_view Blank;
  int DayDigit;  // first of its two digits; 0: no day, the 1st is meant
  int MonthDigit;
  int YearDigit;
  int YearDigits;  // 2 or 4
};

// Indexed by format - 1, so the order must follow the format codes. Positions count digits, not
// columns: in 31/12/1999 the year starts at digit 5.
constexpr DateLayout Layouts[DateFormats] = {
    {"MM/DD/YY", "  /  /  ", 3, 1, 5, 2}, {"MM/DD/YYYY", "  /  /    ", 3, 1, 5, 4},
    {"MM/YY", "  /  ", 0, 1, 3, 2},       {"MM/YYYY", "  /    ", 0, 1, 3, 4},
    {"DD/MM/YY", "  /  /  ", 1, 3, 5, 2}, {"DD/MM/YYYY", "  /  /    ", 1, 3, 5, 4},
};

const DateLayout& Layout(uint8_t format) { return Layouts[IsDateFormat(format) ? format - 1 : 2]; }

// The digits at positions first.. first+count-1, read as a number kept to 16
// bits; 0 when they do not read as one.
int16_t DigitsValue(std::string_view text, int first, int count) {
  // A text short of digits repeats its last character: "5" is joined to "55" for a two-digit
  // month.
  std::string joined;
  for (int n = first; n < first + count; ++n) joined += DateDigit(text, n);
  int32_t value = 0;
  if (!ReadNumberText(joined, FieldNumbers, value)) return 0;
  return static_cast<int16_t>(value);
}

// Two digits are the minimum width, so a four-digit year also passes through whole.
std::string TwoDigits(unsigned v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02u", v);
  return buf;
}

}  // namespace

std::string_view DateFormatName(uint8_t format) { return Layout(format).Name; }

char DateDigit(std::string_view text, int n) {
  if (text.empty()) return '\0';
  int seen = 0;
  for (char c : text)
    if (c >= '0' && c <= '9' && ++seen == n) return c;
  return text.back();
}

uint16_t DateDay(std::string_view text, uint8_t format) {
  const DateLayout& l = Layout(format);
  return l.DayDigit == 0 ? 1 : static_cast<uint16_t>(DigitsValue(text, l.DayDigit, 2));
}

uint16_t DateMonth(std::string_view text, uint8_t format) {
  return static_cast<uint16_t>(DigitsValue(text, Layout(format).MonthDigit, 2));
}

uint16_t DateYear(std::string_view text, uint8_t format) {
  const DateLayout& l = Layout(format);
  const int v = DigitsValue(text, l.YearDigit, l.YearDigits);
  if (v < 78) return static_cast<uint16_t>(2000 + v);
  if (v < 1000) return static_cast<uint16_t>(1900 + v);
  return static_cast<uint16_t>(v);
}

uint16_t DateToDayNumber(std::string_view text, uint8_t format) {
  const int32_t d = DateDay(text, format), m = DateMonth(text, format), y = DateYear(text, format);
  if (y == 1900 && m <= 2) return static_cast<uint16_t>(m == 1 ? d - 1 : d + 30);
  int32_t mm, yy;
  if (m > 2) {
    mm = m - 3;
    yy = y - 1900;
  } else {
    mm = m + 9;
    yy = y - 1901;
  }
  // Years start in March here, which puts the leap day last; 1461 is the days in four years and
  // (mm * 153 + 2) / 5 the days before month mm. For 1 January 2000, mm is 10 and yy 99: 36159 +
  // 306 + 1 + 58 = 36524.
  return static_cast<uint16_t>(yy * 1461 / 4 + (mm * 153 + 2) / 5 + d + 58);
}

std::string DayNumberToText(uint16_t n, uint8_t format) {
  if (n == 0) return std::string(Layout(format).Blank);
  if (n <= 58) return n <= 30 ? DateText(n + 1, 1, 1900, format) : DateText(n - 30, 2, 1900, format);
  // Works in quarter days from 1 March 1900, which is day 59. Day 36524 gives t = 145863, yy = 99,
  // q = 1532, mm = 10 and day 1; mm 10 and 11 are January and February of the next calendar year.
  const int32_t t = 4 * static_cast<int32_t>(n) - 233;
  const int32_t yy = t / 1461;
  const int32_t q = (t % 1461) / 4 * 5 + 2;
  const int32_t mm = q / 153;
  const int32_t day = q % 153 / 5 + 1;
  int32_t year = 1900 + yy;
  int32_t month = mm + 3;
  if (mm >= 10) {
    month = mm - 9;
    ++year;
  }
  return DateText(static_cast<uint16_t>(day), static_cast<uint16_t>(month), static_cast<uint16_t>(year), format);
}

std::string DateText(uint16_t day, uint16_t month, uint16_t year, uint8_t format) {
  const DateLayout& l = Layout(format);
  unsigned y = year;
  if (l.YearDigits == 2) {
    if (y >= 100) y %= 100;
  } else if (y < 1900) {
    y += y < 78 ? 2000 : 1900;
  }
  const std::string dd = TwoDigits(day), mm = TwoDigits(month), yy = TwoDigits(y);
  if (l.DayDigit == 0) return mm + "/" + yy;
  if (l.DayDigit == 1) return dd + "/" + mm + "/" + yy;
  return mm + "/" + dd + "/" + yy;
}

bool IsValidDate(std::string_view text, uint8_t format) {
  const int d = DateDay(text, format), m = DateMonth(text, format), y = DateYear(text, format);
  if (d < 1 || d > 31 || m < 1 || m > 12) return false;
  if (!(y <= 99 || (y >= 1900 && y <= 2078))) return false;
  if (m == 4 || m == 6 || m == 9 || m == 11) return d <= 30;
  // Up to 2078 the only century years are 1900, excluded here, and 2000, a leap year, so dividing
  // by 4 is enough.
  if (m == 2) return d <= (y % 4 == 0 && y != 1900 && y != 0 ? 29 : 28);
  return true;
}

// A blank date such as "  /  /  " gives an empty string.
std::string DigitsOnly(std::string_view text) {
  std::string digits;
  for (char c : text)
    if (c >= '0' && c <= '9') digits += c;
  return digits;
}
