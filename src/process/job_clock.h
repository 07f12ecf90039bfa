// What a job prints of the world around it: the time it counts as now, and
// whether the locale's texts are UTF-8.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

// The last second SOURCE_DATE_EPOCH may name: 9999-12-31 23:59:59 UTC, the
// last a four-digit year dates (a PDF's date has four).
constexpr int64_t LastSourceDate = 253402300799;

// What SOURCE_DATE_EPOCH holds (text, its value; null or empty: nothing).
struct SourceDate {
  bool Set = false;     // it names a time: Seconds
  int64_t Seconds = 0;  // since 1970, UTC
  std::string Problem;  // why it names none although it is set; empty when it is good or unset
};
// A good value is a plain number of seconds, digits alone, from 0 to
// LastSourceDate: so that pages made again are the same bytes, a value
// that is no such number is refused rather than passed over.
SourceDate ReadSourceDate(const char* text);
// The environment's SOURCE_DATE_EPOCH, read so.
SourceDate SourceDateOfEnvironment();

// SOURCE_DATE_EPOCH when it names a time; else the clock.
std::time_t JobNow();

// Takes the locale's character set and language of times from the
// environment (LC_ALL, LC_CTYPE, LC_TIME, LANG), for a job whose headers
// print names and dates: a job without them never loads the locale.
void TakeLocale();
// True when the locale's character set, as taken, is UTF-8.
bool LocaleIsUtf8();
