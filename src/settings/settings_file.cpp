/*
 * Reads a settings file in three ways: straight into the record, with a failed open given back as
 * a reason in words, or only to judge whether it is ordinary text. The last two hold I/O checks
 * off and look at io.Pending instead.
 */
#include "settings/settings_file.h"

#include "files/textfile_errors.h"
#include "files/textfile_reader.h"
#include "process/run_time_errors.h"
#include "settings/settings_record.h"
#include "settings/settings_table.h"

void ReadSettingsFile(IoState& io, TextFile& input, std::string_view name, JobSettings& s,
                      std::vector<OptionLine>* options) {
  BindFile(io, input, name);
  OpenRead(input);
  ReadSettingsRecord(input, s, options);
  CloseFile(input);
}

std::string ReadCheckedSettingsFile(IoState& io, TextFile& input, std::string_view name, JobSettings& s,
                                    std::vector<OptionLine>* options) {
  BindFile(io, input, name);
  IoChecksOff quiet(io);
  OpenRead(input);
  std::string problem;
  if (io.Pending != 0) {
    const IoFault fault = TakeIoFault(io);
    problem = RunTimeErrorReason(fault.Code, fault.SysError);
  } else {
    problem = ReadCheckedSettingsRecord(input, s, options);
  }
  if (input.Mode != FileMode::Closed) CloseFile(input);
  // The result is dropped: problem already holds what the caller is told.
  TakeIoFault(io);
  return problem;
}

bool SettingsFileIsText(IoState& io, TextFile& input, std::string_view name) {
  BindFile(io, input, name);
  IoChecksOff quiet(io);
  OpenRead(input);
  int numberLines = 0, numbers = 0;
  std::string line;
  for (const SettingEntry& e : SettingsTable()) {
    if (io.Pending != 0 || AtEnd(input) || io.Pending != 0) break;  // AtEnd may fail too
    PeekText(input, MaxSettingText, line);
    // Skipped before the kind is looked at, so file lines and table entries stay in step.
    SkipLineWithin(input, LineReadLimit);
    int32_t number = 0;
    if (e.Kind != SettingKind::Number && e.Kind != SettingKind::Character) continue;
    ++numberLines;
    const NumberReading reading = ReadSettingNumber(e, line, number);
    if (reading == NumberReading::Taken || reading == NumberReading::OutOfRange) ++numbers;
  }
  const bool read = io.Pending == 0;
  if (input.Mode != FileMode::Closed) CloseFile(input);
  TakeIoFault(io);
  // Text when under a quarter of the number lines hold numbers: of 10 such lines, 2 numbers give 8
  // < 10, true, and 3 give 12 < 10, false. An empty file gives 0 < 0, false.
  return read && numbers * 4 < numberLines;
}
