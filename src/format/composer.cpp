#include "format/composer.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

#include "files/textfile_reader.h"
#include "format/body_listing.h"
#include "format/justify.h"
#include "format/page_format.h"
#include "format/text_writer.h"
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

// Lines laid out from the settings in the pages' format, as the text job
// writes them (each with the pages' line end), and where each of them is,
// for a watch that takes them one at a time.
struct LaidLines {
  std::string Bytes;
  std::vector<PageLine> Lines;  // without the line end

  // Adds a line of text after spaces spaces, then end.
  void Add(LineKind kind, size_t spaces, std::string_view text, std::string_view end) {
    Lines.push_back({Bytes.size(), spaces + text.size(), kind});
    Bytes.append(spaces, ' ');
    Bytes += text;
    Bytes += end;
  }
  void Add(const LaidLines& more) {
    for (const PageLine& l : more.Lines) Lines.push_back({Bytes.size() + l.From, l.Length, l.Kind});
    Bytes += more.Bytes;
  }
  void Clear() {
    Bytes.clear();
    Lines.clear();
  }
  uint16_t Count() const { return static_cast<uint16_t>(Lines.size()); }
};

// Text laid out from the settings, in the pages' encoding.
std::string Encoded(std::string text, PageEncoding encoding) {
  EncodeLayout(text, encoding);
  return text;
}

std::string DividerText(uint8_t ch, PageEncoding encoding) {
  return Encoded(std::string(PageTextWidth, static_cast<char>(ch)), encoding);
}

// What every page of one parity shares, laid out once per job: the header
// block, and the footer's bottom-header and divider lines. Only the fill
// lines and the page number differ from page to page.
struct ParityBlocks {
  LaidLines Header;
  LaidLines FooterTop;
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
  const PageEncoding encoding = format.Encoding;
  const std::string_view end = LineEndOf(format.LineEnds);
  const size_t margin = s.HeaderMargin;
  const uint8_t letter = HeaderLetter(s, page);
  const bool utf8 = WritesUtf8Texts(s, format);
  for (int i = 0; i < s.HeaderRows; ++i) b.Header.Add(LineKind::HeaderRow, 0, {}, end);
  if (!texts.Top.empty()) b.Header.Add(LineKind::TopHeader, margin, Justified(texts.Top, letter, format, utf8), end);
  b.Header.Add(LineKind::Divider, margin, DividerText(s.Divider, encoding), end);
  if (!texts.Sub.empty()) b.Header.Add(LineKind::SubHeader, margin, Justified(texts.Sub, letter, format, utf8), end);
  b.Header.Add(LineKind::HeaderGap, 0, {}, end);
  b.Header.Add(LineKind::HeaderGap, 0, {}, end);

  // Tested after justification: an empty bottom header still gives a line
  // when its letter pads it.
  const std::string bottom = Justified(texts.Bot, letter, format, utf8);
  if (!bottom.empty()) b.FooterTop.Add(LineKind::BottomHeader, std::max<size_t>(margin, 1), bottom, end);
  b.FooterTop.Add(LineKind::FootDivider, margin, DividerText(s.FootDivider, encoding), end);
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
  // The page-number text is encoded on each page only where the prefix
  // needs it: the digits, the fill and the NULs are ASCII. A UTF-8 prefix
  // is written as it is, justified by its columns.
  PageEncoding NumberEncoding = PageEncoding::Cp437;
  bool Utf8Number = false;
  std::string_view End, FeedEnd;  // the pages' line end, and their form feed's
  std::string Number;             // the page-number text
  LaidLines Footer;               // a page's footer block
  std::string Joined;             // a body line put together round its form feed
  std::string Indented;           // a body line behind its spaces, for a watch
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
  layout.Utf8Number = WritesUtf8Texts(s, format);
  layout.NumberEncoding =
      !layout.Utf8Number && (layout.PrefixFields || HasHighBytes(s.PagePrefix)) ? format.Encoding : PageEncoding::Cp437;
  layout.End = LineEndOf(format.LineEnds);
  layout.FeedEnd = FeedEndOf(format.LineEnds);
  layout.Number.reserve(2 * MaxSettingText);
  layout.Footer.Bytes.reserve(8 * MaxSettingText);
}

// Lines laid out from the settings: the text writer takes their bytes in
// one piece, any other watch one line at a time.
template <class Watch>
void PutLaid(Watch& watch, const LaidLines& laid) {
  if constexpr (requires { watch.Laid(laid.Bytes); }) {
    watch.Laid(laid.Bytes);
  } else {
    const std::string_view bytes = laid.Bytes;
    for (const PageLine& l : laid.Lines) watch.Line(l.Kind, bytes.substr(l.From, l.Length));
  }
}

