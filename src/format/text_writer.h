// The text job's writer: a page watch that writes each line of the pages
// into an open text file with the pages' line end. ComposePages hands it
// the lines directly, so a text job pays for no call through the watch, a
// page's header and footer blocks in one piece each, and a line end that
// is part of its type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "files/textfile.h"
#include "files/textfile_writer.h"
#include "format/page_format.h"
#include "format/page_lines.h"

template <PageLineEnds Ends>
class TextPageWriter final : public PageWatch {
 public:
  explicit TextPageWriter(TextFile& out) : Out(out) {}

  void Line(LineKind kind, std::string_view text) override {
    if (kind != LineKind::Feed) return Put(text, 0);
    PutText(Out, text);
    PutText(Out, FeedEndOf(Ends));
  }
  bool PageEnded(uint32_t, uint16_t, uint16_t) override {
    ++Pages;
    return true;
  }

  // The two ways the composer hands lines to this writer alone, for speed:
  // a body line after spaces spaces, written without being copied first;
  // and lines laid out from the settings in the pages' format, already
  // ended as the pages end them, in one piece.
  void Body(std::string_view text, size_t spaces) { Put(text, static_cast<int>(spaces + text.size())); }
  void Laid(std::string_view bytes) { PutText(Out, bytes); }

  uint64_t Pages = 0;  // the pages ended

 private:
  // Width pads with spaces in front.
  void Put(std::string_view text, int width) {
    if constexpr (Ends == PageLineEnds::CrLf)
      PutLine(Out, text, width);
    else
      PutLineLf(Out, text, width);
  }

  TextFile& Out;
};
