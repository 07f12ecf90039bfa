#include "format/body_listing.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "text/cell_width.h"
#include "text/utf8.h"

namespace {

constexpr char Escape = 27, Backspace = 8, Bell = 7;
constexpr size_t TabStop = 8;

bool IsContinuation(char c) { return (static_cast<uint8_t>(c) & 0xC0) == 0x80; }
bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<uint8_t>(c) < 0x80; });
}

// The character text begins with: its bytes and cells. In code page 437 (or
// where UTF-8 breaks) a byte is a character of one cell.
size_t NextCharacter(std::string_view text, Charset charset, size_t& cells) {
  cells = 1;
  if (charset == Charset::Cp437 || static_cast<uint8_t>(text[0]) < 0x80) return 1;
  char32_t code = 0;
  const size_t length = Utf8Character(text, code);
  if (length == 0) return 1;
  cells = CellWidth(code);
  return length;
}

// Where a control sequence that starts at text[at] (an ESC) ends: a CSI's
// parameters run to its final byte, an OSC's text to BEL or ESC \, any
// other's intermediate bytes (ESC ( B) to the byte after them.
size_t SequenceEnd(std::string_view text, size_t at) {
  size_t i = at + 1;
  if (i >= text.size()) return i;
  if (text[i] == '[') {
    for (++i; i < text.size(); ++i)
      if (const auto c = static_cast<uint8_t>(text[i]); c >= 0x40 && c <= 0x7E) return i + 1;
    return i;
  }
  if (text[i] == ']') {
    for (++i; i < text.size(); ++i) {
      if (text[i] == Bell) return i + 1;
      if (text[i] == Escape && i + 1 < text.size() && text[i + 1] == '\\') return i + 2;
    }
    return i;
  }
  while (i < text.size() && static_cast<uint8_t>(text[i]) >= 0x20 && static_cast<uint8_t>(text[i]) <= 0x2F) ++i;
  return std::min(i + 1, text.size());
}

// The text's characters in UTF-8, where they are: ReadLineCells reads a
// line that breaks UTF-8 as code page 437 throughout.
Charset CharsetOfLine(std::string_view text, Charset charset) {
  if (charset == Charset::Utf8 && !IsWellFormedUtf8(text)) return Charset::Cp437;
  return charset;
}

}  // namespace

std::string_view StrippedLine(std::string_view line, Charset charset, std::string& room) {
  // Two scans of the whole line (memchr each) cost less than one that asks
  // of every byte whether it is either.
  if (line.find(Escape) == std::string_view::npos && line.find(Backspace) == std::string_view::npos) return line;
  room.clear();
  for (size_t i = 0; i < line.size();) {
    if (line[i] == Escape) {
      i = SequenceEnd(line, i);
    } else if (line[i] == Backspace) {
      // The character before goes; the one after takes its place.
      if (charset == Charset::Utf8)
        while (!room.empty() && IsContinuation(room.back())) room.pop_back();
      if (!room.empty()) room.pop_back();
      ++i;
    } else {
      room += line[i++];
    }
  }
  return room;
}

std::string_view CutCharacters(std::string_view text, size_t cut, Charset charset) {
  charset = CharsetOfLine(text, charset);
  size_t from = 0, cells = 0;
  for (size_t n = 0; n < cut && from < text.size(); ++n) from += NextCharacter(text.substr(from), charset, cells);
  return text.substr(from);
}

