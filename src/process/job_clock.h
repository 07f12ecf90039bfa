// What a job prints of the world around it: the time it counts as now, and
// whether the locale's texts are UTF-8.
#pragma once

#include <ctime>

// SOURCE_DATE_EPOCH, when it is set to a whole number of seconds since
// 1970 (so that pages made again are the same bytes); else the clock. A
// value that is no such number is passed over.
std::time_t JobNow();

// Takes the locale's character set and language of times from the
// environment (LC_ALL, LC_CTYPE, LC_TIME, LANG), for a job whose headers
// print names and dates: a job without them never loads the locale.
void TakeLocale();
// True when the locale's character set, as taken, is UTF-8.
bool LocaleIsUtf8();
