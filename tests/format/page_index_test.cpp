// The pages of a job taken one at a time without writing them: each page
// composed again from its place is the job's page, the index grows only as
// far as pages are asked for and stays small, and the lines are told apart
// into the job's layout and the input's body.
#include "format/page_index.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "support/case_name.h"
#include "support/job_fixture.h"
#include "support/job_layouts.h"
#include "support/page_formats.h"
#include "support/pages.h"
#include "support/scratch_dir.h"

namespace {

using Lines = std::vector<std::string>;

// The body lines a job makes of the input's lines: shifted by LeftControl
// (at most 255 characters), the first form feed gone.
Lines BodyLinesOf(const Lines& input, int16_t leftControl) {
  Lines body;
  for (std::string line : input) {
    if (leftControl < 0)
      line.erase(0, std::min<size_t>(line.size(), static_cast<size_t>(-leftControl)));
    else
      line = (std::string(static_cast<size_t>(leftControl), ' ') + line).substr(0, 255);
    if (const size_t ff = line.find('\f'); ff != std::string::npos) line.erase(ff, 1);
    body.push_back(line);
  }
  return body;
}

std::string Numbered(int n, const std::string& end = "\r\n") {
  std::string text;
  for (int i = 1; i <= n; ++i) text += "line " + std::to_string(i) + end;
  return text;
}

// What only the index shows, beside the layouts: pages that end at their
// last body line, lines cut past the read buffer, every line end, the end
// of text mark.
const JobLayout OwnCases[] = {
    {"defaults, exactly two full pages", [](JobSettings&) {}, Numbered(100)},
    {"form feeds end pages early, a second one stays", [](JobSettings& s) { s.BodyLength = 5; },
     "a\r\nb\fc\r\n\fd\r\ne\r\n\f\f\r\nf\r\ng\r\n"},
    {"long lines are cut at 255, even past a buffer", [](JobSettings& s) { s.BodyLength = 3; },
     std::string(300, 'x') + "\r\nshort\r\n" + std::string(70000, 'y') + "\r\n" + std::string(256, 'z') +
         "\r\nend\r\n"},
    {"CR, LF and CR LF line ends, a last line without one", [](JobSettings& s) { s.BodyLength = 2; },
     "one\rtwo\nthree\r\nfour\n\nsix"},
    {"the end of text mark ends the input", [](JobSettings& s) { s.BodyLength = 2; },
     "a\r\nb\r\nc\r\n\x1A"
     "d\r\n"},
};

const std::vector<JobLayout> PagesCases = WithJobLayouts(OwnCases);

// How the pages are asked for: in order, backwards, at random, and with an
// index allowed only a few starts.
struct Order {
  const char* Name;
  size_t MaxStarts;
  std::function<std::vector<uint64_t>(uint64_t pages)> Pages;
};

const Order Orders[] = {
    {"forwards", size_t{1} << 18,
     [](uint64_t n) {
       std::vector<uint64_t> v(n);
       for (uint64_t i = 0; i < n; ++i) v[i] = i;
       return v;
     }},
    {"backwards, few starts kept", 3,
     [](uint64_t n) {
       std::vector<uint64_t> v(n);
       for (uint64_t i = 0; i < n; ++i) v[i] = n - 1 - i;
       return v;
     }},
    {"at random, few starts kept", 2,
     [](uint64_t n) {
       std::vector<uint64_t> v(n);
       for (uint64_t i = 0; i < n; ++i) v[i] = i;
       std::shuffle(v.begin(), v.end(), std::mt19937(7));
       return v;
     }},
};

class JobPages : public JobTest, public testing::WithParamInterface<std::tuple<JobLayout, Order, FormatCase>> {};

// Every page's lines, joined with the job's line ends and form feeds (a line
// of its own with CR LF, bare with LF), are the job's output byte for byte, in each of the job's formats; the body
// lines are the input's lines.
TEST_P(JobPages, AreTheJobsPagesByteForByte) {
  const auto& [c, order, pagesFormat] = GetParam();
  c.Apply(s);
  format = pagesFormat.Format;
  const std::string end = format.LineEnds == PageLineEnds::Lf ? "\n" : "\r\n";
  WriteBytes("IN.TXT", c.Input);
  Run();
  const std::string job = ReadBytes("OUT.TXT");
  ASSERT_FALSE(job.empty());

  PageIndex idx;
  idx.MaxStarts = order.MaxStarts;
  ASSERT_TRUE(OpenPageIndex(idx, io, s, format));
  IndexPages(idx, UINT64_MAX);
  ASSERT_TRUE(idx.Complete);
  const uint64_t pages = idx.Ended;
  EXPECT_LE(idx.Starts.size(), order.MaxStarts);

  std::vector<PageText> texts(pages);
  for (uint64_t page : order.Pages(pages)) ASSERT_TRUE(ComposePage(idx, page, texts[page])) << "page " << page;
  PageText beyond;
  EXPECT_FALSE(ComposePage(idx, pages, beyond));

  std::string joined;
  Lines body;
  for (uint64_t page = 0; page < pages; ++page) {
    const PageText& t = texts[page];
    EXPECT_EQ(t.Number, static_cast<uint32_t>(s.PageStart + page));
    for (size_t i = 0; i < t.Lines.size(); ++i) {
      joined += std::string(t.Line(i)) + end;
      if (IsBody(t.Lines[i].Kind)) body.push_back(std::string(t.Line(i)));
    }
    joined += format.LineEnds == PageLineEnds::Lf ? "\f" : "\f" + end;
  }
  EXPECT_EQ(joined, job);
  EXPECT_EQ(body, BodyLinesOf(TextLines(c.Input), s.LeftControl));
  EXPECT_EQ(io.Pending, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, JobPages,
                         testing::Combine(testing::ValuesIn(PagesCases), testing::ValuesIn(Orders),
                                          testing::ValuesIn(AllFormats)),
                         ByName());

// Listings whose pages begin within wrapped lines, and whose numbers follow
// the input's lines: each page composed again from its place is still the
// job's, whatever the order the pages are asked for in.
struct ListedIndexCase {
  const char* Name;
  uint8_t BodyLength;
  PageFormat Format;
  std::string Input;
};

PageFormat ListedFormat(uint16_t step, WrapMode wrap, uint8_t width, PageLineEnds ends = PageLineEnds::CrLf) {
  PageFormat f;
  f.LineEnds = ends;
  f.NumberStep = step;
  f.Wrap = wrap;
  f.Width = width;
  return f;
}

std::string LongLines(int n) {
  std::string text;
  for (int i = 1; i <= n; ++i)
    text += "line " + std::to_string(i) + std::string(static_cast<size_t>(i % 7) * 11, '.') + " the end\r\n";
  return text;
}

const ListedIndexCase ListedIndexCases[] = {
    {"numbered, wrapped by words over pages", 4, ListedFormat(1, WrapMode::Word, 20), LongLines(40)},
    {"every fifth number, wrapped by characters", 3, ListedFormat(5, WrapMode::Char, 20, PageLineEnds::Lf),
     LongLines(33)},
    {"a line over several pages", 2, ListedFormat(1, WrapMode::Char, 20),
     "a\r\n" + std::string(300, 'w') + "\r\nb\r\n"},
    {"numbered, cut", 5, ListedFormat(2, WrapMode::Cut, 80), LongLines(21)},
};

class ListedPages : public JobTest, public testing::WithParamInterface<std::tuple<ListedIndexCase, Order>> {};

TEST_P(ListedPages, AreTheJobsPagesByteForByte) {
  const auto& [c, order] = GetParam();
  s.BodyLength = c.BodyLength;
  format = c.Format;
  const std::string end = format.LineEnds == PageLineEnds::Lf ? "\n" : "\r\n";
  WriteBytes("IN.TXT", c.Input);
  Run();
  const std::string job = ReadBytes("OUT.TXT");
  ASSERT_FALSE(job.empty());

  PageIndex idx;
  idx.MaxStarts = order.MaxStarts;
  ASSERT_TRUE(OpenPageIndex(idx, io, s, format));
  IndexPages(idx, UINT64_MAX);
  ASSERT_TRUE(idx.Complete);
  const uint64_t pages = idx.Ended;
  std::vector<PageText> texts(pages);
  for (uint64_t page : order.Pages(pages)) ASSERT_TRUE(ComposePage(idx, page, texts[page])) << "page " << page;
  std::string joined;
  for (const PageText& t : texts) {
    for (size_t i = 0; i < t.Lines.size(); ++i) joined += std::string(t.Line(i)) + end;
    joined += format.LineEnds == PageLineEnds::Lf ? "\f" : "\f" + end;
  }
  EXPECT_EQ(joined, job);
  EXPECT_EQ(io.Pending, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, ListedPages,
                         testing::Combine(testing::ValuesIn(ListedIndexCases), testing::ValuesIn(Orders)), ByName());

class LookedPages : public JobTest, public testing::WithParamInterface<std::tuple<JobLayout, FormatCase>> {};

// A look goes through the pages in one pass and sees each as ComposePage
// makes it; stopped half way, and with few starts kept, it leaves the index
// as exact as IndexPages would: every page composes as before, and a look
// to the end completes it.
TEST_P(LookedPages, AreThePagesComposePageMakes) {
  const auto& [c, pagesFormat] = GetParam();
  c.Apply(s);
  format = pagesFormat.Format;
  WriteBytes("IN.TXT", c.Input);
  PageIndex whole;
  ASSERT_TRUE(OpenPageIndex(whole, io, s, format));
  IndexPages(whole, UINT64_MAX);
  const uint64_t pages = whole.Ended;
  std::vector<PageText> texts(pages);
  for (uint64_t page = 0; page < pages; ++page) ASSERT_TRUE(ComposePage(whole, page, texts[page]));

  PageIndex idx;
  idx.MaxStarts = 2;
  ASSERT_TRUE(OpenPageIndex(idx, io, s, format));
  const uint64_t half = pages / 2;
  std::vector<uint64_t> seen;
  const auto look = [&](uint64_t page, const PageText& text) {
    seen.push_back(page);
    EXPECT_EQ(text.Bytes, texts[page].Bytes) << "page " << page;
    EXPECT_EQ(text.Lines.size(), texts[page].Lines.size()) << "page " << page;
    EXPECT_EQ(text.Number, texts[page].Number) << "page " << page;
    return page == half;
  };
  EXPECT_EQ(LookThroughPages(idx, 0, look), half);
  EXPECT_EQ(seen.size(), half + 1);
  for (uint64_t page = pages; page-- > 0;) {
    PageText t;
    ASSERT_TRUE(ComposePage(idx, page, t)) << "page " << page;
    EXPECT_EQ(t.Bytes, texts[page].Bytes) << "page " << page;
  }

  PageIndex fresh;
  fresh.MaxStarts = 2;
  ASSERT_TRUE(OpenPageIndex(fresh, io, s, format));
  seen.clear();
  EXPECT_EQ(LookThroughPages(fresh, 0,
                             [&](uint64_t page, const PageText& text) {
                               seen.push_back(page);
                               EXPECT_EQ(text.Bytes, texts[page].Bytes) << "page " << page;
                               return false;
                             }),
            pages);
  EXPECT_TRUE(fresh.Complete);
  EXPECT_EQ(fresh.Ended, pages);
  EXPECT_EQ(seen.size(), pages);
  EXPECT_EQ(io.Pending, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, LookedPages,
                         testing::Combine(testing::ValuesIn(PagesCases), testing::ValuesIn(AllFormats)), ByName());

// The default page told apart: header rows, divider and the two empty lines
// are layout, then the body, then fill, bottom header, divider and number;
// a divider of line ends (from a hand-made settings file) is one line still.
struct PageKindsCase {
  const char* Name;
  uint8_t Divider;
};

const PageKindsCase PageKindsCases[] = {{"the default divider", 176}, {"a divider of line ends", '\n'}};

struct PageKinds : JobTest, testing::WithParamInterface<PageKindsCase> {};

TEST_P(PageKinds, TellTheLayoutFromTheBody) {
  s.Divider = GetParam().Divider;
  WriteBytes("IN.TXT", Numbered(3));
  PageIndex idx;
  ASSERT_TRUE(OpenPageIndex(idx, io, s, format));
  PageText t;
  ASSERT_TRUE(ComposePage(idx, 0, t));
  ASSERT_EQ(t.Lines.size(), 60u);
  std::string kinds;
  for (const PageLine& l : t.Lines) kinds += IsBody(l.Kind) ? 'B' : 'L';
  EXPECT_EQ(kinds, std::string(6, 'L') + "BBB" + std::string(51, 'L'));
  EXPECT_EQ(t.Lines[3].Kind, LineKind::Divider);
  EXPECT_EQ(t.Line(6), "line 1");
  EXPECT_EQ(t.Line(3), "     " + std::string(60, static_cast<char>(GetParam().Divider)));
  EXPECT_EQ(t.Line(59), "     " + std::string(59, ' ') + "1");
}

INSTANTIATE_TEST_SUITE_P(Table, PageKinds, testing::ValuesIn(PageKindsCases), ByName());

// The first page needs only the first page: the index grows as far as pages
// are asked for.
TEST_F(JobTest, TheIndexGrowsOnlyAsFarAsPagesAreAskedFor) {
  WriteBytes("IN.TXT", Numbered(50 * 1000 + 1));
  PageIndex idx;
  ASSERT_TRUE(OpenPageIndex(idx, io, s, format));
  PageText t;
  ASSERT_TRUE(ComposePage(idx, 0, t));
  EXPECT_FALSE(idx.Complete);
  EXPECT_LE(idx.Ended, 1u);
  ASSERT_TRUE(ComposePage(idx, 9, t));
  EXPECT_EQ(idx.Ended, 10u);
  EXPECT_EQ(t.Line(6), "line 451");
  IndexPages(idx, 500);
  EXPECT_EQ(idx.Ended, 500u);
  EXPECT_FALSE(idx.Complete);
  IndexPages(idx, UINT64_MAX);
  EXPECT_TRUE(idx.Complete);
  EXPECT_EQ(idx.Ended, 1001u);
  ASSERT_TRUE(ComposePage(idx, 1000, t));
  EXPECT_EQ(t.Line(6), "line 50001");
  EXPECT_EQ(t.Line(7), "");
}

// Past MaxStarts every other start goes: the index stays within it however
// many pages there are, and keeps every Stride-th page's start.
TEST_F(JobTest, TheIndexKeepsAtMostMaxStarts) {
  s.BodyLength = 1;
  WriteBytes("IN.TXT", Numbered(1000));
  PageIndex idx;
  idx.MaxStarts = 16;
  ASSERT_TRUE(OpenPageIndex(idx, io, s, format));
  IndexPages(idx, UINT64_MAX);
  EXPECT_EQ(idx.Ended, 1000u);
  EXPECT_LE(idx.Starts.size(), 16u);
  EXPECT_EQ(idx.Stride, 64u);  // 1000 pages in 16 starts
  const std::string text = Numbered(1000);
  for (size_t k = 0; k < idx.Starts.size(); ++k) {
    const std::string first = "line " + std::to_string(k * idx.Stride + 1) + "\r\n";
    EXPECT_EQ(text.compare(idx.Starts[k].Offset, first.size(), first), 0) << "start " << k;
  }
}

// Refused as the form's job refuses it, and what cannot be read twice:
// nothing is left open or pending.
TEST_F(JobTest, AnInputTheJobRefusesOpensNoIndex) {
  WriteBytes("empty.txt", "");
  WriteBytes("tab.txt", "a\tb\r\nx\r\n");
  std::filesystem::create_directory("folder");
  ASSERT_EQ(mkfifo("fifo", 0644), 0);
  const int writer = open("fifo", O_RDWR);  // so that a reader's open does not wait
  ASSERT_GE(writer, 0);
  ASSERT_EQ(write(writer, "plain\r\n", 7), 7);
  for (const char* name : {"", "missing.txt", "empty.txt", "tab.txt", "folder", "fifo"}) {
    PageIndex idx;
    s.InputFile = name;
    EXPECT_FALSE(OpenPageIndex(idx, io, s, format)) << name;
    EXPECT_EQ(idx.Input.Mode, FileMode::Closed) << name;
    EXPECT_EQ(io.Pending, 0) << name;
  }
  close(writer);
}

}  // namespace
