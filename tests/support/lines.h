// A text as its lines and back, for comparing files line by line.
#pragma once

#include <string>
#include <vector>

using Lines = std::vector<std::string>;

// The lines, each followed by end.
inline std::string Join(const Lines& lines, const std::string& end = "\r\n") {
  std::string bytes;
  for (const std::string& l : lines) bytes += l + end;
  return bytes;
}

// The text cut at its line ends; a last line without one is kept with a
// marker, so that a missing line end shows up in the comparison.
inline Lines SplitLines(const std::string& bytes, const std::string& end = "\r\n") {
  Lines lines;
  size_t from = 0;
  for (size_t at; (at = bytes.find(end, from)) != std::string::npos; from = at + end.size())
    lines.push_back(bytes.substr(from, at - from));
  if (from < bytes.size()) lines.push_back(bytes.substr(from) + "<no line end>");
  return lines;
}
