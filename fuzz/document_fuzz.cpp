// Feeds arbitrary text (code page 437 bytes, UTF-8, control bytes, wide
// characters, form feeds) to a job written as a PDF. Checks its promises:
// every line's cells are as many as the survey counts, so the grid the
// survey sizes holds the line, and a wide character's second cell follows
// it; the document is whole, by the writer's own checks, with one page per
// page of the job; its bytes are a PDF from its header to its end, and the
// cross-reference table gives each object's place. The pages are a listing
// or not, by the input's length.
#include <string>
#include <string_view>
#include <vector>

#include "files/textfile.h"
#include "files/textfile_kept.h"
#include "format/job_survey.h"
#include "format/page_format.h"
#include "format/progress.h"
#include "fuzz_support.h"
#include "paper/paper_job.h"
#include "text/cell_width.h"
#include "text/line_cells.h"

namespace {

struct NoProgress final : ProgressSink {
  uint64_t Begin(uint32_t) override { return ProgressNever; }
  uint64_t Tell(uint64_t) override { return ProgressNever; }
  void End(uint64_t) override {}
};

void CheckCells(std::string_view text) {
  std::u32string cells;
  std::vector<CellMark> marks;
  for (size_t from = 0; from <= text.size();) {
    const size_t end = std::min(text.find('\n', from), text.size());
    const std::string_view line = text.substr(from, end - from);
    ReadLineCells(line, Charset::Utf8, cells, marks);
    Require(cells.size() == LineCellCount(line, Charset::Utf8), "a line's cells are those the survey counts");
    for (const CellMark& m : marks) Require(m.Column < cells.size(), "a mark stands on a cell of its line");
    for (size_t i = 0; i < cells.size(); ++i)
      Require((cells[i] == WideTail) == (i > 0 && cells[i - 1] != WideTail && CellWidth(cells[i - 1]) == 2),
              "a wide character's second cell follows it, and only it");
    from = end + 1;
  }
}

// The cross-reference table at the end of a PDF: each object it lists as
// in use starts where it says, with its own number.
void CheckCrossReferences(std::string_view pdf) {
  const size_t start = pdf.rfind("startxref\n");
  Require(start != std::string_view::npos, "the PDF ends with where its cross-references are");
  const size_t table = std::stoul(std::string(pdf.substr(start + 10)));
  Require(pdf.substr(table).starts_with("xref\n0 "), "the cross-references are where the end says");
  const size_t count = std::stoul(std::string(pdf.substr(table + 7)));
  const size_t entries = pdf.find('\n', table + 7) + 1;
  Require(entries + 20 * count <= pdf.size(), "the table holds every object");
  for (size_t n = 1; n < count; ++n) {
    const std::string_view entry = pdf.substr(entries + 20 * n, 20);
    Require(entry[17] == 'n', "every object numbered is written");
    const size_t at = std::stoul(std::string(entry.substr(0, 10)));
    Require(pdf.substr(at).starts_with(std::to_string(n) + " 0 obj\n"), "an object starts where the table says");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4096) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  CheckCells(text);

  JobSettings s;
  SetDefaults(s);
  s.BodyLength = static_cast<uint8_t>(1 + data[0] % 16);
  s.LinesPerPage = static_cast<uint8_t>(data[0] >> 2);
  s.LeftControl = static_cast<int8_t>(static_cast<int>(data[0] % 9) - 4);
  s.InputFile = ScratchFile(text.data(), text.size());
  IoState io;
  TextFile in, out;
  BindFile(io, in, s.InputFile);
  OpenRead(in);
  // A listing by the input's length: plain, numbered, wrapped, or both.
  PageFormat listing;
  listing.NumberStep = static_cast<uint16_t>(size % 2);
  listing.Wrap = size % 4 >= 2 ? (size % 8 >= 4 ? WrapMode::Char : WrapMode::Word) : WrapMode::Cut;
  listing.Width = static_cast<uint8_t>(MinWrapWidth + size % 7);
  const PageFormat format = DocumentPageFormat(listing);
  FieldFacts facts;
  facts.LastLine = size;  // at least the lines there are
  const JobSurvey survey = SurveyJob(io, s, format, in, facts);
  DocumentSetup setup;
  setup.Rows = std::max<uint16_t>(survey.LongestPage, 1);
  setup.GoesOnColumn = GoesOnColumn(format, facts);
  setup.Columns = PaperColumns(s, survey.WidestLine, setup.GoesOnColumn);
  setup.Date = 0;
  std::string bytes;
  OpenInMemory(io, out, &bytes);
  NoProgress none;
  PaperReport report;
  Require(WritePaperPages(s, format, setup, in, out, 0, none, report, facts), "the document is whole");
  CloseFile(out);
  Require(report.Pages == survey.Pages, "one page of the document per page of the job");
  Require(bytes.starts_with("%PDF-") && bytes.ends_with("%%EOF\n"), "the bytes are a PDF from header to end");
  CheckCrossReferences(bytes);
  return 0;
}