template <class Watch>
void PutHeader(PageLayout& layout, Watch& watch, bool& needHeader, uint32_t page, uint16_t& used) {
  LayoutFields& f = layout.Fields;
  // The footer of the page takes its bottom header from the same blocks.
  if (layout.HeaderFields) layout.Blocks[Parity(page)] = LayOutPage(*f.Settings, *f.Format, page, f, true);
  const ParityBlocks& b = layout.Blocks[Parity(page)];
  PutLaid(watch, b.Header);
  used += b.Header.Count();
  needHeader = false;
}

// The footer block, the form feed its last line.
template <class Watch>
void PutFooter(const JobSettings& s, PageLayout& layout, Watch& watch, uint32_t& page, uint16_t used,
               bool& needHeader) {
  const std::string& prefix = layout.Fields.Settings->PagePrefix;  // as the layout's texts are
  const ParityBlocks& b = layout.Blocks[Parity(page)];
  LaidLines& foot = layout.Footer;
  foot.Clear();
  // Three lines are kept for the bottom header, the divider and the number.
  for (int fill = int{s.LinesPerPage} - (used + 3); fill > 0; --fill) foot.Add(LineKind::Fill, 0, {}, layout.End);
  foot.Add(b.FooterTop);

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
  foot.Add(LineKind::Number, s.HeaderMargin, number, layout.End);
  const char formFeed = static_cast<char>(FormFeed);
  foot.Add(LineKind::Feed, 0, std::string_view(&formFeed, 1), layout.FeedEnd);
  PutLaid(watch, foot);
  ++page;
  needHeader = true;
}

// A body line after spaces spaces: the text writer takes the two apart, any
// other watch the line as a page holds it, and of which kind (a wrapped
// line's that goes on in the next one, for a document's mark).
template <class Watch>
void PutBody(Watch& watch, std::string_view text, size_t spaces, std::string& indented,
             LineKind kind = LineKind::Body) {
  if constexpr (requires { watch.Body(text, spaces); }) {
    watch.Body(text, spaces);
  } else if (spaces == 0) {
    watch.Line(kind, text);
  } else {
    indented.assign(spaces, ' ');
    indented += text;
    watch.Line(kind, indented);
  }
}

}  // namespace

