/*
 * Records a printed job's options in the given line: the queue by itself, the rest as name and
 * value pairs in PrintWith, in the order given. A refused value leaves the line as it was.
 */
#include <cstdint>

#include "command/option_table_internal.h"

bool TakePrint(const OptionRow&, std::optional<std::string_view> value, GivenLine& g, std::string&) {
  g.Line.Print = true;
  g.Line.PrintQueue = std::string(value.value_or(""));
  return true;
}

bool TakeCopies(const OptionRow& row, std::optional<std::string_view> value, GivenLine& g, std::string& problem) {
  const std::string_view text = value.value_or("");
  uint32_t n = 0;
  // Nine digits fit n; a longer text is refused whatever n wrapped to.
  bool number = !text.empty() && text.size() <= 9;
  for (char c : text) {
    number = number && c >= '0' && c <= '9';
    n = n * 10 + static_cast<uint32_t>(c - '0');
  }
  if (!number || n == 0) {
    problem = "option " + Spelled(row) + " takes a number from 1, not '" + std::string(text) + "'";
    return false;
  }
  g.Line.PrintWith.push_back({"copies", std::to_string(n)});
  return true;
}

bool TakePrintOption(const OptionRow& row, std::optional<std::string_view> value, GivenLine& g, std::string& problem) {
  const std::string_view text = value.value_or("");
  // The first equals sign splits: a=b=c gives a the value b=c, a= an empty one.
  const size_t equals = text.find('=');
  if (equals == 0 || equals == std::string_view::npos) {
    problem = "option " + Spelled(row) + " takes NAME=VALUE, not '" + std::string(text) + "'";
    return false;
  }
  g.Line.PrintWith.push_back({std::string(text.substr(0, equals)), std::string(text.substr(equals + 1))});
  return true;
}
