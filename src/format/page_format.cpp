/*
 * Turns layout texts into the pages' encoding, gives the line ends, and measures and cuts UTF-8
 * text without splitting a character.
 */
#include "format/page_format.h"

#include <algorithm>

#include "files/textfile_writer.h"
#include "text/chars.h"
#include "text/code_page.h"
#include "text/utf8.h"

namespace {

bool IsContinuation(char c) { return (static_cast<uint8_t>(c) & 0xC0) == 0x80; }

}  // namespace

std::string_view LineEndOf(PageLineEnds ends) { return ends == PageLineEnds::Lf ? LineEndLf : LineEnd; }

std::string_view FeedEndOf(PageLineEnds ends) { return ends == PageLineEnds::Lf ? std::string_view() : LineEnd; }

bool HasHighBytes(std::string_view text) {
  // The cast matters where char is signed: a high byte would be negative and never reach 0x80.
  return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<uint8_t>(c) >= 0x80; });
}

size_t Utf8Columns(std::string_view text) {
  if (!HasHighBytes(text)) return text.size();
  return LineCellCount(text, Charset::Utf8);
}

void CutUtf8(std::string& text, size_t most) {
  size_t at = 0;
  char32_t code = 0;
  // A byte of no character has length 0 and is stepped over as one, so the loop moves on. "aéb"
  // cut to 2 keeps three bytes, "aé".
  for (size_t n = 0; n < most && at < text.size(); ++n) at += std::max<size_t>(Utf8Character(text.substr(at), code), 1);
  if (at < text.size()) text.resize(at);
}

void EncodeLayout(std::string& text, PageEncoding encoding) {
  if (encoding != PageEncoding::Utf8 || !HasHighBytes(text)) return;
  text = Cp437AsUtf8(text);
}

std::string_view Utf8CutLine(std::string_view read, size_t cut, size_t spaces) {
  // The min keeps the unsigned difference from wrapping: more than 255 spaces leave no room.
  const size_t room = MaxSettingText - std::min(spaces, MaxSettingText);

  // Where the cut at the end falls: before the character that would go on
  // past the room (at most three bytes back).
  size_t kept = std::min(read.size(), room);
  // With room for 255, a three-byte character starting at index 254 moves kept from 255 back to
  // 254.
  if (read.size() > room)
    for (int back = 0; back < 3 && kept > 0 && IsContinuation(read[kept]); ++back) --kept;
  char32_t code = 0;
  const bool whole = kept == std::min(read.size(), room) || Utf8Character(read.substr(kept), code) > room - kept;
  // The loop below relies on this test: in well-formed text each step is at least one byte.
  if (whole && IsWellFormedUtf8(read.substr(0, kept))) {
    size_t from = 0;
    for (size_t n = 0; n < cut && from < kept; ++n) from += Utf8Character(read.substr(from), code);
    return read.substr(from, kept - from);
  }
  return ByteBodyLine(read.substr(0, MaxSettingText), cut, spaces);  // not UTF-8
}
