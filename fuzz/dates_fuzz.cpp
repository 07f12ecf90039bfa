// Date texts in any format: no operation misbehaves, and a valid date with a
// four-digit year in the day number range reads back through its day number.
#include <string>

#include "fields/dates.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t format = static_cast<uint8_t>(data[0] % 8);  // 0 and 7 lie outside 1..6
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const bool valid = IsValidDate(text, format);
  const uint16_t day = DateToDayNumber(text, format);
  const std::string shown = DayNumberToText(day, format);
  DigitsOnly(shown);
  if (valid && (format == 2 || format == 6)) {
    const uint16_t d = DateDay(text, format), m = DateMonth(text, format), y = DateYear(text, format);
    // 1 January 1900 is day 0, which stands for no date.
    if (!(y == 1900 && m == 1 && d == 1)) {
      const std::string again = DayNumberToText(day, format);
      Require(DateDay(again, format) == d && DateMonth(again, format) == m && DateYear(again, format) == y,
              "a valid date reads back through its day number");
    }
  }
  return 0;
}
