// What a job knows before its first page, found as few times as it can be:
// the lines are counted in the open the input was looked at in, and a
// document's {pages} is left to the survey its writer makes anyway.
#include "output/write_pages.h"

#include <gtest/gtest.h>

#include <string>

#include "command/progress_line.h"
#include "files/textfile_reader.h"
#include "support/case_name.h"
#include "support/scratch_dir.h"
#include "support/settings_fixture.h"

namespace {

struct PrepareCase {
  const char* Name;
  PageKind Kind;
  const char* TopHeader;
  bool Count;
  uint32_t LastPage;  // {pages}: 0 where the layout has none or it is the survey's
  uint32_t Lines;
};

// 130 lines at 50 a page are pages 1 to 3.
const PrepareCase PrepareCases[] = {
    {"text without words", PageKind::Text, "", false, 0, 0},
    {"text counted for the progress", PageKind::Text, "", true, 0, 130},
    {"text with the page count", PageKind::Text, "{page} of {pages}", false, 3, 0},
    {"a PDF counted for the progress", PageKind::Pdf, "", true, 0, 130},
    {"a PDF's page count is its survey's", PageKind::Pdf, "{page} of {pages}", true, 0, 130},
    {"a PostScript file's too", PageKind::PostScript, "{pages}", false, 0, 0},
};

class PrepareJobTable : public testing::TestWithParam<PrepareCase> {};

TEST_P(PrepareJobTable, FindsWhatTheJobNeedsAndLeavesTheInputAtItsStart) {
  const PrepareCase& c = GetParam();
  ScratchDir dir;
  std::string bytes;
  for (int i = 1; i <= 130; ++i) bytes += "line " + std::to_string(i) + "\r\n";
  WriteBytes(dir.File("in.txt"), bytes);
  JobSettings s = Defaults();
  s.TopHeader = c.TopHeader;
  PageFormat format;
  format.Kind = c.Kind;
  IoState io;
  TextFile input, output;
  BindFile(io, input, dir.File("in.txt"));
  OpenRead(input);
  QuietProgress progress;
  PagesJob job{.Settings = s,
               .Format = format,
               .Input = input,
               .InputName = dir.File("in.txt"),
               .Title = "in.txt",
               .Output = output,
               .OutputName = "",
               .Progress = progress};
  PrepareJob(job, KindOfOutput(format, ""), c.Count);
  EXPECT_EQ(job.Facts.LastPage, c.LastPage);
  EXPECT_EQ(job.Lines, c.Lines);
  EXPECT_EQ(ReadText(input, 255), "line 1");
  CloseFile(input);
  EXPECT_EQ(io.Pending, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, PrepareJobTable, testing::ValuesIn(PrepareCases), ByName());

}  // namespace
