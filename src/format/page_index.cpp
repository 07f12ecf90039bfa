#include "format/page_index.h"

#include <algorithm>
#include <utility>

#include "files/textfile_reader.h"
#include "format/composer.h"
#include "format/job_start.h"
#include "format/job_survey.h"

namespace {

// Pages a count of {pages} indexes between two words to its watcher: a few
// milliseconds' work.
constexpr uint64_t CountStep = 256;

// Keeps the start of page, if the stride takes it.
void KeepStart(PageIndex& idx, uint64_t page, const BodyPlace& place) {
  if (page % idx.Stride != 0) return;
  if (idx.Starts.size() >= idx.MaxStarts) {
    // Every other start goes: what stays is every page of twice the stride.
    size_t kept = 0;
    for (size_t k = 0; k < idx.Starts.size(); k += 2) idx.Starts[kept++] = idx.Starts[k];
    idx.Starts.resize(kept);
    idx.Stride *= 2;
    if (page % idx.Stride != 0) return;
  }
  idx.Starts.push_back(place);
}

// Indexes each page as it ends, up to Until pages.
// The frontier page has just been composed to its end: it is counted, and
// where the next one starts is kept where the stride says and wherever the
// pass stops, since the frontier must be exact there. False at the input's
// end.
bool FrontierPageEnded(PageIndex& idx, const BodyPlace& next, bool stop) {
  ++idx.Ended;
  if (next.Piece == 0 && AtEnd(idx.Input)) {
    idx.Complete = true;
    return false;
  }
  // The place costs a system call: asked only where it is kept. A page
  // that begins within a line starts where the line does.
  if (stop || idx.Ended % idx.Stride == 0) {
    idx.Frontier = next;
    if (next.Piece == 0) idx.Frontier.Offset = ReadOffset(idx.Input);
    KeepStart(idx, idx.Ended, idx.Frontier);
  }
  return true;
}

struct IndexWatch final : PageWatch {
  PageIndex& Idx;
  uint64_t Until;
  IndexWatch(PageIndex& idx, uint64_t until) : Idx(idx), Until(until) {}

  bool Stopped = false;  // by Until, not by the input's end
  bool KeepsPlaces() const override { return true; }
  bool PageEnded(uint32_t, uint16_t, uint16_t) override {
    const bool stop = Idx.Ended + 1 >= Until;
    const bool more = FrontierPageEnded(Idx, Next, stop);
    Stopped = more && stop;
    return more && !stop;
  }
};

// Each page in memory handed to a look; the pages not indexed yet move the
// frontier on.
struct LookWatch final : PageWatch {
  PageIndex& Idx;
  const PageLook& Look;
  uint64_t Page;
  PageText Text;
  bool Taken = false;
  LookWatch(PageIndex& idx, const PageLook& look, uint64_t page) : Idx(idx), Look(look), Page(page) {}

  void Line(LineKind kind, std::string_view text) override { Text.Add(kind, text); }
  bool KeepsPlaces() const override { return true; }
  bool PageEnded(uint32_t number, uint16_t, uint16_t) override {
    Text.Number = number;
    Taken = Look(Page, Text);
    Text.Clear();
    const bool more = Page == Idx.Ended ? FrontierPageEnded(Idx, Next, Taken) : true;
    ++Page;
    return more && !Taken;
  }
};

// Stops after Pages pages, their lines kept in *Into, if any.
struct CountWatch final : PageWatch {
  uint64_t Pages;
  PageText* Into;
  CountWatch(uint64_t pages, PageText* into) : Pages(pages), Into(into) {}

  void Line(LineKind kind, std::string_view text) override {
    if (Into != nullptr) Into->Add(kind, text);
  }
  bool KeepsPlaces() const override { return true; }
  bool PageEnded(uint32_t, uint16_t, uint16_t) override { return --Pages > 0; }
};

// Where the page after those watch composed begins, the input put there: a
// page that begins within a line reads that line again.
BodyPlace FromHere(PageIndex& idx, const CountWatch& watch) {
  if (watch.Next.Piece > 0) SeekRead(idx.Input, watch.Next.Offset);
  return watch.Next;
}

// The input ends before page (it has shrunk since it was indexed): the count
// ends there, and so does the {pages} of the pages composed from now on.
// Gives false, as for a page the job does not have.
bool EndsBefore(PageIndex& idx, uint64_t page) {
  idx.Ended = std::min(idx.Ended, page);
  idx.Complete = true;
  if (idx.Ended > 0 && LayoutHasPageCount(idx.Settings)) idx.Facts.LastPage = PageNumber(idx, idx.Ended - 1);
  return false;
}

// Composes pages pages from where the input stands, numbered from page on,
// into *into, or into nothing.
CountWatch ComposeInto(PageIndex& idx, uint64_t page, const BodyPlace& from, uint64_t pages, PageText* into) {
  CountWatch watch(pages, into);
  ComposePagesFrom(idx.Settings, idx.Format, idx.Input, PageNumber(idx, page), watch, idx.Facts, from);
  return watch;
}

// Where the kept start at or before page is: the input at it, and its place.
const BodyPlace& SeekKept(PageIndex& idx, uint64_t page) {
  const BodyPlace& kept = idx.Starts[page / idx.Stride];
  SeekRead(idx.Input, kept.Offset);
  return kept;
}

}  // namespace

