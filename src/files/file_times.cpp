/*
 * Asks the open descriptor rather than a path, and leaves t untouched on failure.
 */
#include "files/file_times.h"

#include <sys/stat.h>

bool ModifiedTime(const TextFile& f, std::time_t& t) {
  struct stat st;
  if (f.Mode != FileMode::Reading || ::fstat(f.Fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  t = st.st_mtime;
  return true;
}
