#include "format/justify.h"

#include <algorithm>

#include "settings/job_settings.h"
#include "text/chars.h"
#include "text/line_cells.h"

namespace {

// The trims look for the space whatever the fill is, and keep a lone space.
void TrimLeadingSpaces(std::string& t) {
  size_t n = 0;
  while (t.size() - n > 1 && t[n] == ' ') ++n;
  t.erase(0, n);
}

void TrimTrailingSpaces(std::string& t) {
  size_t n = t.size();
  while (n > 1 && t[n - 1] == ' ') --n;
  t.resize(n);
}

void FillRight(std::string& t, char fill, size_t width) {
  if (t.size() < width) t.append(width - t.size(), fill);
}

void FillLeft(std::string& t, char fill, size_t width) {
  if (t.size() < width) t.insert(0, width - t.size(), fill);
}

// Justify with the width in bytes, which a UTF-8 text needs past 255.
void JustifyBytes(uint8_t mode, uint8_t fill, size_t w, std::string& text) {
  const char f = static_cast<char>(fill);
  switch (UpperAscii(static_cast<char>(mode))) {
    case 'C': {
      TrimLeadingSpaces(text);
      // With an odd difference the extra fill character goes to the right.
      const int half = (static_cast<int>(w) - static_cast<int>(text.size())) / 2;
      if (half >= 1) {
        text.insert(0, static_cast<size_t>(half), f);
        if (text.size() > MaxSettingText) text.resize(MaxSettingText);
      }
      FillRight(text, f, w);
      break;
    }
    case 'L':
      TrimLeadingSpaces(text);
      FillRight(text, f, w);
      break;
    case 'P': FillRight(text, f, w); break;
    case 'R':
      TrimTrailingSpaces(text);
      FillLeft(text, f, w);
      break;
    case 'U': std::transform(text.begin(), text.end(), text.begin(), UpperAscii); break;
    case 'D': std::transform(text.begin(), text.end(), text.begin(), LowerAscii); break;
    case 'S': text.erase(0, std::min(text.find_first_not_of(f), text.size())); break;
    case 'T':
      text.resize(text.find_last_not_of(f) + 1);  // npos + 1 == 0: all fill
      break;
    case 'N':
      // Width NUL characters, and one even for width 0.
      text.assign(std::max<size_t>(w, 1), '\0');
      break;
    default: break;
  }
}

}  // namespace

void Justify(uint8_t mode, uint8_t fill, uint8_t width, std::string& text) { JustifyBytes(mode, fill, width, text); }

void JustifyUtf8(uint8_t mode, uint8_t fill, uint8_t width, std::string& text) {
  // The spaces the modes trim are one byte a column, so the bytes a text
  // has over its columns stay the same through them: the width in bytes is
  // the columns' and those. N's NULs are a column each.
  const char letter = UpperAscii(static_cast<char>(mode));
  const size_t columns = LineCellCount(text, Charset::Utf8);
  const size_t over = letter == 'N' || text.size() < columns ? 0 : text.size() - columns;
  JustifyBytes(mode, fill, size_t{width} + over, text);
}
