// What a whole job must write, built by the layout rules themselves rather
// than by the page composer, for the tests of jobs and of the program; and
// an input for them.
#pragma once

#include <string>
#include <vector>

// Lines "line 1" ... "line n", each ended by LF as Linux editors write them.
inline std::string NumberedLines(int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) text += "line " + std::to_string(i) + " of the input\n";
  return text;
}

// The lines of a text as a job reads them: a line ends at CR, CR LF or LF,
// the text at the first 26, and a line keeps its first 255 characters.
inline std::vector<std::string> TextLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::string line;
  bool open = false;
  for (size_t i = 0; i < bytes.size() && bytes[i] != '\x1A'; ++i) {
    const char c = bytes[i];
    if (c != '\r' && c != '\n') {
      line += c;
      open = true;
      continue;
    }
    lines.push_back(line.substr(0, 255));
    line.clear();
    open = false;
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
  }
  if (open) lines.push_back(line.substr(0, 255));
  return lines;
}

// The pages that the default settings (with a top header, if given) make of
// lines. Each page: 3 empty rows, the top header behind a margin of 5 in 60
// columns (on the left of odd pages, on the right of even ones), the margin
// and 60 light shades, 2 empty lines, up to 50 body lines (a line with a form
// feed loses its first one and ends the page), empty lines up to 57 lines,
// the empty bottom header padded to 65 spaces, the margin and 60 box lines,
// the margin and the page number in 60 columns (on the right of odd pages,
// on the left of even ones), and a form feed line.
inline std::string DefaultPages(const std::vector<std::string>& lines, const std::string& topHeader = "") {
  const std::string margin(5, ' ');
  const int head = topHeader.empty() ? 6 : 7;
  std::string pages;
  size_t next = 0;
  for (unsigned page = 1; next < lines.size(); ++page) {
    pages += "\r\n\r\n\r\n";
    const std::string headerPad(60 - topHeader.size(), ' ');
    if (!topHeader.empty()) pages += margin + (page % 2 == 1 ? topHeader + headerPad : headerPad + topHeader) + "\r\n";
    pages += margin + std::string(60, '\xB0') + "\r\n\r\n\r\n";
    int used = head;
    for (bool ended = false; used < head + 50 && !ended && next < lines.size(); ++used) {
      std::string line = lines[next++];
      const size_t feed = line.find('\f');
      ended = feed != std::string::npos;
      if (ended) line.erase(feed, 1);
      pages += line + "\r\n";
    }
    for (int fill = used + 3; fill < 60; ++fill) pages += "\r\n";
    const std::string number = std::to_string(page), pad(60 - number.size(), ' ');
    pages += margin + std::string(60, ' ') + "\r\n" + margin + std::string(60, '\xC4') + "\r\n";
    pages += margin + (page % 2 == 1 ? pad + number : number + pad) + "\r\n\f\r\n";
  }
  return pages;
}

// The pages that the default settings make of a text.
inline std::string PagesOf(const std::string& text) { return DefaultPages(TextLines(text)); }