bool OpenPageIndex(PageIndex& idx, IoState& io, const JobSettings& s, const PageFormat& format,
                   const CountGoesOn& goesOn, PageKind kind) {
  if (!FileReadable(s.InputFile)) return false;
  const InputLook look = OpenJobInput(io, idx.Input, s.InputFile, InputEncoding(format, kind), format.Strip);
  if (look.Fault != InputFault::None || !OnRegularFile(idx.Input)) {
    if (idx.Input.Mode != FileMode::Closed) CloseFile(idx.Input);
    return false;
  }
  idx.Settings = s;
  idx.Format = format;
  if (LayoutHasFields(s)) idx.Facts = FactsOfInput(idx.Input, s.InputFile);
  if (format.NumberStep > 0) idx.Facts.LastLine = CountLinesLeft(idx.Input);
  idx.Starts.assign(1, BodyPlace{ReadOffset(idx.Input), 0, 0});
  idx.Frontier = idx.Starts[0];
  if (LayoutHasPageCount(s)) {
    const uint64_t total = goesOn ? FileBytes(idx.Input) : 0;
    for (IndexPages(idx, CountStep); !idx.Complete; IndexPages(idx, idx.Ended + CountStep)) {
      if (goesOn && !goesOn(idx.Frontier.Offset, total)) {
        CloseFile(idx.Input);
        idx.CountStopped = true;
        return false;
      }
    }
    if (idx.Ended > 0) idx.Facts.LastPage = PageNumber(idx, idx.Ended - 1);
  }
  return true;
}

void IndexPages(PageIndex& idx, uint64_t pages) {
  if (idx.Complete || idx.Ended >= pages) return;
  SeekRead(idx.Input, idx.Frontier.Offset);
  IndexWatch watch(idx, pages);
  ComposePagesFrom(idx.Settings, idx.Format, idx.Input, PageNumber(idx, idx.Ended), watch, idx.Facts, idx.Frontier);
  // The input ended with no page ending at its end: it ends earlier than
  // counted (the frontier lies past it), and no page is left to come.
  if (!idx.Complete && !watch.Stopped) idx.Complete = true;
}

uint32_t PageNumber(const PageIndex& idx, uint64_t page) {
  // The composer's page number is 32 bits wide and wraps as it does.
  return static_cast<uint32_t>(idx.Settings.PageStart + page);
}

bool ComposePage(PageIndex& idx, uint64_t page, PageText& text) {
  IndexPages(idx, page + 1);
  if (page >= idx.Ended) return false;
  const uint64_t kept = page / idx.Stride * idx.Stride;
  BodyPlace from = SeekKept(idx, page);
  if (kept < page) {
    const CountWatch skipped = ComposeInto(idx, kept, from, page - kept, nullptr);
    if (skipped.Pages > 0) return EndsBefore(idx, page - skipped.Pages);
    from = FromHere(idx, skipped);
  }
  PageText composed;
  const CountWatch last = ComposeInto(idx, page, from, 1, &composed);
  if (last.Pages > 0) return EndsBefore(idx, page);
  text = std::move(composed);
  text.Number = PageNumber(idx, page);
  return true;
}

uint64_t LookThroughPages(PageIndex& idx, uint64_t page, const PageLook& look) {
  IndexPages(idx, page + 1);
  if (page >= idx.Ended) return idx.Ended;
  const uint64_t kept = page / idx.Stride * idx.Stride;
  BodyPlace from = SeekKept(idx, page);
  if (kept < page) from = FromHere(idx, ComposeInto(idx, kept, from, page - kept, nullptr));
  LookWatch watch(idx, look, page);
  ComposePagesFrom(idx.Settings, idx.Format, idx.Input, PageNumber(idx, page), watch, idx.Facts, from);
  return watch.Taken ? watch.Page - 1 : idx.Ended;
}
