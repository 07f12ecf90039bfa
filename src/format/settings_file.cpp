/*
 * Binds the name to the caller's text file, opens it, passes it to the record reader and closes
 * it; the checked read keeps its answer until after the close.
 */
#include "format/settings_file.h"

#include "format/settings_record.h"

void ReadSettingsFile(IoState& io, TextFile& input, std::string_view name, JobSettings& s) {
  BindFile(io, input, name);
  OpenRead(input);
  ReadSettingsRecord(input, s);
  CloseFile(input);
}

std::string ReadCheckedSettingsFile(IoState& io, TextFile& input, std::string_view name, JobSettings& s) {
  BindFile(io, input, name);
  OpenRead(input);
  std::string problem = ReadCheckedSettingsRecord(input, s);
  CloseFile(input);
  return problem;
}
