/*
 * Turns a settings file's name=value lines into command line state by handing each to the Take of
 * its option's row. TakeOptionLines goes through the lines in order and collects the problems,
 * while Take accepts or refuses a single line. KeptOptions must already hold what the command line
 * gave, as that decides which lines are passed over. TakeFormOptionLines puts a page format and
 * its kept lines into a temporary CommandLine to go the same way.
 */
#include "command/option_lines.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "command/option_table.h"
#include "process/run_time_errors.h"

namespace {

const OptionRow* KeptRow(std::string_view name) {
  for (const OptionRow& row : AllOptions())
    if (row.InSettingsFile && name == row.Long) return &row;
  return nullptr;
}

bool Holds(const std::vector<OptionLine>& kept, std::string_view name) {
  return std::any_of(kept.begin(), kept.end(), [&](const OptionLine& o) { return o.Name == name; });
}

// What is wrong with o, which was taken into line when this is empty.
std::string Take(const OptionLine& o, const std::vector<OptionLine>& fromFile, CommandLine& line) {
  const std::string where = "line " + std::to_string(o.Line);
  if (!o.HasValue) return where + ": '" + Printable(o.Name) + "' is not name=value";
  // The file's own mark of UTF-8 texts, which the file took if it read.
  if (o.Name == Utf8TextsName)
    return where + " (" + o.Name + ") takes " + std::string(Utf8TextsValue) + ", not '" + Printable(o.Value) + "'";
  const OptionRow* row = KeptRow(o.Name);
  if (!row) return where + ": '" + Printable(o.Name) + "' is no option of a settings file";
  const std::string named = where + " (" + o.Name + ")";
  // fromFile holds only lines that were accepted, so "wrap=word" after a refused "wrap=x" is
  // taken, not called a repeat.
  if (Holds(fromFile, o.Name)) return named + " is given twice";
  GivenLine given;
  // The row's take writes to this copy, which goes back into line only on success, so a take that
  // fails halfway changes nothing.
  given.Line = line;
  std::string problem;
  // A view of the line's own value, which outlives the take.
  std::optional<std::string_view> value = std::string_view(o.Value);
  // "line-numbers=" thus counts as the option without its argument and numbers every line; an
  // option that requires one gets the empty text to judge.
  if (row->Argument != OptionArgument::Required && o.Value.empty()) value.reset();
  if (!row->Take(*row, value, given, problem)) {
    // The option's words, without the option's name the line has given.
    const std::string option = "option " + Spelled(*row);
    if (problem.starts_with(option)) return named + problem.substr(option.size());
    return named + ": " + problem;
  }
  line = given.Line;
  return std::string();
}

}  // namespace

std::vector<std::string> TakeOptionLines(const std::vector<OptionLine>& lines, CommandLine& line) {
  std::vector<std::string> problems;
  std::vector<OptionLine> fromFile;
  const std::vector<OptionLine> given = line.KeptOptions;
  for (const OptionLine& o : lines) {
    // Skipped before its value is read, so a bad value here raises no problem.
    if (o.HasValue && KeptRow(o.Name) && Holds(given, o.Name)) continue;  // the command line's wins
    if (std::string problem = Take(o, fromFile, line); !problem.empty()) {
      problems.push_back(std::move(problem));
      continue;
    }
    fromFile.push_back(o);
  }
  line.KeptOptions = given;
  line.KeptOptions.insert(line.KeptOptions.end(), fromFile.begin(), fromFile.end());
  return problems;
}

std::vector<std::string> TakeFormOptionLines(const std::vector<OptionLine>& lines, PageFormat& format,
                                             std::vector<OptionLine>& kept) {
  CommandLine line;
  line.Format = format;
  line.KeptOptions = kept;
  std::vector<std::string> problems = TakeOptionLines(lines, line);
  format = line.Format;
  kept = line.KeptOptions;
  return problems;
}

std::string KeptOptionNames() {
  std::vector<std::string> names;
  for (const OptionRow& row : AllOptions())
    if (row.InSettingsFile) names.push_back(std::string("--") + row.Long);
  std::string text;
  for (size_t i = 0; i < names.size(); ++i) text += (i == 0 ? "" : i + 1 < names.size() ? ", " : " and ") + names[i];
  return text;
}
