// A job surveyed before its pages are written: the count, the last number,
// the longest page and the widest line are those of the pages the job then
// writes, in each format; and the input is left at its start.
#include "format/job_survey.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "files/textfile_kept.h"
#include "files/textfile_reader.h"
#include "format/job_start.h"
#include "support/case_name.h"
#include "support/child_run.h"
#include "support/job_fixture.h"
#include "support/page_formats.h"
#include "support/pages.h"

namespace {

// Columns as a reader of the pages counts them, for text whose characters
// are all one column wide: every byte in code page 437; every byte that
// begins a character in UTF-8. Tabs to the next multiple of 8.
size_t NarrowColumns(const std::string& line, PageEncoding encoding) {
  size_t n = 0;
  for (const char c : line) {
    if (c == '\t')
      n = n / 8 * 8 + 8;
    else if (encoding == PageEncoding::Cp437 || (static_cast<unsigned char>(c) & 0xC0) != 0x80)
      ++n;
  }
  return n;
}

// The survey of the pages a job wrote: split at its form-feed lines.
JobSurvey Measured(const std::string& pages, PageEncoding encoding, uint16_t pageStart) {
  JobSurvey m;
  size_t lines = 0;
  for (size_t from = 0; from < pages.size();) {
    size_t end = pages.find('\n', from);
    if (end == std::string::npos) end = pages.size();
    std::string line = pages.substr(from, end - from);
    from = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == "\f") {
      ++m.Pages;
      m.LongestPage = std::max(m.LongestPage, static_cast<uint16_t>(lines));
      lines = 0;
      continue;
    }
    ++lines;
    m.WidestLine = std::max(m.WidestLine, NarrowColumns(line, encoding));
  }
  m.LastPage = static_cast<uint32_t>(pageStart + m.Pages - 1);
  return m;
}

struct SurveyCase {
  const char* Name;
  std::function<void(JobSettings&)> Tweak;
  std::string Input;
};

std::string Numbered(int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

const SurveyCase SurveyCases[] = {
    {"defaults, three pages", [](JobSettings&) {}, Numbered(120)},
    {"one line", [](JobSettings&) {}, "only\r\n"},
    {"a long body line is the widest", [](JobSettings&) {}, Numbered(3) + std::string(200, 'w') + "\r\n"},
    {"tabs go to multiples of 8", [](JobSettings&) {}, "first\r\na\tb\t\tc" + std::string(70, 'x') + "\r\n"},
    {"left control pushes lines right", [](JobSettings& s) { s.LeftControl = 30; }, std::string(100, 'q') + "\r\n"},
    {"no fill lines: the last page is shorter",
     [](JobSettings& s) {
       s.LinesPerPage = 0;
       s.BodyLength = 7;
     },
     Numbered(10)},
    {"a form feed ends a page early", [](JobSettings& s) { s.BodyLength = 4; }, "a\r\nb\fc\r\nd\r\ne\r\nf\r\n"},
    {"wide header margin, page numbers from 65534",
     [](JobSettings& s) {
       s.HeaderMargin = 40;
       s.PageStart = 65534;
       s.BodyLength = 2;
       s.TopHeader = "top";
     },
     Numbered(9)},
    {"UTF-8 body and code page 437 headers",
     [](JobSettings& s) {
       s.TopHeader = "\xC9\xCD\xBB";
       s.BodyLength = 3;
     },
     [] {
       std::string accents;
       for (int i = 0; i < 70; ++i) accents += "\xC3\xA9";  // wider than the layout in bytes, not in characters
       return "first\r\nna\xC3\xAFve " + accents + "\r\n\xE2\x94\x80\xE2\x96\x91\r\n";
     }()},
};

class Survey : public JobTest, public testing::WithParamInterface<std::tuple<SurveyCase, FormatCase>> {};

TEST_P(Survey, TellsWhatTheJobsPagesAre) {
  const auto& [c, pagesFormat] = GetParam();
  c.Tweak(s);
  format = pagesFormat.Format;
  WriteBytes("IN.TXT", c.Input);
  Run();
  const JobSurvey expected = Measured(ReadBytes("OUT.TXT"), format.Encoding, s.PageStart);

  TextFile in;
  ASSERT_EQ(OpenJobInput(io, in, "IN.TXT").Fault, InputFault::None);
  const JobSurvey got = SurveyJob(io, s, format, in);
  EXPECT_EQ(got.Pages, expected.Pages);
  EXPECT_EQ(got.LastPage, expected.LastPage);
  EXPECT_EQ(got.LongestPage, expected.LongestPage);
  EXPECT_EQ(got.WidestLine, expected.WidestLine);
  EXPECT_EQ(ReadText(in, 255), TextLines(c.Input).front()) << "the input is not back at its start";
  CloseFile(in);
  EXPECT_EQ(io.Pending, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, Survey, testing::Combine(testing::ValuesIn(SurveyCases), testing::ValuesIn(AllFormats)),
                         ByName());

TEST(SurveyOfNothing, AnEmptyInputHasNoPages) {
  WorkIn here;
  IoState io;
  WriteBytes("IN.TXT", "");
  JobSettings s;
  SetDefaults(s);
  TextFile in;
  BindFile(io, in, "IN.TXT");
  OpenRead(in);
  const JobSurvey got = SurveyJob(io, s, PageFormat{}, in);
  EXPECT_EQ(got.Pages, 0u);
  EXPECT_EQ(got.LongestPage, 0u);
  EXPECT_EQ(got.WidestLine, 0u);
  CloseFile(in);
}

// Standard input kept for the second read: surveyed, then read as the job.
TEST(SurveyOfStandardInput, ThePagesComeAfterTheSurvey) {
  const ChildResult r = RunInChild(
      [] {
        IoState cio;
        JobSettings s;
        SetDefaults(s);
        TextFile in;
        OpenJobInput(cio, in, "");
        KeepForSecondRead(in);
        const JobSurvey got = SurveyJob(cio, s, PageFormat{}, in);
        Report(std::to_string(got.Pages) + " " + ReadText(in, 255));
      },
      Numbered(51));
  EXPECT_EQ(r.Out, "2 line 1");
}

}  // namespace
