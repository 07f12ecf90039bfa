// The body's lines as a listing lays them out (PageFormat's NumberStep,
// Wrap, Width and Strip): terminal colour and overstrike dropped, tabs run
// out to spaces, the input line's number in front, and a line wider than
// the body's width wrapped onto the body lines after it. The composer hands
// each of those body lines on as it hands any other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "format/page_format.h"
#include "text/line_cells.h"

// True when a job with format lays its body lines out as a listing; false
// for the plain copy every job made before (and which costs nothing more).
constexpr bool ListsBody(const PageFormat& f) { return f.NumberStep > 0 || f.Wrap != WrapMode::Cut || f.Strip; }

// How much of an input line a wrapping job reads: a line it would cut at
// 255 characters is wrapped instead, up to this many bytes.
constexpr size_t WrappedLineRead = 64 * 1024;

// What the notes of cut lines say is the way out: where the job cuts, and
// where it wraps wider than a document's page.
constexpr std::string_view WrapKeepsThem = "--wrap=word keeps them whole";
constexpr std::string_view NarrowerKeepsThem = "a smaller --width keeps them whole";

// line without what a terminal draws but a page cannot hold: each control
// sequence (ESC [ ... and its final byte, as SGR colour writes it; a lone
// ESC goes too), and overstrike, a character, a backspace and a character,
// of which the last stays (as col -b leaves it: "N\bN" bold and "_\bN"
// underlined are "N"). In room; line itself, untouched, where it holds
// neither ESC nor backspace (most lines).
std::string_view StrippedLine(std::string_view line, Charset charset, std::string& room);

// text without its first cut characters (bytes, where it is not UTF-8),
// as a negative left shift takes them from a wrapped line, which keeps all
// the rest.
std::string_view CutCharacters(std::string_view text, size_t cut, Charset charset);
inline std::string_view CutLineStart(std::string_view text, size_t cut, Charset charset) {
  return cut == 0 ? text : CutCharacters(text, cut, charset);
}

// One body line of an input line: Indent spaces, then the text's bytes
// [From, From + Length).
struct BodyPiece {
  size_t From = 0, Length = 0;
  size_t Indent = 0;
};

// Splits text (its tabs run out already) into the pieces mode makes of it
// at width cells (at least MinWrapWidth): Cut gives the whole text as one
// piece. Char breaks before the character that would pass the width, Word
// after the last blank that keeps the piece within it (a word wider than
// that breaks as Char does); the blanks a break falls on go, and a
// continuation starts with the line's own indentation, at most half the
// width. A character two cells wide never splits, and one of no cells stays
// on the character before it.
void WrapBody(std::string_view text, Charset charset, WrapMode mode, size_t width, std::vector<BodyPiece>& pieces);

// How many digits the numbers of lines up to lastLine take (1 at least).
size_t NumberDigits(uint64_t lastLine);

// The body lines of input lines, one line at a time, in reused buffers.
class BodyLister {
 public:
  // For a job with format whose input has lastLine lines (0: not counted;
  // the numbers then take their own widths).
  BodyLister(const PageFormat& format, uint64_t lastLine);

  // Lays out line number (from 1), text after spaces spaces; text is what
  // the plain copy would write of it, or (wrapping) the whole line kept, and
  // must live until the pieces are taken. Gives how many body lines it
  // makes: 1 at least.
  size_t Lay(std::string_view text, size_t spaces, uint64_t number);
  // The i-th of them, as the page holds it; lives until the next call.
  std::string_view Piece(size_t i);

 private:
  size_t Split();  // Text into pieces: their count

  Charset Cells;
  WrapMode Wrap;
  size_t Width;
  uint16_t Step;
  size_t Digits;
  uint64_t Number = 0;
  std::string Expanded;   // the spaces and the text, tabs run out, where either is there
  std::string_view Text;  // what the pieces are of: the text, or Expanded
  bool Whole = false;     // one piece, all of Text (most lines): Pieces is not filled
  std::vector<BodyPiece> Pieces;
  std::string Line;  // a piece as the page holds it
};
