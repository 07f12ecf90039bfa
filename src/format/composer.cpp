#include "format/composer.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "files/textfile_reader.h"
#include "files/textfile_writer.h"
#include "format/justify.h"
#include "format/page_format.h"
#include "settings/settings_table.h"

namespace {

bool IsEven(uint32_t page) { return page % 2 == 0; }
size_t Parity(uint32_t page) { return page % 2; }

// The letter of a header-letter setting is its first character; an empty
// setting names no mode, so the texts stay as they are.
uint8_t HeaderLetter(const JobSettings& s, uint32_t page) {
  const std::string& letter = IsEven(page) ? s.EvenJustify : s.OddJustify;
  return letter.empty() ? ' ' : static_cast<uint8_t>(letter[0]);
}

// A header text justified, in the pages' encoding: UTF-8 texts are
// justified by columns and written as they are.
std::string Justified(const std::string& text, uint8_t letter, const PageFormat& format, bool utf8Texts) {
  std::string copy = text;
  if (utf8Texts) {
    JustifyUtf8(letter, ' ', PageTextWidth, copy);
  } else {
    Justify(letter, ' ', PageTextWidth, copy);
    EncodeLayout(copy, format.Encoding);
  }
  return copy;
}

// Lines are laid out in memory with the job's line end.
void AddMargin(const JobSettings& s, std::string& to) { to.append(s.HeaderMargin, ' '); }

void AddTextLine(const JobSettings& s, const std::string& text, std::string_view end, std::string& to) {
  AddMargin(s, to);
  to += text;
  to += end;
}

void AddDividerLine(const JobSettings& s, uint8_t ch, const PageFormat& format, std::string& to) {
  AddMargin(s, to);
  std::string one(1, static_cast<char>(ch));
  EncodeLayout(one, format.Encoding);
  for (int i = 0; i < PageTextWidth; ++i) to += one;
  to += LineEndOf(format.LineEnds);
}

// What every page of one parity shares, laid out once per job: the header
// block, and the footer's bottom-header and divider lines, in the job's
// encoding. Only the fill lines and the page number differ from page to
// page.
struct ParityBlocks {
  std::string Header;
  uint16_t HeaderLines = 0;
  std::string FooterTop;
  uint8_t NumberLetter = 0;
};

// The three header texts of a page: the settings, or what their words fill
// in.
struct HeaderTexts {
  const std::string& Top;
  const std::string& Sub;
  const std::string& Bot;
};

ParityBlocks LayOutParity(const JobSettings& s, const PageFormat& format, uint32_t page, const HeaderTexts& texts) {
  ParityBlocks b;
  const std::string_view end = LineEndOf(format.LineEnds);
  const uint8_t letter = HeaderLetter(s, page);
  const bool utf8 = WritesUtf8Texts(s, format);
  for (int i = 0; i < s.HeaderRows; ++i) b.Header += end;
  b.HeaderLines = s.HeaderRows;
  if (!texts.Top.empty()) {
    AddTextLine(s, Justified(texts.Top, letter, format, utf8), end, b.Header);
    ++b.HeaderLines;
  }
  AddDividerLine(s, s.Divider, format, b.Header);
  ++b.HeaderLines;
  if (!texts.Sub.empty()) {
    AddTextLine(s, Justified(texts.Sub, letter, format, utf8), end, b.Header);
    ++b.HeaderLines;
  }
  b.Header += end;
  b.Header += end;
  b.HeaderLines += 2;

  // Tested after justification: an empty bottom header still gives a line
  // when its letter pads it.
  const std::string bottom = Justified(texts.Bot, letter, format, utf8);
  if (!bottom.empty()) {
    b.FooterTop.append(std::max<size_t>(s.HeaderMargin, 1), ' ');
    b.FooterTop += bottom;
    b.FooterTop += end;
  }
  AddDividerLine(s, s.FootDivider, format, b.FooterTop);
  b.NumberLetter = IsEven(page) ? s.EvenNumberJustify : s.OddNumberJustify;
  return b;
}

// The words of the headers and the prefix, found once for a job.
struct LayoutFields {
  const JobSettings* Settings = nullptr;
  const PageFormat* Format = nullptr;
  uint32_t LastPage = 0;
  FieldText Top, Sub, Bot, Prefix;
  std::string FilledTop, FilledSub, FilledBot;
};

// A job's layout, [0] for even pages and [1] for odd ones, with the room the
// footers are made in, so that a page costs no memory request.
struct PageLayout {
  ParityBlocks Blocks[2];
  std::string_view End;  // the job's line end
  // The page-number text is encoded on each page only where the prefix
  // needs it: the digits, the fill and the NULs are ASCII. A UTF-8 prefix
  // is written as it is, justified by its columns.
  PageEncoding NumberEncoding = PageEncoding::Cp437;
  bool Utf8Number = false;
  std::string Number;  // the page-number text
  std::string Footer;  // a page's footer block
  // Headers with words are laid out again for each page, a prefix with
  // words filled in for each; a layout without them pays one test a page.
  bool HeaderFields = false, PrefixFields = false;
  LayoutFields Fields;
  // Texts of code page 437 as UTF-8, where the words of UTF-8 pages need
  // them (Fields.Settings then points here).
  JobSettings Utf8Settings;
};

ParityBlocks LayOutPage(const JobSettings& s, const PageFormat& format, uint32_t page, LayoutFields& f, bool fields) {
  if (!fields) return LayOutParity(s, format, page, {s.TopHeader, s.SubHeader, s.BotHeader});
  FillPage(f.Top, page, f.LastPage, PageTextWidth, f.FilledTop);
  FillPage(f.Sub, page, f.LastPage, PageTextWidth, f.FilledSub);
  FillPage(f.Bot, page, f.LastPage, PageTextWidth, f.FilledBot);
  return LayOutParity(s, format, page, {f.FilledTop, f.FilledSub, f.FilledBot});
}

void LayOutPages(const JobSettings& settings, const PageFormat& format, uint32_t page, PageLayout& layout,
                 const FieldFacts& facts) {
  // The words of UTF-8 pages keep every character: texts of code page 437
  // around them are laid out as their UTF-8.
  const bool utf8Words = format.Encoding == PageEncoding::Utf8 && !settings.Utf8Texts && LayoutHasFields(settings);
  if (utf8Words) {
    layout.Utf8Settings = settings;
    TextsToUtf8(layout.Utf8Settings);
  }
  const JobSettings& s = utf8Words ? layout.Utf8Settings : settings;
  layout.HeaderFields = HasFieldWords(s.TopHeader) || HasFieldWords(s.SubHeader) || HasFieldWords(s.BotHeader);
  layout.PrefixFields = HasFieldWords(s.PagePrefix);
  LayoutFields& f = layout.Fields;
  f.Settings = &s;
  f.Format = &format;
  f.LastPage = facts.LastPage;
  FieldFacts words = facts;
  words.Utf8Texts = WritesUtf8Texts(s, format);
  if (layout.HeaderFields) {
    f.Top = PrepareFields(s.TopHeader, words);
    f.Sub = PrepareFields(s.SubHeader, words);
    f.Bot = PrepareFields(s.BotHeader, words);
  }
  if (layout.PrefixFields) f.Prefix = PrepareFields(s.PagePrefix, words);
  layout.Blocks[Parity(page)] = LayOutPage(s, format, page, f, layout.HeaderFields);
  layout.Blocks[Parity(page + 1)] = LayOutPage(s, format, page + 1, f, layout.HeaderFields);
  layout.End = LineEndOf(format.LineEnds);
  layout.Utf8Number = WritesUtf8Texts(s, format);
  layout.NumberEncoding =
      !layout.Utf8Number && (layout.PrefixFields || HasHighBytes(s.PagePrefix)) ? format.Encoding : PageEncoding::Cp437;
  layout.Number.reserve(2 * MaxSettingText);
  layout.Footer.reserve(8 * MaxSettingText);
}

void PutHeader(PageLayout& layout, TextFile& out, bool& needHeader, uint32_t page, uint16_t& used) {
  LayoutFields& f = layout.Fields;
  // The footer of the page takes its bottom header from the same blocks.
  if (layout.HeaderFields) layout.Blocks[Parity(page)] = LayOutPage(*f.Settings, *f.Format, page, f, true);
  const ParityBlocks& b = layout.Blocks[Parity(page)];
  PutText(out, b.Header);
  used += b.HeaderLines;
  needHeader = false;
}

void PutFooter(const JobSettings& s, PageLayout& layout, TextFile& out, uint32_t& page, uint16_t used,
               bool& needHeader) {
  const std::string& prefix = layout.Fields.Settings->PagePrefix;  // as the layout's texts are
  const ParityBlocks& b = layout.Blocks[Parity(page)];
  std::string& foot = layout.Footer;
  foot.clear();
  // Three lines are kept for the bottom header, the divider and the number.
  for (int fill = int{s.LinesPerPage} - (used + 3); fill > 0; --fill) foot += layout.End;
  foot += b.FooterTop;

  std::string& number = layout.Number;
  char digits[16];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, page);
  if (!layout.PrefixFields) {
    number.assign(prefix);
    number.append(digits, end);
  } else {
    // A prefix that holds the page's number gets none after it.
    FillPage(layout.Fields.Prefix, page, layout.Fields.LastPage, PageTextWidth, number);
    if (!layout.Fields.Prefix.HasPage) number.append(digits, end);
  }
  if (layout.Utf8Number)
    JustifyUtf8(b.NumberLetter, ' ', PageTextWidth, number);
  else
    Justify(b.NumberLetter, ' ', PageTextWidth, number);
  EncodeLayout(number, layout.NumberEncoding);
  AddTextLine(s, number, layout.End, foot);

