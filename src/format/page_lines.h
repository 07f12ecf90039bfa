// The lines of a page as the composer (format/composer.h) hands them on,
// each with its kind, so that whoever takes them (a text file, a document,
// the preview, a count) knows what every line is without reading it back
// out of the bytes; the watch that takes them; and a page kept in memory
// as such lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What a line of a page is, in the order a page holds them. Only Body lines
// come from the input; every other kind is laid out from the settings.
enum class LineKind : uint8_t {
  HeaderRow,     // one of the empty rows above the top header
  TopHeader,     // only where its text is not empty
  Divider,       // the row of divider characters under the top header
  SubHeader,     // only where its text is not empty
  HeaderGap,     // one of the two empty lines before the body
  Body,          // an input line, with the spaces a left shift puts in front
  BodyGoesOn,    // a body line of a wrapped input line that the next body line goes on with
  Fill,          // an empty line that fills a short page to its length
  BottomHeader,  // only where its text, justified, is not empty
  FootDivider,   // the row of foot-divider characters
  Number,        // the page number with its prefix
  Feed,          // the form feed that ends the page ("\f")
};

// A line of the input's text, and a line made from the settings (drawn in
// the layout's colour and face).
constexpr bool IsBody(LineKind kind) { return kind == LineKind::Body || kind == LineKind::BodyGoesOn; }
constexpr bool IsLayout(LineKind kind) { return !IsBody(kind); }

// Where a page's body begins in the input: the line after Line lines, which
// starts at Offset; Piece body lines of it are on the pages before (a
// wrapped line that goes on over a page's end).
struct BodyPlace {
  uint64_t Offset = 0;
  uint64_t Line = 0;
  uint32_t Piece = 0;

  friend bool operator==(const BodyPlace&, const BodyPlace&) = default;
};

// Told of each line of the pages as the composer makes it, with its kind,
// and of each page's end: the one shape of everything that takes pages (the
// text job's file, a document, the preview's index, a survey).
struct PageWatch {
  virtual ~PageWatch() = default;
  // A line of the page, from its first header row to its form feed, in the
  // pages' encoding and without a line end (a body line with the spaces a
  // left shift puts in front). The text holds only during the call. A
  // watch that wants only the pages' ends leaves it as it is.
  virtual void Line(LineKind kind, std::string_view text) {
    (void)kind;
    (void)text;
  }
  // Page number page is done: its header block of headerLines lines,
  // bodyLines body lines, then its footer block, the form feed last. The
  // input stands at the next page's first line, or at its end. False stops
  // the composer after this page.
  virtual bool PageEnded(uint32_t page, uint16_t headerLines, uint16_t bodyLines) = 0;

  // A watch that keeps where pages begin (the preview's index) says so: it
  // then finds in Next, at each PageEnded, the lines before the next page
  // and the pieces of a line the page ended within, and, for such a page
  // alone, that line's Offset (which costs the composer a look at the
  // input's place at each line of a wrapped job). At a line's start the
  // input stands where the next page begins.
  virtual bool KeepsPlaces() const { return false; }
  BodyPlace Next;
};

struct PageLine {
  size_t From = 0, Length = 0;  // in the page's bytes
  LineKind Kind = LineKind::Body;
};

// One page as the job composes it, its lines one after the other.
struct PageText {
  std::string Bytes;            // the lines' bytes back to back, without line ends
  std::vector<PageLine> Lines;  // its lines before the form feed
  uint32_t Number = 0;          // the number printed on it

  std::string_view Line(size_t i) const { return std::string_view(Bytes).substr(Lines[i].From, Lines[i].Length); }
  // Takes a line of the page; the form feed is left out.
  void Add(LineKind kind, std::string_view text) {
    if (kind == LineKind::Feed) return;
    Lines.push_back({Bytes.size(), text.size(), kind});
    Bytes += text;
  }
  void Clear() {
    Bytes.clear();
    Lines.clear();
  }
};
