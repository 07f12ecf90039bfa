/*
 * Runs the composer over an input with watches that count pages and lines and write nothing. Each
 * pass starts where the input stands and ends by seeking back there, so passes can follow one
 * another and the job can still read it all. PrepareJobFields gathers the facts for the header
 * words before a job, and SurveyJob measures the pages with such facts.
 */
#include "format/job_survey.h"

#include <algorithm>

#include "files/textfile_kept.h"
#include "files/textfile_reader.h"
#include "format/composer.h"
#include "text/line_cells.h"

namespace {

// Each line measured as the composer makes it, each page counted as it ends.
struct SurveyWatch final : PageWatch {
  Charset Cells;
  JobSurvey Survey;
  uint16_t Lines = 0;  // of the page being composed
  explicit SurveyWatch(PageEncoding encoding) : Cells(CharsetOf(encoding)) {}

  void Line(LineKind kind, std::string_view text) override {
    if (kind == LineKind::Feed) return;
    ++Lines;
    Survey.WidestLine = std::max(Survey.WidestLine, LineCellCount(text, Cells));
  }
  bool PageEnded(uint32_t page, uint16_t, uint16_t) override {
    ++Survey.Pages;
    Survey.LastPage = page;
    Survey.LongestPage = std::max(Survey.LongestPage, Lines);
    // The next page counts from 0, while the maxima run on: pages of 60, 60 and 12 lines leave
    // LongestPage at 60.
    Lines = 0;
    return true;
  }
};

JobSurvey SurveyPass(const JobSettings& s, const PageFormat& format, TextFile& in, const FieldFacts& facts,
                     uint64_t start) {
  SurveyWatch watch(format.Encoding);
  ComposePagesFrom(s, format, in, FirstPageOf(s, facts), watch, facts);
  SeekRead(in, start);
  return watch.Survey;
}

}  // namespace

namespace {

// Only the last page's number, the input's pages composed into nothing as
// the preview's index does.
struct LastPageWatch final : PageWatch {
  uint64_t Pages = 0;
  uint32_t Last = 0;
  bool PageEnded(uint32_t page, uint16_t, uint16_t) override {
    ++Pages;
    Last = page;
    return true;
  }
};

LastPageWatch CountPages(const JobSettings& s, const PageFormat& format, TextFile& in, const FieldFacts& facts,
                         uint64_t start) {
  LastPageWatch watch;
  ComposePagesFrom(s, format, in, FirstPageOf(s, facts), watch, facts);
  SeekRead(in, start);
  return watch;
}

}  // namespace

JobSurvey SurveyJob(IoState&, const JobSettings& s, const PageFormat& format, TextFile& in, const FieldFacts& facts) {
  const uint64_t start = ReadOffset(in);
  if (!LayoutHasPageCount(s)) return SurveyPass(s, format, in, facts, start);
  // The widths of the headers follow the count: it is found first.
  FieldFacts counted = facts;
  // This pass still has the LastPage it was given, so its widths may be off but its page number is
  // used alone. With 12 pages, {pages} then takes two characters in the second pass. The copy
  // leaves the caller's facts as they were.
  counted.LastPage = CountPages(s, format, in, facts, start).Last;
  return SurveyPass(s, format, in, counted, start);
}

uint64_t CountLinesLeft(TextFile& in) {
  const uint64_t start = ReadOffset(in);
  const uint64_t lines = SkipToEnd(in);
  SeekRead(in, start);
  return lines;
}

FieldFacts PrepareJobFields(IoState&, const JobSettings& s, const PageFormat& format, TextFile& in,
                            std::string_view name) {
  FieldFacts facts;
  // Must come before KeepForSecondRead, after which the modification time would be the temporary
  // file's.
  if (LayoutHasFields(s)) facts = FactsOfInput(in, name);
  if (format.NumberStep > 0) {
    KeepForSecondRead(in);
    // Counted before the pages, because the pass below composes with these facts and LastLine sets
    // the width of the line numbers.
    facts.LastLine = CountLinesLeft(in);
  }
  if (LayoutHasPageCount(s)) {
    KeepForSecondRead(in);
    // The offset is read after the input is kept, so it belongs to the file the pass reads and
    // seeks in.
    facts.LastPage = CountPages(s, format, in, facts, ReadOffset(in)).Last;
  }
  return facts;
}
