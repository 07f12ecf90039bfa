#include "format/job_survey.h"

#include <algorithm>

#include "files/textfile_reader.h"
#include "files/textfile_writer.h"
#include "format/composer.h"
#include "format/page_index.h"
#include "text/columns.h"
#include "text/utf8.h"

namespace {

constexpr size_t TabStop = 8;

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
      Survey.WidestLine = std::max(Survey.WidestLine, LineColumns(Page.Line(i), Encoding));
    Page.Bytes.clear();
    return true;
  }
};

}  // namespace

size_t LineColumns(std::string_view line, PageEncoding encoding) {
  size_t columns = 0;
  for (size_t i = 0; i < line.size();) {
    if (line[i] == '\t') {
      columns = (columns / TabStop + 1) * TabStop;
      ++i;
      continue;
    }
    char32_t code = 0;
    const size_t n = encoding == PageEncoding::Utf8 ? Utf8Character(line.substr(i), code) : 0;
    if (n == 0) {
      ++columns;
      ++i;
    } else {
      columns += ColumnsOf(code);
      i += n;
    }
  }
  return columns;
}

JobSurvey SurveyJob(IoState& io, const JobSettings& s, const PageFormat& format, TextFile& in) {
  const uint64_t start = ReadOffset(in);
  TextFile out;
  SurveyWatch watch(out, format.Encoding);
  OpenInMemory(io, out, &watch.Page.Bytes);
  ComposePagesFrom(s, format, in, out, s.PageStart, watch);
  CloseFile(out);
  SeekRead(in, start);
  return watch.Survey;
}