  // A DOS page's form feed has its line; with LF the form feed alone ends
  // the page, as printers' text filters and enscript expect (a line end
  // after it would be a blank sheet).
  foot += static_cast<char>(FormFeed);
  if (layout.End == LineEnd) foot += layout.End;
  PutText(out, foot);
  ++page;
  needHeader = true;
}

}  // namespace

void WritePageHeader(const JobSettings& s, const PageFormat& format, TextFile& out, bool& needHeader, uint32_t page,
                     uint16_t& used, const FieldFacts& facts) {
  PageLayout layout;
  LayOutPages(s, format, page, layout, facts);
  PutHeader(layout, out, needHeader, page, used);
}

void WritePageFooter(const JobSettings& s, const PageFormat& format, TextFile& out, uint32_t& page, uint16_t used,
                     bool& needHeader, const FieldFacts& facts) {
  PageLayout layout;
  LayOutPages(s, format, page, layout, facts);
  PutFooter(s, layout, out, page, used, needHeader);
}

namespace {

// A line cut at the short string's length: counted, the first one's number
// kept. Out of the loop's way, as few lines are.
[[gnu::cold, gnu::noinline]] void NoteCutLine(JobLosses& losses, uint64_t line) {
  if (losses.CutLines++ == 0) losses.FirstCutLine = line;
}

// The body loop, from a page's first line: the whole of a job, or the pages
// a watch asks for. onPage(page, headerLines, bodyLines) is called at each
// page's end with the input at the next page's first line; false stops the
// loop there. The job's onPage is a constant true, so its loop pays nothing
// for the watch; a code page 437 job's loop pays nothing for UTF-8's rules,
// and one with CR LF line ends nothing for another line end. Gives the
// lines done.
template <bool Utf8, bool CrLf, class OnPage>
uint64_t ComposeFrom(const JobSettings& s, const PageFormat& format, const FieldFacts& facts, TextFile& in,
                     TextFile& out, uint32_t page, ProgressSink& progress, uint64_t nextReport, JobLosses& losses,
                     OnPage onPage) {
  uint16_t used = 0, bodyCount = 0, headerLines = 0;
  uint64_t linesDone = 0;
  bool needHeader = true;
  PageLayout layout;
  LayOutPages(s, format, page, layout, facts);

  // The shift of the body lines: characters cut from their start, or spaces
  // put in front (at most a short string: what is pushed past its end is lost).
  const size_t cut = s.LeftControl < 0 ? static_cast<size_t>(-int{s.LeftControl}) : 0;
  const size_t spaces = s.LeftControl > 0 ? std::min<size_t>(static_cast<size_t>(s.LeftControl), MaxSettingText) : 0;
  const auto putLine = [&out](std::string_view text, int width) {
    if constexpr (CrLf)
      PutLine(out, text, width);
    else
      PutLineLf(out, text, width);
  };

  TextLine line;
  while (ReadLine(in, Utf8 ? Utf8LineRead : MaxSettingText, line)) {
    if (needHeader) {
      PutHeader(layout, out, needHeader, page, used);
      headerLines = used;
    }
    // Only a line of the short string's length or more may have lost its
    // end: the reader's cut, or (in UTF-8) the cut at 255 bytes.
    if (line.Text.size() >= MaxSettingText) [[unlikely]]
      if (line.Cut || line.Text.size() > MaxSettingText) NoteCutLine(losses, linesDone + 1);
    std::string_view body = line.Text;
    if constexpr (Utf8) {
      body = Utf8BodyLine(body, cut, spaces);
    } else {
      body = ByteBodyLine(body, cut, spaces);
    }
    // A form feed ends the page after this line; only the first one goes.
    const size_t ff = line.FormFeed ? body.find(static_cast<char>(FormFeed)) : std::string_view::npos;
    if (ff != std::string_view::npos) {
      PutText(out, body.substr(0, ff), static_cast<int>(spaces + ff));
      putLine(body.substr(ff + 1), 0);
      bodyCount = s.BodyLength;
    } else {
      putLine(body, static_cast<int>(spaces + body.size()));
    }

    ++linesDone;
    ++bodyCount;
    ++used;
    if (bodyCount >= s.BodyLength) {
      const uint32_t ended = page;
      PutFooter(s, layout, out, page, used, needHeader);
      const uint16_t bodyLines = used - headerLines;
      bodyCount = used = 0;
      if (!onPage(ended, headerLines, bodyLines)) return linesDone;
    }
    if (linesDone >= nextReport) nextReport = progress.Tell(linesDone);
  }
  if (used > 0) {
    const uint32_t ended = page;
    PutFooter(s, layout, out, page, used, needHeader);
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

// The loop for the format.
template <class OnPage>
uint64_t ComposeInFormat(const JobSettings& s, const PageFormat& format, const FieldFacts& facts, TextFile& in,
                         TextFile& out, uint32_t page, ProgressSink& progress, uint64_t nextReport, JobLosses& losses,
                         OnPage onPage) {
  const bool utf8 = format.Encoding == PageEncoding::Utf8, crLf = format.LineEnds == PageLineEnds::CrLf;
  if (utf8 && crLf)
    return ComposeFrom<true, true>(s, format, facts, in, out, page, progress, nextReport, losses, onPage);
  if (utf8) return ComposeFrom<true, false>(s, format, facts, in, out, page, progress, nextReport, losses, onPage);
  if (crLf) return ComposeFrom<false, true>(s, format, facts, in, out, page, progress, nextReport, losses, onPage);
  return ComposeFrom<false, false>(s, format, facts, in, out, page, progress, nextReport, losses, onPage);
}

// The lines of text, line ends counted.
uint32_t LinesIn(std::string_view text) { return static_cast<uint32_t>(std::count(text.begin(), text.end(), '\n')); }

}  // namespace

namespace {

// A whole job: the progress begun, the pages from the first, both files
// closed, the progress ended; gives what the pages do not hold of the input.
template <class OnPage>
JobLosses ComposeJob(const JobSettings& s, const PageFormat& format, const FieldFacts& facts, TextFile& in,
                     TextFile& out, uint32_t total, ProgressSink& progress, OnPage onPage) {
  JobLosses losses;
  const uint64_t nextReport = progress.Begin(total);
  const uint64_t linesDone =
      ComposeInFormat(s, format, facts, in, out, s.PageStart, progress, nextReport, losses, onPage);
  // The 26 is in the line read last, or starts the next one. One at the
  // very end (as DOS ends a text file) drops nothing.
  TextEnd end;
  if (StoppedAtEndOfText(in, end) && end.After > 0) {
    losses.EndOfTextLine = linesDone + (end.InLine ? 0 : 1);
    losses.AfterEndOfText = end.After;
  }
  CloseFile(in);
  CloseFile(out);
  progress.End(linesDone);
  return losses;
}

}  // namespace

JobLosses ComposePages(const JobSettings& s, const PageFormat& format, TextFile& in, TextFile& out, uint32_t total,
                       ProgressSink& progress, const FieldFacts& facts) {
  return ComposeJob(s, format, facts, in, out, total, progress, [](uint32_t, uint16_t, uint16_t) { return true; });
}

JobLosses ComposeWatchedPages(const JobSettings& s, const PageFormat& format, TextFile& in, TextFile& out,
                              uint32_t total, ProgressSink& progress, PageWatch& watch, const FieldFacts& facts) {
  return ComposeJob(s, format, facts, in, out, total, progress,
                    [&](uint32_t page, uint16_t headerLines, uint16_t bodyLines) {
                      return watch.PageEnded(page, headerLines, bodyLines);
                    });
}

void ComposePagesFrom(const JobSettings& s, const PageFormat& format, TextFile& in, TextFile& out, uint32_t firstPage,
                      PageWatch& watch, const FieldFacts& facts) {
  NoProgress none;
  JobLosses unused;  // the lines count from the page, not the input's start
  ComposeInFormat(s, format, facts, in, out, firstPage, none, ProgressNever, unused,
                  [&](uint32_t page, uint16_t headerLines, uint16_t bodyLines) {
                    return watch.PageEnded(page, headerLines, bodyLines);
                  });
}

uint32_t FullPageLines(const JobSettings& s, const PageFormat& format) {
  uint32_t longest = 0;
  for (uint32_t page = 0; page < 2; ++page) {
    PageLayout layout;
    LayOutPages(s, format, page, layout, FieldFacts{});
    const ParityBlocks& b = layout.Blocks[Parity(page)];
    const uint16_t body = std::max<uint16_t>(s.BodyLength, 1);  // a page holds a line at least
    const uint16_t used = static_cast<uint16_t>(b.HeaderLines + body);
    uint32_t number = page;
    bool needHeader = false;
    IoState io;
    TextFile foot;
    std::string footer;
    OpenInMemory(io, foot, &footer);
    PutFooter(s, layout, foot, number, used, needHeader);
    CloseFile(foot);
    // The form feed's line end, if any, starts the next sheet.
    longest = std::max(
        longest, uint32_t{b.HeaderLines} + body + LinesIn(std::string_view(footer).substr(0, footer.rfind('\f'))));
  }
  return longest;
}
