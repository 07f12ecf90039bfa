#include "settings/settings_file.h"

#include "files/textfile_errors.h"
#include "process/run_time_errors.h"
#include "settings/settings_record.h"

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
  TakeIoFault(io);
  return problem;
}
