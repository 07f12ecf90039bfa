#include "format/composer.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "format/justify.h"

namespace {

constexpr uint8_t FormFeed = 12;

bool IsEven(uint32_t page) { return page % 2 == 0; }

// The letter of a header-letter setting is its first character; an empty
// setting names no mode, so the texts stay as they are.
uint8_t HeaderLetter(const JobSettings& s, uint32_t page) {
  const std::string& letter = IsEven(page) ? s.EvenJustify : s.OddJustify;
  return letter.empty() ? ' ' : static_cast<uint8_t>(letter[0]);
}

std::string Justified(const std::string& text, uint8_t letter) {
  std::string copy = text;
  Justify(letter, ' ', PageTextWidth, copy);
  return copy;
}

void PutSpaces(TextFile& out, int count) {
  if (count > 0) PutText(out, std::string_view(), count);
}

void PutMargin(const JobSettings& s, TextFile& out) { PutSpaces(out, s.HeaderMargin); }

void PutDividerLine(const JobSettings& s, TextFile& out, uint8_t ch) {
  char line[PageTextWidth];
  std::fill(std::begin(line), std::end(line), static_cast<char>(ch));
  PutMargin(s, out);
  PutText(out, std::string_view(line, PageTextWidth));
  EndLine(out);
}

void PutTextLine(const JobSettings& s, TextFile& out, const std::string& text) {
  PutMargin(s, out);
  PutText(out, text);
  EndLine(out);
}

}  // namespace

void WritePageHeader(const JobSettings& s, TextFile& out, bool& needHeader, uint32_t page, uint16_t& used) {
  const uint8_t letter = HeaderLetter(s, page);
  for (int i = 0; i < s.HeaderRows; ++i) EndLine(out);
  used += s.HeaderRows;
  if (!s.TopHeader.empty()) {
    PutTextLine(s, out, Justified(s.TopHeader, letter));
    ++used;
  }
  PutDividerLine(s, out, s.Divider);
  ++used;
  if (!s.SubHeader.empty()) {
    PutTextLine(s, out, Justified(s.SubHeader, letter));
    ++used;
  }
  EndLine(out);
  EndLine(out);
  used += 2;
  needHeader = false;
}

void WritePageFooter(const JobSettings& s, TextFile& out, uint32_t& page, uint16_t used, bool& needHeader) {
  // Three lines are kept for the bottom header, the divider and the number.
  for (int fill = int{s.LinesPerPage} - (used + 3); fill > 0; --fill) EndLine(out);

  // Tested after justification: an empty bottom header still gives a line
  // when its letter pads it.
  const std::string bottom = Justified(s.BotHeader, HeaderLetter(s, page));
  if (!bottom.empty()) {
    PutSpaces(out, std::max<int>(s.HeaderMargin, 1));
    PutText(out, bottom);
    EndLine(out);
  }
  PutDividerLine(s, out, s.FootDivider);

  std::string number = s.PagePrefix + std::to_string(page);
  Justify(IsEven(page) ? s.EvenNumberJustify : s.OddNumberJustify, ' ', PageTextWidth, number);
  PutTextLine(s, out, number);

  PutChar(out, FormFeed);
  EndLine(out);
  ++page;
  needHeader = true;
}

namespace {

// The body loop, from a page's first line: the whole of a job, or the pages
// a watch asks for. onPage(page, headerLines, bodyLines) is called at each
// page's end with the input at the next page's first line; false stops the
// loop there. The job's onPage is a constant true, so its loop pays nothing
// for the watch. Gives the lines done.
template <class OnPage>
uint64_t ComposeFrom(const JobSettings& s, TextFile& in, TextFile& out, uint32_t page, ProgressSink& progress,
                     uint64_t nextReport, OnPage onPage) {
  uint16_t used = 0, bodyCount = 0, headerLines = 0;
  uint64_t linesDone = 0;
  bool needHeader = true;

  std::string line, shifted;
  shifted.reserve(MaxSettingText);
  while (!AtEnd(in)) {
    if (needHeader) {
      WritePageHeader(s, out, needHeader, page, used);
      headerLines = used;
    }
    ReadText(in, MaxSettingText, line);
    SkipLine(in);

    // The shifted line, without copying it where that can be helped.
    std::string_view body = line;
    if (s.LeftControl < 0) {
      body.remove_prefix(std::min<size_t>(body.size(), static_cast<size_t>(-int{s.LeftControl})));
    } else if (s.LeftControl > 0) {
      // At most a short string: what is pushed past the end is lost.
      const size_t spaces = std::min<size_t>(static_cast<size_t>(s.LeftControl), MaxSettingText);
      shifted.assign(spaces, ' ');
      shifted.append(line, 0, MaxSettingText - spaces);
      body = shifted;
    }
    // A form feed ends the page after this line; only the first one goes.
    if (const size_t ff = body.find(static_cast<char>(FormFeed)); ff != std::string_view::npos) {
      PutText(out, body.substr(0, ff));
      body.remove_prefix(ff + 1);
      bodyCount = s.BodyLength;
    }
    PutText(out, body);
    EndLine(out);

    ++linesDone;
    ++bodyCount;
    ++used;
    if (bodyCount >= s.BodyLength) {
      const uint32_t ended = page;
      WritePageFooter(s, out, page, used, needHeader);
      const uint16_t bodyLines = used - headerLines;
      bodyCount = used = 0;
      if (!onPage(ended, headerLines, bodyLines)) return linesDone;
    }
    if (linesDone >= nextReport) nextReport = progress.Tell(linesDone);
  }
  if (used > 0) {
    const uint32_t ended = page;
    WritePageFooter(s, out, page, used, needHeader);
    onPage(ended, headerLines, static_cast<uint16_t>(used - headerLines));
  }
  return linesDone;
}

// A watched run tells no one how far it got.
struct NoProgress final : ProgressSink {
  uint64_t Begin(uint32_t) override { return ProgressNever; }
  uint64_t Tell(uint64_t) override { return ProgressNever; }
  void End(uint64_t) override {}
};

}  // namespace

void ComposePages(const JobSettings& s, TextFile& in, TextFile& out, uint32_t total, ProgressSink& progress) {
  const uint64_t nextReport = progress.Begin(total);
  const uint64_t linesDone =
      ComposeFrom(s, in, out, s.PageStart, progress, nextReport, [](uint32_t, uint16_t, uint16_t) { return true; });
  CloseFile(in);
  CloseFile(out);
  progress.End(linesDone);
}

void ComposePagesFrom(const JobSettings& s, TextFile& in, TextFile& out, uint32_t firstPage, PageWatch& watch) {
  NoProgress none;
  ComposeFrom(s, in, out, firstPage, none, ProgressNever,
              [&](uint32_t page, uint16_t headerLines, uint16_t bodyLines) {
                return watch.PageEnded(page, headerLines, bodyLines);
              });
}