namespace {

// A line cut at the short string's length: counted, the first one's number
// kept. Out of the loop's way, as few lines are.
[[gnu::cold, gnu::noinline]] void NoteCutLine(JobLosses& losses, uint64_t line) {
  if (losses.CutLines++ == 0) losses.FirstCutLine = line;
}

// The body loop, from a page's place: the whole of a job, or the pages a
// watch asks for. Each line goes to watch as it is made, and at each
// page's end watch.PageEnded, with the input at the next page's first line
// (or past the line that page goes on with: watch.Next says which); false
// stops the loop there. The text job's watch is the text writer itself, so
// its loop calls no function through the watch; a code page 437 job's loop
// pays nothing for UTF-8's rules, nor a plain copy for a listing's. Gives
// the lines read.
template <bool Utf8, class Watch>
uint64_t ComposeFrom(const JobSettings& s, const PageFormat& format, const FieldFacts& facts, TextFile& in,
                     uint32_t page, const BodyPlace from, ProgressSink& progress, uint64_t nextReport,
                     JobLosses& losses, Watch& watch) {
  // from is a copy: a watch may move the place it came from (the index's
  // frontier) as pages end.
  uint16_t used = 0, bodyCount = 0, headerLines = 0;
  uint64_t linesDone = 0;
  bool needHeader = true;
  PageLayout layout;
  LayOutPages(s, format, page, layout, facts);

  // The shift of the body lines: characters cut from their start, or spaces
  // put in front (at most a short string: what is pushed past its end is lost).
  const size_t cut = s.LeftControl < 0 ? static_cast<size_t>(-int{s.LeftControl}) : 0;
  const size_t spaces = s.LeftControl > 0 ? std::min<size_t>(static_cast<size_t>(s.LeftControl), MaxSettingText) : 0;

  // A listing's lines: a wrapped one is read whole (up to WrappedLineRead)
  // and may end a page within it, where a watch that keeps places is told
  // where it starts.
  // A line that is stripped is read whole too, and cut only as it is left.
  const bool listing = ListsBody(format), wraps = format.Wrap != WrapMode::Cut, strips = listing && format.Strip;
  const bool places = wraps && watch.KeepsPlaces();
  BodyLister lister(format, facts.LastLine);
  std::string stripped;
  const size_t readMax = wraps || strips ? WrappedLineRead : Utf8 ? Utf8LineRead : MaxSettingText;
  uint32_t skip = from.Piece;
  uint64_t lineStart = from.Offset;
  const auto endPage = [&](uint32_t piece) {
    const uint32_t ended = page;
    PutFooter(s, layout, watch, page, used, needHeader);
    const uint16_t bodyLines = used - headerLines;
    bodyCount = used = 0;
    watch.Next = {piece > 0 ? lineStart : 0, from.Line + linesDone, piece};
    return watch.PageEnded(ended, headerLines, bodyLines);
  };
  const auto header = [&] {
    if (!needHeader) return;
    PutHeader(layout, watch, needHeader, page, used);
    headerLines = used;
  };

  TextLine line;
  for (;;) {
    if (places) lineStart = ReadOffset(in);
    if (!ReadLine(in, readMax, line)) break;
    // Only a line of the short string's length or more may have lost its
    // end: the reader's cut, or (in UTF-8) the cut at 255 bytes.
    if (line.Text.size() >= MaxSettingText) [[unlikely]]
      if (line.Cut || (readMax < WrappedLineRead && line.Text.size() > MaxSettingText))
        NoteCutLine(losses, from.Line + linesDone + 1);
    std::string_view body = line.Text;
    if (strips) [[unlikely]] {
      body = StrippedLine(body, CharsetOf(format.Encoding), stripped);
      if (!wraps && body.size() > MaxSettingText) {
        if (!line.Cut) NoteCutLine(losses, from.Line + linesDone + 1);
        body = body.substr(0, Utf8 ? Utf8LineRead : MaxSettingText);
      }
    }
    if (wraps) {
      body = CutLineStart(body, cut, CharsetOf(format.Encoding));
    } else if constexpr (Utf8) {
      body = Utf8BodyLine(body, cut, spaces);
    } else {
      body = ByteBodyLine(body, cut, spaces);
    }
    // A form feed ends the page after this line; only the first one goes.
    const size_t ff = line.FormFeed ? body.find(static_cast<char>(FormFeed)) : std::string_view::npos;
    if (ff != std::string_view::npos) [[unlikely]] {
      layout.Joined.assign(body.substr(0, ff));
      layout.Joined += body.substr(ff + 1);
      body = layout.Joined;
    }
    if (!listing) {
      header();
      PutBody(watch, body, spaces, layout.Indented);
      ++bodyCount;
      ++used;
    } else {
      const size_t pieces = lister.Lay(body, spaces, from.Line + linesDone + 1);
      for (size_t i = skip; i < pieces; ++i) {
        header();
        PutBody(watch, lister.Piece(i), 0, layout.Indented, i + 1 < pieces ? LineKind::BodyGoesOn : LineKind::Body);
        ++bodyCount;
        ++used;
        if (i + 1 < pieces && bodyCount >= s.BodyLength && !endPage(static_cast<uint32_t>(i + 1))) return linesDone + 1;
      }
      skip = 0;
    }

    ++linesDone;
    if (ff != std::string_view::npos) bodyCount = std::max<uint16_t>(bodyCount, s.BodyLength);
    if (bodyCount >= s.BodyLength && !endPage(0)) return linesDone;
    if (linesDone >= nextReport) nextReport = progress.Tell(linesDone);
  }
  if (used > 0) endPage(0);
  return linesDone;
}

// A watched run tells no one how far it got.
struct NoProgress final : ProgressSink {
  uint64_t Begin(uint32_t) override { return ProgressNever; }
  uint64_t Tell(uint64_t) override { return ProgressNever; }
  void End(uint64_t) override {}
};

// The loop for the format.
template <class Watch>
uint64_t ComposeInFormat(const JobSettings& s, const PageFormat& format, const FieldFacts& facts, TextFile& in,
                         uint32_t page, const BodyPlace& from, ProgressSink& progress, uint64_t nextReport,
                         JobLosses& losses, Watch& watch) {
  if (format.Encoding == PageEncoding::Utf8)
    return ComposeFrom<true>(s, format, facts, in, page, from, progress, nextReport, losses, watch);
  return ComposeFrom<false>(s, format, facts, in, page, from, progress, nextReport, losses, watch);
}

// A whole job: the progress begun, the pages from the first, the input
// closed (and out, where the pages go to a file), the progress ended; gives
// what the pages do not hold of the input.
template <class Watch>
JobLosses ComposeJob(const JobSettings& s, const PageFormat& format, const FieldFacts& facts, TextFile& in,
                     TextFile* out, uint32_t total, ProgressSink& progress, Watch& watch) {
  JobLosses losses;
  const uint64_t nextReport = progress.Begin(total);
  // The numbers' width is the last line's: a count the job was given serves.
  FieldFacts counted;
  const bool count = facts.LastLine == 0 && total > 0 && format.NumberStep > 0;
  if (count) counted = facts, counted.LastLine = total;
  const uint64_t linesDone = ComposeInFormat(s, format, count ? counted : facts, in, FirstPageOf(s, facts), BodyPlace{},
                                             progress, nextReport, losses, watch);
  // The 26 is in the line read last, or starts the next one. One at the
  // very end (as DOS ends a text file) drops nothing.
  TextEnd end;
  if (StoppedAtEndOfText(in, end) && end.After > 0) {
    losses.EndOfTextLine = linesDone + (end.InLine ? 0 : 1);
    losses.AfterEndOfText = end.After;
  }
  CloseFile(in);
  if (out != nullptr) CloseFile(*out);
  progress.End(linesDone);
  return losses;
}

// The lines of a footer, its form feed not counted.
struct FooterLines {
  uint32_t Lines = 0;
  void Line(LineKind kind, std::string_view) { Lines += kind == LineKind::Feed ? 0 : 1; }
};

}  // namespace

