/*
 * Takes the time and locale from the environment; until TakeLocale has run, LocaleIsUtf8 answers
 * for the C locale.
 */
#include "process/job_clock.h"

#include <langinfo.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>

std::time_t JobNow() {
  const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
  // strtoll alone would accept a sign, leading blanks or trailing text; errno then catches a
  // number too large.
  if (epoch && *epoch && std::strspn(epoch, "0123456789") == std::strlen(epoch)) {
    errno = 0;
    const long long seconds = std::strtoll(epoch, nullptr, 10);
    if (errno == 0) return static_cast<std::time_t>(seconds);
  }
  return std::time(nullptr);
}

void TakeLocale() {
  std::setlocale(LC_CTYPE, "");
  std::setlocale(LC_TIME, "");
}

bool LocaleIsUtf8() { return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0; }
