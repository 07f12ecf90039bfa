// A page of text as PDF operators: one text object, its rows as text lines
// a leading apart (T*), each row's glyphs as strings of two-byte codes (Tj)
// from the row's start, a glyph of another width scaled across (Tz) to the
// cells it takes, and a move in a string's array (TJ) only where a glyph is
// not where the one before it ended. The font, the scale and the colour
// carry over from row to row and are written only where they change.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "paper/pdf_fonts.h"

// Where a page's grid goes on its sheet: scaled by Scale about the sheet's
// lower left corner, then moved by X and Y points (a sheet of one page: as
// it is).
struct PdfPlacement {
  double Scale = 1, X = 0, Y = 0;
};

class PdfContent {
 public:
  // A page whose first row's baseline starts left points from the paper's
  // left edge and baseline points below its top edge (of a paper height
  // points high), rows leading points apart, every font at size points.
  void Begin(double height, double left, double baseline, double leading, double size, const PdfPlacement& place = {});
  // The page's operators (valid until the next Begin).
  std::string_view End();
  // After End: another page's grid on the same sheet, as Begin says; End
  // then gives the operators of both.
  void Next(double height, double left, double baseline, double leading, double size, const PdfPlacement& place = {});
  // After End: a frame line points wide whose lower left corner is x and
  // y points from the paper's, width x height points.
  void Frame(double x, double y, double width, double height, double line);

  // The next row (the first, after Begin).
  void NextRow();
  void Colour(double red, double green, double blue);
  // The glyph of code in font, width thousandths of the size wide, scaled
  // across by scale (1: as it is), drawn at x points from the row's start;
  // heavy: drawn thicker, as a bold the font has not.
  [[gnu::always_inline]] void Glyph(int32_t font, uint16_t code, int width, double scale, double x,
                                    bool heavy = false) {
    if (font != font_ || scale != scale_ || heavy != heavy_) [[unlikely]]
      Switch(font, scale, heavy);
    if (std::abs(pen_ - x) > Slack) [[unlikely]]
      Move(x);
    char bytes[5];
    size_t n = 0;
    if (!open_) [[unlikely]] {
      bytes[n++] = '(';
      open_ = true;
    }
    n = PutByte(bytes, n, code >> 8);
    n = PutByte(bytes, n, code & 0xFF);
    run_.append(bytes, n);
    pen_ += width * unit_;
  }
  // The glyphs until EndText stand for text (UTF-32) rather than for what
  // each glyph's code reads as.
  void BeginText(std::u32string_view text);
  void EndText();

 private:
  // How far a glyph may be from where the one before ended before it is
  // moved: far below a dot at any resolution.
  static constexpr double Slack = 0.001;
  // A string's byte at bytes[n] as it is, but its delimiters, its escape,
  // and a carriage return, which a reader would take for a line's end;
  // where the next byte goes.
  static size_t PutByte(char* bytes, size_t n, unsigned byte) {
    if (byte == '(' || byte == ')' || byte == '\\' || byte == '\r') [[unlikely]] {
      bytes[n++] = '\\';
      bytes[n++] = byte == '\r' ? 'r' : static_cast<char>(byte);
      return n;
    }
    bytes[n++] = static_cast<char>(byte);
    return n;
  }
  void Switch(int32_t font, double scale, bool heavy);
  void Move(double x);
  void FlushRun();

  std::string out_, run_;
  double size_ = 0;
  int32_t font_ = -1;
  double scale_ = 1, unit_ = 0;  // a width's thousandth in points, at the font's scale
  double pen_ = 0;               // where the last glyph ended, from the row's start
  bool open_ = false;            // run_ ends in an open string
  bool moved_ = false;           // run_ has a move: it is written as TJ
  bool firstRow_ = true, placed_ = false;
  bool inText_ = false;                   // a grid begun and not ended
  bool heavy_ = false, stroked_ = false;  // drawing thicker; the stroke's width set
  double left_ = 0, top_ = 0;
  double colour_[3] = {0, 0, 0};
};
