// The notes of a job's pages, described once for both front ends: which are
// told, in which order, and in what unit.
#include "output/job_notes.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "format/body_listing.h"
#include "paper/paper_job.h"
#include "support/case_name.h"
#include "support/settings_fixture.h"

namespace {

// Each row starts from default settings, lets Tweak change them, and hands them with a hand-built
// result to NotesOf. The returned list must equal Notes as a whole, so a missing, extra or
// misplaced note fails the row.
struct NotesCase {
  const char* Name;
  std::function<void(JobSettings&)> Tweak;
  PagesWritten Written;
  std::vector<JobNote> Notes;
};

// Composed keeps its default here, which is why an unwrapped text job expects false in its
// CutLinesNote, a cut counted in characters.
PagesWritten Text(const JobLosses& losses) {
  PagesWritten w;
  w.Losses = losses;
  return w;
}

// Losses {1, 5, 7, 2} split in two: 1 and 5 reach the CutLinesNote, 7 and 2 the TextEndNote.
// missing and cut feed NoGlyphNote and EdgeCutNote.
PagesWritten Document(const JobLosses& losses, uint64_t missing, uint64_t cut, const PageFormat& given = {}) {
  PagesWritten w;
  w.Composed = DocumentPageFormat(given);
  w.Losses = losses;
  w.MissingGlyphs = missing;
  w.EdgeCuts = cut;
  return w;
}

// Changes the wrap mode alone, on a copy, so the same losses {2, 3, 0, 0} can be expected with and
// without wrapping.
PagesWritten Wrapping(PagesWritten w) {
  w.Composed.Wrap = WrapMode::Word;
  return w;
}

// A job of many files: the first cut line in b.c, the Ctrl-Z in c.c.
PagesWritten InFiles(PagesWritten w) {
  w.CutIn = "b.c";
  w.TextEndIn = "c.c";
  return w;
}

// A zero count gives no note, and LinesPerPage 0 sets no limit: the same 59 lines that exceed 40
// pass unmentioned there.
const NotesCase NotesCases[] = {
    {"nothing to tell", [](JobSettings&) {}, Text({}), {}},
    // 6 header lines, 50 body lines and the footer's 3 are 59 lines.
    {"pages longer than the page length",
     [](JobSettings& s) { s.LinesPerPage = 40; },
     Text({}),
     {LongPagesNote{59, 40}}},
    {"pages as long as they come", [](JobSettings& s) { s.LinesPerPage = 0; }, Text({}), {}},
    {"lines cut in characters", [](JobSettings&) {}, Text({2, 3, 0, 0}), {CutLinesNote{2, 3, false}}},
    {"the text ended by a Ctrl-Z", [](JobSettings&) {}, Text({0, 0, 9, 4}), {TextEndNote{9, 4}}},
    {"a document's lines are cut in bytes, its counts last",
     [](JobSettings& s) { s.LinesPerPage = 40; },
     Document({1, 5, 7, 2}, 3, 4),
     {LongPagesNote{59, 40}, CutLinesNote{1, 5, true}, TextEndNote{7, 2}, NoGlyphNote{3}, EdgeCutNote{4}}},
    {"a wrapping job's lines are cut in bytes past its read",
     [](JobSettings&) {},
     Wrapping(Text({2, 3, 0, 0})),
     {CutLinesNote{2, 3, true, WrappedLineRead, true}}},
    {"a wrapping job of many files: the file of the first cut line",
     [](JobSettings&) {},
     InFiles(Wrapping(Text({2, 3, 7, 5}))),
     {CutLinesNote{2, 3, true, WrappedLineRead, true, "b.c"}, TextEndNote{7, 5, "c.c"}}},
    {"a wrapping document's lines cut at the page's edge",
     [](JobSettings&) {},
     Document({}, 0, 4, Wrapping(PagesWritten{}).Composed),
     {EdgeCutNote{4, true}}},
};

class JobNotes : public testing::TestWithParam<NotesCase> {};

TEST_P(JobNotes, AreToldInTheirOrder) {
  // Fresh settings for every row keep one row's Tweak from reaching the next.
  JobSettings s = Defaults();
  GetParam().Tweak(s);
  EXPECT_EQ(NotesOf(s, GetParam().Written), GetParam().Notes);
}

INSTANTIATE_TEST_SUITE_P(Table, JobNotes, testing::ValuesIn(NotesCases), ByName());

}  // namespace
