#include "format/job_survey.h"

#include <algorithm>

#include "files/textfile_kept.h"
#include "files/textfile_reader.h"
#include "files/textfile_writer.h"
#include "format/composer.h"
#include "format/page_index.h"
#include "text/line_cells.h"

namespace {

// Each page, as the composer ends it, is taken from the memory it was
// written into and measured; then the memory is emptied for the next.
struct SurveyWatch final : PageWatch {
  TextFile& Out;
  PageEncoding Encoding;
  JobSurvey Survey;
  PageText Page;
  SurveyWatch(TextFile& out, PageEncoding encoding) : Out(out), Encoding(encoding) {}

  bool PageEnded(uint32_t page, uint16_t headerLines, uint16_t bodyLines) override {
    SyncFile(Out);
    SplitPageLines(Page, headerLines, bodyLines);
    ++Survey.Pages;
    Survey.LastPage = page;
    Survey.LongestPage = std::max(Survey.LongestPage, static_cast<uint16_t>(Page.Lines.size()));
    for (size_t i = 0; i < Page.Lines.size(); ++i)
      Survey.WidestLine = std::max(Survey.WidestLine, LineCellCount(Page.Line(i), CharsetOf(Encoding)));
    Page.Bytes.clear();
    return true;
  }
};

JobSurvey SurveyPass(IoState& io, const JobSettings& s, const PageFormat& format, TextFile& in, const FieldFacts& facts,
                     uint64_t start) {
  TextFile out;
  SurveyWatch watch(out, format.Encoding);
  OpenInMemory(io, out, &watch.Page.Bytes);
  ComposePagesFrom(s, format, in, out, s.PageStart, watch, facts);
  CloseFile(out);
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

LastPageWatch CountPages(IoState& io, const JobSettings& s, const PageFormat& format, TextFile& in,
                         const FieldFacts& facts, uint64_t start) {
  TextFile out;
  OpenInMemory(io, out, nullptr);
  LastPageWatch watch;
  ComposePagesFrom(s, format, in, out, s.PageStart, watch, facts);
  CloseFile(out);
  SeekRead(in, start);
  return watch;
}

}  // namespace

JobSurvey SurveyJob(IoState& io, const JobSettings& s, const PageFormat& format, TextFile& in,
                    const FieldFacts& facts) {
  const uint64_t start = ReadOffset(in);
  if (!LayoutHasPageCount(s)) return SurveyPass(io, s, format, in, facts, start);
  // The widths of the headers follow the count: it is found first.
  FieldFacts counted = facts;
  counted.LastPage = CountPages(io, s, format, in, facts, start).Last;
  return SurveyPass(io, s, format, in, counted, start);
}

FieldFacts PrepareJobFields(IoState& io, const JobSettings& s, const PageFormat& format, TextFile& in,
                            std::string_view name) {
  if (!LayoutHasFields(s)) return FieldFacts{};
  FieldFacts facts = FactsOfInput(in, name);
  if (LayoutHasPageCount(s)) {
    KeepForSecondRead(in);
    facts.LastPage = CountPages(io, s, format, in, facts, ReadOffset(in)).Last;
  }
  return facts;
}
