#include "paper/pdf_content.h"

void PdfContent::Begin(double height, double left, double baseline, double leading, double size,
                       const PdfPlacement& place) {
  out_.clear();
  Next(height, left, baseline, leading, size, place);
}

void PdfContent::Frame(double x, double y, double width, double height, double line) {
  out_ += "q 0 G ";
  AppendPdfNumber(out_, line);
  out_ += " w ";
  for (const double v : {x, y, width, height}) {
    AppendPdfNumber(out_, v);
    out_ += ' ';
  }
  out_ += "re S Q\n";
}

void PdfContent::Next(double height, double left, double baseline, double leading, double size,
                      const PdfPlacement& place) {
  run_.clear();
  open_ = moved_ = false;
  size_ = size;
  font_ = -1;
  scale_ = 1;
  unit_ = 0;
  pen_ = 0;
  firstRow_ = true;
  heavy_ = stroked_ = false;
  left_ = left;
  top_ = height - baseline;
  colour_[0] = colour_[1] = colour_[2] = 0;  // a page starts black
  placed_ = place.Scale != 1 || place.X != 0 || place.Y != 0;
  if (placed_) {
    out_ += "q ";
    AppendPdfNumber(out_, place.Scale);
    out_ += " 0 0 ";
    AppendPdfNumber(out_, place.Scale);
    out_ += ' ';
    AppendPdfNumber(out_, place.X);
    out_ += ' ';
    AppendPdfNumber(out_, place.Y);
    out_ += " cm\n";
  }
  out_ += "BT\n";
  inText_ = true;
  AppendPdfNumber(out_, leading);
  out_ += " TL\n";
}

std::string_view PdfContent::End() {
  if (!inText_) return out_;
  FlushRun();
  out_ += "ET\n";
  if (placed_) out_ += "Q\n";
  inText_ = false;
  return out_;
}

void PdfContent::NextRow() {
  FlushRun();
  if (firstRow_) {
    AppendPdfNumber(out_, left_);
    out_ += ' ';
    AppendPdfNumber(out_, top_);
    out_ += " Td\n";
    firstRow_ = false;
  } else {
    out_ += "T*\n";
  }
  pen_ = 0;
}

void PdfContent::Colour(double red, double green, double blue) {
  if (red == colour_[0] && green == colour_[1] && blue == colour_[2]) return;
  FlushRun();
  colour_[0] = red;
  colour_[1] = green;
  colour_[2] = blue;
  // The fill's colour, and the stroke's, which thickens a heavy glyph.
  if (red == green && green == blue) {
    for (const char* op : {" g ", " G\n"}) {
      AppendPdfNumber(out_, red, 3);
      out_ += op;
    }
    return;
  }
  for (const char* op : {"rg ", "RG\n"}) {
    for (const double v : colour_) {
      AppendPdfNumber(out_, v, 3);
      out_ += ' ';
    }
    out_ += op;
  }
}

void PdfContent::Switch(int32_t font, double scale, bool heavy) {
  FlushRun();
  if (heavy != heavy_) {
    // Filled and stroked, a glyph grows by half the stroke's width on each
    // side: as much as FreeType makes a bold of a face that has none, a
    // 24th of the size across.
    if (heavy && !stroked_) {
      AppendPdfNumber(out_, size_ / 24);
      out_ += " w\n";
      stroked_ = true;
    }
    out_ += heavy ? "2 Tr\n" : "0 Tr\n";
    heavy_ = heavy;
  }
  if (font != font_) {
    PdfFonts::AppendResourceName(out_, font);
    out_ += ' ';
    AppendPdfNumber(out_, size_, 2);
    out_ += " Tf\n";
    font_ = font;
  }
  if (scale != scale_ || unit_ == 0) {
    // The scale as written (a percentage to three places) is the one the
    // pen follows.
    const double percent = std::round(scale * 100000) / 1000;
    if (scale != scale_) {
      AppendPdfNumber(out_, percent, 3);
      out_ += " Tz\n";
    }
    scale_ = scale;
    unit_ = size_ / 1000 * percent / 100;
  }
}

void PdfContent::Move(double x) {
  if (unit_ <= 0) return;
  if (open_) {
    run_ += ')';
    open_ = false;
  }
  // A number in the array moves the next glyph back by its thousandths of
  // the size (at the font's scale).
  const double thousandths = std::round((pen_ - x) / unit_ * 1000) / 1000;
  AppendPdfNumber(run_, thousandths, 3);
  pen_ -= thousandths * unit_;
  moved_ = true;
}

void PdfContent::FlushRun() {
  if (run_.empty()) return;
  if (open_) run_ += ')';
  if (moved_) {
    out_ += '[';
    out_ += run_;
    out_ += "]TJ\n";
  } else {
    out_ += run_;
    out_ += "Tj\n";
  }
  run_.clear();
  open_ = moved_ = false;
}

void PdfContent::BeginText(std::u32string_view text) {
  FlushRun();
  out_ += "/Span<</ActualText<FEFF";
  for (const char32_t ch : text) AppendUtf16Hex(out_, ch);
  out_ += ">>>BDC\n";
}

void PdfContent::EndText() {
  FlushRun();
  out_ += "EMC\n";
}