void WrapBody(std::string_view text, Charset charset, WrapMode mode, size_t width, std::vector<BodyPiece>& pieces) {
  pieces.clear();
  if (mode == WrapMode::Cut) {
    pieces.push_back({0, text.size(), 0});
    return;
  }
  width = std::max<size_t>(width, MinWrapWidth);
  // Most lines fit: a line of bytes (or of ASCII) no longer than the width
  // is not walked through.
  if (text.size() <= width && (charset == Charset::Cp437 || IsAscii(text))) {
    pieces.push_back({0, text.size(), 0});
    return;
  }
  charset = CharsetOfLine(text, charset);
  const size_t lead = std::min(std::min(text.find_first_not_of(' '), text.size()), width / 2);
  size_t at = 0, indent = 0;
  for (;;) {
    // The characters that fit in the piece's room, and the last blank among
    // them after some text.
    const size_t room = width - indent;
    size_t pos = at, cells = 0, blank = std::string_view::npos;
    bool textSeen = false;
    while (pos < text.size()) {
      size_t w = 0;
      const size_t length = NextCharacter(text.substr(pos), charset, w);
      if (w > 0 && cells + w > room) break;
      if (text[pos] == ' ') {
        if (textSeen) blank = pos;
      } else {
        textSeen = true;
      }
      cells += w;
      pos += length;
    }
    if (pos >= text.size()) {
      pieces.push_back({at, text.size() - at, indent});
      return;
    }
    size_t end = pos, next = pos;
    if (mode == WrapMode::Word) {
      if (text[pos] != ' ' && blank != std::string_view::npos) end = next = blank;
      while (end > at && text[end - 1] == ' ') --end;
      while (next < text.size() && text[next] == ' ') ++next;
      if (next >= text.size()) {
        pieces.push_back({at, end - at, indent});
        return;
      }
    }
    pieces.push_back({at, end - at, indent});
    at = next;
    indent = lead;
  }
}

size_t NumberDigits(uint64_t lastLine) {
  size_t digits = 1;
  for (; lastLine >= 10; lastLine /= 10) ++digits;
  return digits;
}

BodyLister::BodyLister(const PageFormat& format, uint64_t lastLine)
    : Cells(CharsetOf(format.Encoding)),
      Wrap(format.Wrap),
      Width(format.Width),
      Step(format.NumberStep),
      Digits(NumberDigits(lastLine)) {}

size_t BodyLister::Lay(std::string_view text, size_t spaces, uint64_t number) {
  Number = number;
  const bool tabs = text.find('\t') != std::string_view::npos;
  if (spaces == 0 && !tabs) {
    Text = text;  // as it came: most lines
    return Split();
  }
  Expanded.assign(spaces, ' ');
  if (!tabs) {
    Expanded += text;
  } else {
    // Tabs run to the next multiple of 8 columns of the text, as a terminal
    // shows them, so that the number in front moves no column and a piece
    // is as wide as it is counted.
    const Charset charset = CharsetOfLine(text, Cells);
    size_t column = spaces;
    for (size_t i = 0; i < text.size();) {
      if (text[i] == '\t') {
        const size_t to = (column / TabStop + 1) * TabStop;
        Expanded.append(to - column, ' ');
        column = to;
        ++i;
        continue;
      }
      size_t w = 0;
      const size_t length = NextCharacter(text.substr(i), charset, w);
      Expanded.append(text.substr(i, length));
      column += w;
      i += length;
    }
  }
  Text = Expanded;
  return Split();
}

size_t BodyLister::Split() {
  // A line of bytes (or of ASCII) within the width is one piece, told
  // without a walk through it.
  Whole = Wrap == WrapMode::Cut ||
          (Text.size() <= std::max<size_t>(Width, MinWrapWidth) && (Cells == Charset::Cp437 || IsAscii(Text)));
  if (Whole) return 1;
  WrapBody(Text, Cells, Wrap, Width, Pieces);
  return Pieces.size();
}

std::string_view BodyLister::Piece(size_t i) {
  const BodyPiece p = Whole ? BodyPiece{0, Text.size(), 0} : Pieces[i];
  if (Step == 0 && p.Indent == 0) return Text.substr(p.From, p.Length);
  // The number (when this one is shown), right-aligned in its digits, and
  // its space; or as many blanks.
  char digits[24];
  size_t length = 0;
  if (Step > 0 && i == 0 && Number % Step == 0)
    length = static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, Number).ptr - digits);
  const size_t field = Step > 0 ? std::max(Digits, length) + 1 : 0;
  const size_t size = field + p.Indent + p.Length;
  if (Line.size() < size) Line.resize(size);  // only grows: no request a line
  char* out = Line.data();
  std::memset(out, ' ', field + p.Indent);
  if (length > 0) std::memcpy(out + field - 1 - length, digits, length);
  std::memcpy(out + field + p.Indent, Text.data() + p.From, p.Length);
  return std::string_view(out, size);
}
