/*
 * Settles the time a job counts as now: the environment's text is parsed strictly, and JobNow
 * falls back to the clock when that yields no time, malformed text included. LocaleIsUtf8 reads
 * the locale in force, so TakeLocale has to run first.
 */
#include "process/job_clock.h"

#include <langinfo.h>

#include <charconv>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "process/run_time_errors.h"

SourceDate ReadSourceDate(const char* text) {
  SourceDate date;
  if (text == nullptr || *text == 0) return date;
  const std::string_view given(text);
  int64_t seconds = -1;
  // from_chars alone would take a sign; the digits are all there is.
  const bool digits = given.find_first_not_of("0123456789") == std::string_view::npos;
  // Past int64_t's range, seconds stays -1, which would pass the limit below: ec is what refuses
  // it.
  const auto [end, ec] = std::from_chars(given.data(), given.data() + given.size(), seconds);
  if (digits && ec == std::errc() && end == given.data() + given.size() && seconds <= LastSourceDate) {
    date.Set = true;
    date.Seconds = seconds;
  } else {
    date.Problem = "'" + Printable(given) + "' is not a number of seconds from 0 to " + std::to_string(LastSourceDate);
  }
  return date;
}

SourceDate SourceDateOfEnvironment() { return ReadSourceDate(std::getenv("SOURCE_DATE_EPOCH")); }

std::time_t JobNow() {
  const SourceDate date = SourceDateOfEnvironment();
  return date.Set ? static_cast<std::time_t>(date.Seconds) : std::time(nullptr);
}

void TakeLocale() {
  // LC_NUMERIC is left alone, so the environment cannot change the decimal point.
  std::setlocale(LC_CTYPE, "");
  std::setlocale(LC_TIME, "");
}

bool LocaleIsUtf8() { return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0; }
