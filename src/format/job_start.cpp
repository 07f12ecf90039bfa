#include "format/job_start.h"

#include <algorithm>
#include <string>

#include "format/job_settings.h"

bool FileExists(std::string_view name) { return !name.empty() && TryOpen(name) == 0; }

uint32_t CountInputLines(IoState& io, std::string_view name) {
  TextFile f;
  BindFile(io, f, name);
  {
    IoChecksOff quiet(io);
    OpenRead(f);
    if (LastIoError(io) != 0) return 0;
    const std::string first = ReadText(f, MaxSettingText);
    SkipLine(f);
    CloseFile(f);
    // Tabs, form feeds and graphics in the first line mark a file that is no
    // plain text.
    if (std::any_of(first.begin(), first.end(), [](char c) {
          const auto u = static_cast<unsigned char>(c);
          return u < 32 || u > 126;
        }))
      return 0;
  }

  OpenRead(f);
  uint32_t count = 0;
  while (!AtEnd(f)) {
    SkipLine(f);
    // Saturates rather than wrapping round to 0, which would read as "no lines".
    if (count != UINT32_MAX) ++count;
  }
  CloseFile(f);
  return count;
}
