// A job of many files run from the command line: each file from a new page
// (an odd one with --file-align=odd), numbered in each file or through the
// job, its words its own and the job's, standard input among them by its
// name; every input looked at before anything is written; a document with
// a bookmark a file and a title of their names.
#include "output/many_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "format/body_listing.h"
#include "format/job_start.h"
#include "settings/job_settings.h"
#include "support/case_name.h"
#include "support/pdf_tools.h"
#include "support/program_run.h"
#include "support/scratch_dir.h"
#include "support/settings_fixture.h"

namespace {

using Args = std::vector<std::string>;
namespace fs = std::filesystem;

// A man page as man writes it to a pipe: "MAN" in bold by overstrike.
const std::string ManPage = "M\bMA\bAN\bN page\r\nmore\r\n";

std::string Text(int lines) {
  std::string text;
  for (int i = 1; i <= lines; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

// Pages of two body lines and nothing else but the top header, the dividers
// and the number, which the pages are read back by.
JobSettings ListingLayout() {
  JobSettings s = Defaults();
  s.HeaderRows = 0;
  s.HeaderMargin = 0;
  s.LinesPerPage = 0;
  s.BodyLength = 2;
  s.TopHeader = "#{name} {page}/{pages} {jobpage}/{jobpages}";
  return s;
}

std::string Trimmed(const std::string& line) {
  const size_t first = line.find_first_not_of(' '), last = line.find_last_not_of(' ');
  return first == std::string::npos ? "" : line.substr(first, last - first + 1);
}

// Each page as "TOP HEADER|NUMBER", a blank page as "".
std::vector<std::string> PagesOf(const std::string& bytes) {
  std::vector<std::string> pages;
  for (size_t from = 0; from < bytes.size();) {
    const size_t feed = bytes.find("\f\r\n", from);
    if (feed == std::string::npos) break;
    const std::string page = bytes.substr(from, feed - from);
    from = feed + 3;
    std::vector<std::string> lines;
    for (size_t at = 0; at < page.size();) {
      const size_t end = page.find("\r\n", at);
      lines.push_back(page.substr(at, end - at));
      at = end + 2;
    }
    pages.push_back(lines.empty() ? "" : Trimmed(lines.front()) + "|" + Trimmed(lines.back()));
  }
  return pages;
}

struct ManyCase {
  const char* Name;
  Args Arguments;  // after -r layout.dat -o out.txt
  std::vector<std::string> Pages;
  std::string StandardInput = "";
};

// a.txt: 3 lines (two pages), b.txt and c.txt: 1 line each.
const ManyCase ManyCases[] = {
    {"each file from a new page, numbered in each",
     {"--", "a.txt", "b.txt"},
     {"#a.txt 1/2 1/3|1", "#a.txt 2/2 2/3|2", "#b.txt 1/1 3/3|1"}},
    {"numbered through the job",
     {"--number-pages=job", "--", "a.txt", "b.txt"},
     {"#a.txt 1/2 1/3|1", "#a.txt 2/2 2/3|2", "#b.txt 1/1 3/3|3"}},
    {"-i given again, then the words after --, in the order given",
     {"-i", "b.txt", "--input=c.txt", "--", "a.txt"},
     {"#b.txt 1/1 1/4|1", "#c.txt 1/1 2/4|1", "#a.txt 1/2 3/4|1", "#a.txt 2/2 4/4|2"}},
    {"each file on an odd page, a blank page before where needed",
     {"--file-align=odd", "--", "a.txt", "b.txt", "c.txt"},
     {"#a.txt 1/2 1/5|1", "#a.txt 2/2 2/5|2", "#b.txt 1/1 3/5|1", "", "#c.txt 1/1 5/5|1"}},
    {"on odd pages and numbered through the job: the blank page counts",
     {"--file-align=odd", "--number-pages=job", "--", "b.txt", "c.txt"},
     {"#b.txt 1/1 1/3|1", "", "#c.txt 1/1 3/3|3"}},
    {"from the first page's number in each file, and in the job",
     {"--first-page=10", "--", "a.txt", "b.txt"},
     {"#a.txt 10/11 10/12|10", "#a.txt 11/11 11/12|11", "#b.txt 10/10 12/12|10"}},
    {"standard input among the files, by the name given it",
     {"--stdin-name=logs/today.log", "--", "b.txt", "-"},
     {"#b.txt 1/1 1/2|1", "#today.log 1/1 2/2|1"},
     "from the pipe\r\n"},
    {"standard input without a name is a dash",
     {"--", "-", "b.txt"},
     {"#- 1/1 1/2|1", "#b.txt 1/1 2/2|1"},
     "from the pipe\r\n"},
};

class ManyFiles : public testing::TestWithParam<ManyCase> {
 protected:
  WorkIn here;
  void SetUp() override {
    WriteBytes("a.txt", Text(3));
    WriteBytes("b.txt", Text(1));
    WriteBytes("c.txt", Text(1));
    WriteSettingsFile(ListingLayout(), "layout.dat");
  }
};

TEST_P(ManyFiles, AreOneJobFileAfterFile) {
  const ManyCase& c = GetParam();
  Args args = {"-r", "layout.dat", "-o", "out.txt"};
  args.insert(args.end(), c.Arguments.begin(), c.Arguments.end());
  const ProgramResult r = RunProgram(args, c.StandardInput);
  EXPECT_EQ(r.Code, 0) << r.Err;
  EXPECT_EQ(r.Err, "");
  EXPECT_EQ(PagesOf(ReadBytes("out.txt")), c.Pages);
}

INSTANTIATE_TEST_SUITE_P(Table, ManyFiles, testing::ValuesIn(ManyCases), ByName());

// A file that will not do is refused by its name and reason before anything
// is written, wherever it stands among the inputs.
struct RefusedCase {
  const char* Name;
  Args Arguments;  // after -r layout.dat
  std::string Message;
};

const RefusedCase RefusedCases[] = {
    {"a missing second file", {"-o", "out.txt", "--", "a.txt", "none.txt"}, "none.txt: No such file or directory"},
    {"a second file that is no plain text",
     {"-o", "out.txt", "--", "a.txt", "tab.txt"},
     "tab.txt: the first line holds character 9 in column 2; --encoding=utf-8 takes it"},
    {"an empty last file",
     {"-o", "out.txt", "-i", "a.txt", "-i", "b.txt", "-i", "empty.txt"},
     "empty.txt: the input is empty"},
    {"a folder among them", {"-o", "out.txt", "--", "a.txt", "sub", "b.txt"}, "sub: Is a directory"},
    {"the output among the inputs",
     {"-o", "b.txt", "--overwrite", "--", "a.txt", "b.txt"},
     "b.txt: the output is the input file"},
    // A document looks at each first line as UTF-8, where a tab passes.
    {"a document of them",
     {"-o", "out.pdf", "--", "a.txt", "tab.txt", "bell.txt"},
     "bell.txt: the first line holds control character 7 in column 2; a document's first line is UTF-8 with no control "
     "character but tab"},
    {"a second file of overstrike, to text pages that keep it",
     {"-o", "out.txt", "--", "a.txt", "man.txt"},
     "man.txt: the first line holds character 8 in column 2; a first line holds only characters 32 to 126"},
};

class RefusedFiles : public testing::TestWithParam<RefusedCase> {
 protected:
  WorkIn here;
};

TEST_P(RefusedFiles, AreNamedBeforeAnythingIsWritten) {
  const RefusedCase& c = GetParam();
  WriteBytes("a.txt", Text(3));
  WriteBytes("b.txt", Text(1));
  WriteBytes("tab.txt", "a\tb\r\n");
  WriteBytes("bell.txt", "a\ab\r\n");
  WriteBytes("empty.txt", "");
  WriteBytes("man.txt", ManPage);
  fs::create_directory("sub");
  WriteSettingsFile(ListingLayout(), "layout.dat");
  const auto before = FolderNames();
  Args args = {"-r", "layout.dat"};
  args.insert(args.end(), c.Arguments.begin(), c.Arguments.end());
  const ProgramResult r = RunProgram(args);
  EXPECT_EQ(r.Code, 1);
  EXPECT_EQ(r.Err, "leaftrim: " + c.Message + "\n");
  EXPECT_EQ(FolderNames(), before);
  EXPECT_EQ(ReadBytes("b.txt"), Text(1));
}

INSTANTIATE_TEST_SUITE_P(Table, RefusedFiles, testing::ValuesIn(RefusedCases), ByName());

// What the pages do not hold is told by the file it is in, and what keeps
// a cut line whole; a wrapping job cuts only past its read.
TEST(ManyFilesNotes, NameTheFileOfTheLine) {
  WorkIn here;
  WriteBytes("a.txt", Text(3));
  WriteBytes("b.txt", "short\r\n" + std::string(300, 'x') + "\r\nend\x1A" + "after\r\n");
  WriteBytes("c.txt", "short\r\n" + std::string(WrappedLineRead + 10, 'x') + "\r\n");
  WriteSettingsFile(ListingLayout(), "layout.dat");
  const ProgramResult r = RunProgram({"-r", "layout.dat", "-o", "out.txt", "--", "a.txt", "b.txt"});
  EXPECT_EQ(r.Code, 0);
  EXPECT_EQ(r.Err,
            "leaftrim: 1 line was cut at 255 characters, the first at line 2 of b.txt; --wrap=word keeps them whole\n"
            "leaftrim: a Ctrl-Z ended the text in line 3 of b.txt; the 7 bytes after it were left out\n");
  const ProgramResult wrapped =
      RunProgram({"-r", "layout.dat", "-o", "wrapped.txt", "--wrap=word", "--", "a.txt", "c.txt"});
  EXPECT_EQ(wrapped.Code, 0);
  EXPECT_EQ(wrapped.Err, "leaftrim: 1 line was cut at " + std::to_string(WrappedLineRead) +
                             " bytes, the first at line 2 of c.txt\n");
}

// --- Line numbers in a job of many files -------------------------------------

// Pages of a header and a body of BodyLength lines, pages as long as they
// come: the body is what is left of a page without its first lines and the
// number.
JobSettings NumberedLayout(uint8_t bodyLength = 12) {
  JobSettings s = Defaults();
  s.HeaderRows = 0;
  s.HeaderMargin = 0;
  s.LinesPerPage = 0;
  s.BodyLength = bodyLength;
  s.TopHeader = "#{name}";
  return s;
}

// The body lines of every text page in turn: a page without its header
// ('#'), dividers (code page 437 lines), blank lines and the number, its
// last line.
std::vector<std::string> BodyLinesOf(const std::string& bytes) {
  std::vector<std::string> body;
  for (size_t from = 0; from < bytes.size();) {
    const size_t feed = bytes.find('\f', from);
    if (feed == std::string::npos) break;
    std::vector<std::string> lines;
    for (size_t at = from; at < feed;) {
      const size_t end = bytes.find("\r\n", at);
      lines.push_back(bytes.substr(at, std::min(end, feed) - at));
      at = end + 2;
    }
    from = feed + 3;
    if (!lines.empty()) lines.pop_back();
    for (const std::string& line : lines) {
      const std::string trimmed = line.substr(0, line.find_last_not_of(' ') + 1);
      const bool layout =
          trimmed.empty() || trimmed.front() == '#' || static_cast<unsigned char>(trimmed.front()) > 127;
      if (!layout) body.push_back(trimmed);
    }
  }
  return body;
}

// "line 1" to "line lines", numbered in width columns.
std::vector<std::string> Numbered(int lines, int width, int step = 1) {
  std::vector<std::string> numbered;
  for (int i = 1; i <= lines; ++i) {
    const std::string n = i % step == 0 ? std::to_string(i) : "";
    numbered.push_back(std::string(static_cast<size_t>(width) - n.size(), ' ') + n + " line " + std::to_string(i));
  }
  return numbered;
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct NumberedCase {
  const char* Name;
  Args Arguments;  // after -r layout.dat -o out.txt
  std::vector<std::string> Body;
  std::string StandardInput = "";
};

// a.txt: 10 lines, b.txt: 3, long.txt: a line of 37 characters and a short one.
const NumberedCase NumberedCases[] = {
    {"numbers start again with each file, in the width of its last",
     {"--line-numbers", "--", "a.txt", "b.txt", "a.txt"},
     Numbered(10, 2) + Numbered(3, 1) + Numbered(10, 2)},
    {"every second number, counted in each file",
     {"--line-numbers=2", "--", "b.txt", "a.txt"},
     Numbered(3, 1, 2) + Numbered(10, 2, 2)},
    {"standard input among them, counted for its own width",
     {"--line-numbers", "--", "b.txt", "-"},
     Numbered(3, 1) + Numbered(10, 2),
     Text(10)},
    {"a wrapped line's continuation has none, in a file of its own width",
     {"--line-numbers", "--wrap=char", "--width=20", "--", "a.txt", "long.txt"},
     Numbered(10, 2) +
         std::vector<std::string>{"1 line 1 " + std::string(13, 'w'), "  " + std::string(17, 'w'), "2 line 2"}},
    {"a man page among them, stripped",
     {"--line-numbers", "--strip", "--", "b.txt", "man.txt"},
     Numbered(3, 1) + std::vector<std::string>{"1 MAN page", "2 more"}},
};

class NumberedFiles : public testing::TestWithParam<NumberedCase> {
 protected:
  WorkIn here;
  void SetUp() override {
    WriteBytes("a.txt", Text(10));
    WriteBytes("b.txt", Text(3));
    WriteBytes("long.txt", "line 1 " + std::string(30, 'w') + "\r\nline 2\r\n");
    WriteBytes("man.txt", ManPage);
    WriteSettingsFile(NumberedLayout(), "layout.dat");
  }
};

TEST_P(NumberedFiles, NumberEachFileFromOne) {
  const NumberedCase& c = GetParam();
  Args args = {"-r", "layout.dat", "-o", "out.txt"};
  args.insert(args.end(), c.Arguments.begin(), c.Arguments.end());
  const ProgramResult r = RunProgram(args, c.StandardInput);
  ASSERT_EQ(r.Code, 0) << r.Err;
  EXPECT_EQ(r.Err, "");
  EXPECT_EQ(BodyLinesOf(ReadBytes("out.txt")), c.Body);
}

INSTANTIATE_TEST_SUITE_P(Table, NumberedFiles, testing::ValuesIn(NumberedCases), ByName());

// The numbered lines of page (from 1) of a document, as its text reads.
std::vector<std::string> TextLinesOf(const std::string& path, int page) {
  static const std::regex numbered("^ *[0-9]+ .*");
  std::vector<std::string> lines;
  for (const std::string& line : PageTextLines(path, page))
    if (std::regex_match(line, numbered)) lines.push_back(line);
  return lines;
}

// A document of many files numbers each from 1, in its own width, read
// back as text; a man page among them is read as its plain text.
TEST(ManyFilesDocument, NumbersEachFileFromOne) {
  WorkIn here;
  WriteBytes("a.txt", Text(10));
  WriteBytes("b.txt", Text(3));
  WriteBytes("man.txt", ManPage);
  WriteSettingsFile(NumberedLayout(), "layout.dat");
  const ProgramResult r =
      RunProgram({"-r", "layout.dat", "-o", "out.pdf", "--line-numbers", "--", "a.txt", "b.txt", "man.txt"});
  ASSERT_EQ(r.Code, 0) << r.Err;
  EXPECT_EQ(PdfInfoField("out.pdf", "Pages"), "3");
  EXPECT_EQ(TextLinesOf("out.pdf", 1), Numbered(10, 2));
  EXPECT_EQ(TextLinesOf("out.pdf", 2), Numbered(3, 1));
  EXPECT_EQ(TextLinesOf("out.pdf", 3), (std::vector<std::string>{"1 MAN page", "2 more"}));
}

// A file's pages in a document of many are drawn as the file's alone: its
// numbers in its own width, a wrapped line's mark after them and its width,
// not after the widest numbers of the job.
TEST(ManyFilesDocument, DrawsAFilesPagesAsTheFileAlone) {
  WorkIn here;
  WriteBytes("a.txt", Text(100));
  WriteBytes("b.txt", "line 1 " + std::string(30, 'w') + "\r\n" + Text(19));
  WriteSettingsFile(NumberedLayout(20), "layout.dat");
  const Args listing = {"--line-numbers", "--wrap=char", "--width=20"};
  Args many = {"-r", "layout.dat", "-o", "many.pdf"}, alone = {"-r", "layout.dat", "-o", "alone.pdf", "-i", "b.txt"};
  many.insert(many.end(), listing.begin(), listing.end());
  alone.insert(alone.end(), listing.begin(), listing.end());
  many.insert(many.end(), {"--", "a.txt", "b.txt"});
  ASSERT_EQ(RunProgram(many).Code, 0);
  ASSERT_EQ(RunProgram(alone).Code, 0);
  ASSERT_EQ(PdfInfoField("many.pdf", "Pages"), "7");
  const Picture inMany = PagePicture("many.pdf", 6, 72), byItself = PagePicture("alone.pdf", 1, 72);
  ASSERT_FALSE(byItself.Rgb.empty());
  EXPECT_EQ(inMany.Width, byItself.Width);
  EXPECT_TRUE(inMany.Rgb == byItself.Rgb) << "b.txt's first page differs in the job of many";
}

// A document of many files: a bookmark each at its first page, named as
// given, and a title of their names; a blank page for odd alignment.
TEST(ManyFilesDocument, HasABookmarkAFileAndTheirNamesForTitle) {
  WorkIn here;
  WriteBytes("a.txt", Text(3));
  fs::create_directory("src");
  WriteBytes("src/b.txt", Text(1));
  WriteSettingsFile(ListingLayout(), "layout.dat");
  const ProgramResult r =
      RunProgram({"-r", "layout.dat", "-o", "out.pdf", "--file-align=odd", "--", "a.txt", "src/b.txt", "a.txt"});
  ASSERT_EQ(r.Code, 0) << r.Err;
  EXPECT_EQ(PdfOutline("out.pdf"),
            (std::vector<std::pair<std::string, int>>{{"a.txt", 1}, {"src/b.txt", 3}, {"a.txt", 5}}));
  EXPECT_EQ(PdfInfoField("out.pdf", "Pages"), "6");
  EXPECT_EQ(PdfInfoField("out.pdf", "Title"), "a.txt, src/b.txt, a.txt");
  EXPECT_EQ(PageTextLines("out.pdf", 4), std::vector<std::string>{}) << "the blank page";
  EXPECT_EQ(PageTextLines("out.pdf", 3).front(), "#b.txt 1/1 3/6");
}

// The progress of a job of many files is the job's: begun once with the
// lines of all, told on from file to file, ended once with them all.
TEST(ManyFilesProgress, IsTheWholeJobs) {
  struct Heard final : ProgressSink {
    std::vector<std::string> Told;
    uint64_t Begin(uint32_t total) override {
      Told.push_back("begin " + std::to_string(total));
      return 1;
    }
    uint64_t Tell(uint64_t done) override {
      Told.push_back(std::to_string(done));
      return done + 1;
    }
    void End(uint64_t done) override { Told.push_back("end " + std::to_string(done)); }
  } heard;
  struct Pages final : PageWatch {
    int Ended = 0;
    bool PageEnded(uint32_t, uint16_t, uint16_t) override { return ++Ended > 0; }
  } pages;
  WorkIn here;
  WriteBytes("a.txt", Text(3));
  WriteBytes("b.txt", Text(2));
  IoState io;
  TextFile first, out;
  ASSERT_EQ(OpenJobInput(io, first, "a.txt").Fault, InputFault::None);
  const JobSettings s = ListingLayout();
  const PageFormat format;
  PagesJob job{.Settings = s,
               .Format = format,
               .Input = first,
               .InputName = "a.txt",
               .Title = "a.txt, b.txt",
               .Output = out,
               .OutputName = "",
               .Progress = heard,
               .Lines = 5,
               .Inputs = {{.Name = "a.txt"}, {.Name = "b.txt"}}};
  PagesWritten written;
  ComposeFiles(job, format, pages, written);
  EXPECT_EQ(heard.Told, (std::vector<std::string>{"begin 5", "1", "2", "3", "4", "5", "end 5"}));
  EXPECT_EQ(pages.Ended, 3);
  EXPECT_EQ(first.Mode, FileMode::Closed);
}

// The title names as many files as it holds readably, then how many more.
struct TitleCase {
  const char* Name;
  std::vector<std::string> Shown;
  std::string Title;
};

const TitleCase TitleCases[] = {
    {"one", {"a.c"}, "a.c"},
    {"a few", {"a.c", "b.c", "c.c"}, "a.c, b.c, c.c"},
    {"many", std::vector<std::string>(100, std::string(20, 'n')),
     std::string(20, 'n') + ", " + std::string(20, 'n') + ", " + std::string(20, 'n') + ", " + std::string(20, 'n') +
         ", " + std::string(20, 'n') + " and 95 more"},
    {"one long name alone", {std::string(300, 'n')}, std::string(300, 'n')},
    {"a long first name, then how many more", {std::string(300, 'n'), "b.c"}, std::string(300, 'n') + " and 1 more"},
};

class Titles : public testing::TestWithParam<TitleCase> {};

TEST_P(Titles, NameTheFilesAsTheyFit) {
  std::vector<JobInput> inputs;
  for (const std::string& shown : GetParam().Shown) inputs.push_back({.Name = shown});
  EXPECT_EQ(FilesTitle(inputs), GetParam().Title);
}

INSTANTIATE_TEST_SUITE_P(Table, Titles, testing::ValuesIn(TitleCases), ByName());

}  // namespace
