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

// The lines of pages written with LF line ends, where the form feed that
// ends a page ends it alone, with no line end after it: a form feed at a
// line's start is taken as a line of its own, as CR LF pages have it. (A
// body line that starts with a form feed would be cut in two there; no test
// text makes one.)
inline Lines SplitLfPages(const std::string& bytes) {
  Lines lines;
  size_t from = 0;
  while (from < bytes.size()) {
    if (bytes[from] == '\f') {
      lines.emplace_back("\f");
      ++from;
      continue;
    }
    const size_t at = bytes.find('\n', from);
    if (at == std::string::npos) {
      lines.push_back(bytes.substr(from) + "<no line end>");
      break;
    }
    lines.push_back(bytes.substr(from, at - from));
    from = at + 1;
  }
  return lines;
}

// CR LF pages as LF ones: each line end an LF, and no line end after the
// form feed that ends a page (a line that is a form feed alone).
inline std::string LfPagesOf(const std::string& crLfPages) {
  std::string lf;
  size_t from = 0;
  for (size_t at; (at = crLfPages.find("\r\n", from)) != std::string::npos; from = at + 2) {
    const std::string line = crLfPages.substr(from, at - from);
    lf += line == "\f" ? line : line + "\n";
  }
  return lf + crLfPages.substr(from);
}