JobLosses ComposePages(const JobSettings& s, const PageFormat& format, TextFile& in, TextFile& out, uint32_t total,
                       ProgressSink& progress, const FieldFacts& facts, uint64_t* pages) {
  const auto compose = [&](auto& writer) {
    const JobLosses losses = ComposeJob(s, format, facts, in, &out, total, progress, writer);
    if (pages != nullptr) *pages = writer.Pages;
    return losses;
  };
  if (format.LineEnds == PageLineEnds::CrLf) {
    TextPageWriter<PageLineEnds::CrLf> writer(out);
    return compose(writer);
  }
  TextPageWriter<PageLineEnds::Lf> writer(out);
  return compose(writer);
}

JobLosses ComposeWatchedPages(const JobSettings& s, const PageFormat& format, TextFile& in, uint32_t total,
                              ProgressSink& progress, PageWatch& watch, const FieldFacts& facts) {
  return ComposeJob(s, format, facts, in, nullptr, total, progress, watch);
}

uint64_t ComposePagesFrom(const JobSettings& s, const PageFormat& format, TextFile& in, uint32_t firstPage,
                          PageWatch& watch, const FieldFacts& facts, const BodyPlace& from) {
  NoProgress none;
  JobLosses unused;  // the lines count from the page, not the input's start
  return ComposeInFormat(s, format, facts, in, firstPage, from, none, ProgressNever, unused, watch);
}

void ComposeLayoutOnly(const JobSettings& s, const PageFormat& format, uint32_t firstPage, uint64_t pages,
                       PageWatch& watch, const FieldFacts& facts) {
  PageLayout layout;
  LayOutPages(s, format, firstPage, layout, facts);
  uint32_t page = firstPage;
  bool needHeader = true;
  for (uint64_t n = 0; n < pages; ++n) {
    const uint32_t number = page;
    uint16_t used = 0;
    PutHeader(layout, watch, needHeader, page, used);
    const uint16_t headerLines = used;
    PutFooter(s, layout, watch, page, UINT16_MAX, needHeader);  // as full as a page gets: no fill
    if (!watch.PageEnded(number, headerLines, 0)) return;
  }
}

uint32_t FullPageLines(const JobSettings& s, const PageFormat& format) {
  uint32_t longest = 0;
  for (uint32_t page = 0; page < 2; ++page) {
    PageLayout layout;
    LayOutPages(s, format, page, layout, FieldFacts{});
    const ParityBlocks& b = layout.Blocks[Parity(page)];
    const uint16_t body = std::max<uint16_t>(s.BodyLength, 1);  // a page holds a line at least
    const uint16_t used = static_cast<uint16_t>(b.Header.Count() + body);
    uint32_t number = page;
    bool needHeader = false;
    FooterLines foot;
    PutFooter(s, layout, foot, number, used, needHeader);
    longest = std::max(longest, uint32_t{b.Header.Count()} + body + foot.Lines);
  }
  return longest;
}
