#include "settings/settings_file.h"

#include "files/textfile_errors.h"
#include "files/textfile_reader.h"
#include "process/run_time_errors.h"
#include "settings/settings_record.h"
#include "settings/settings_table.h"
#include "text/number_text.h"

void ReadSettingsFile(IoState& io, TextFile& input, std::string_view name, JobSettings& s) {
  BindFile(io, input, name);
  OpenRead(input);
  ReadSettingsRecord(input, s);
  CloseFile(input);
}

std::string ReadCheckedSettingsFile(IoState& io, TextFile& input, std::string_view name, JobSettings& s) {
  BindFile(io, input, name);
  IoChecksOff quiet(io);
  OpenRead(input);
  std::string problem;
  if (io.Pending != 0) {
    const IoFault fault = TakeIoFault(io);
    problem = RunTimeErrorReason(fault.Code, fault.SysError);
  } else {
    problem = ReadCheckedSettingsRecord(input, s);
  }
  if (input.Mode != FileMode::Closed) CloseFile(input);
  TakeIoFault(io);
  return problem;
}

bool ReadsAsText(IoState& io, std::string_view name) {
  TextFile f;
  BindFile(io, f, name);
  IoChecksOff quiet(io);
  OpenRead(f);
  int numbers = 0, others = 0;
  for (const SettingEntry& e : SettingsTable()) {
    if (io.Pending != 0 || AtEnd(f)) break;
    const std::string line = ReadText(f, MaxSettingText);
    SkipLine(f);
    int32_t value = 0;
    if (e.Kind == SettingKind::Number || e.Kind == SettingKind::Character)
      ++(ReadTypedNumber(line, value) ? numbers : others);
  }
  if (f.Mode != FileMode::Closed) CloseFile(f);
  TakeIoFault(io);
  return others > numbers;
}
