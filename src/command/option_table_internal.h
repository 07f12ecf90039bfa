// The takes of the options that go with a printed job (--print, --copies,
// --print-option; --sides is a row's words), for the table of options.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "command/option_table.h"

bool TakePrint(const OptionRow& row, std::optional<std::string_view> value, GivenLine& g, std::string& problem);
// Copies as IPP counts them: a whole number from 1.
bool TakeCopies(const OptionRow& row, std::optional<std::string_view> value, GivenLine& g, std::string& problem);
// NAME=VALUE, as `lp -o` takes it: any job attribute, checked against the
// destination before the job.
bool TakePrintOption(const OptionRow& row, std::optional<std::string_view> value, GivenLine& g, std::string& problem);
