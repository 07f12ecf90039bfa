// Which output names print, and what goes with a printed job.
#include "output/print_pages.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/case_name.h"
#include "support/settings_fixture.h"

namespace {

// Queue has three outcomes to tell apart: nullopt for a name that does not print, an empty string
// for the default destination, and otherwise the destination's name.
struct QueueCase {
  const char* Name;
  std::string Output;
  std::optional<std::string> Queue;
};

// PRN matches in any case but must be the whole name or be followed by a colon, so PRNX and
// PRN.TXT stay files. What follows the colon is kept as typed, slash and case included: Prn:Office
// gives Office.
const QueueCase QueueCases[] = {
    {"the device alone: the default", "PRN", ""},
    {"in any case", "prn", ""},
    {"a queue", "PRN:office", "office"},
    {"a queue keeps its case", "Prn:Office", "Office"},
    {"an instance", "PRN:office/duplex", "office/duplex"},
    {"an empty queue: the default", "PRN:", ""},
    {"a file that starts so", "PRN.TXT", std::nullopt},
    {"a longer name", "PRNX", std::nullopt},
    {"shorter", "PR", std::nullopt},
    {"a folder's file", "./PRN", std::nullopt},
    {"standard output", "", std::nullopt},
};

class PrinterQueueOf : public testing::TestWithParam<QueueCase> {};

TEST_P(PrinterQueueOf, IsTheDestinationTheNameSays) { EXPECT_EQ(PrinterQueue(GetParam().Output), GetParam().Queue); }

INSTANTIATE_TEST_SUITE_P(Table, PrinterQueueOf, testing::ValuesIn(QueueCases), ByName());

PageFormat Pages(PageKind kind, const char* paper = "a4") {
  PageFormat f;
  f.Kind = kind;
  f.Paper = paper;
  return f;
}

// Expected is compared in order, the given options before the one derived from the paper.
struct OptionsCase {
  const char* Name;
  PageFormat Format;
  std::vector<PrintOption> Given;
  std::vector<std::string> Expected;  // NAME=VALUE, "?" after one the destination may leave out
};

// A media option is added only for letter and A4 pages that are not text, and only if none was
// given. Orientation does not matter: 297x210mm yields the same iso_a4_210x297mm as a4, while a5
// adds nothing. ByName counts as paged output here, since its row still expects the letter media.
const OptionsCase OptionsCases[] = {
    {"a PDF's paper as media",
     Pages(PageKind::ByName, "letter"),
     {{"copies", "2"}},
     {"copies=2", "media=na_letter_8.5x11in?"}},
    {"A4 for PostScript", Pages(PageKind::PostScript), {}, {"media=iso_a4_210x297mm?"}},
    {"a media given stands", Pages(PageKind::Pdf), {{"media", "A5"}}, {"media=A5"}},
    {"text pages have no paper", Pages(PageKind::Text), {{"sides", "one-sided"}}, {"sides=one-sided"}},
    {"landscape A4 is the A4 loaded", Pages(PageKind::Pdf, "297x210mm"), {}, {"media=iso_a4_210x297mm?"}},
    {"another paper is the printer's own", Pages(PageKind::Pdf, "a5"), {}, {}},
};

class JobOptionsOf : public testing::TestWithParam<OptionsCase> {};

TEST_P(JobOptionsOf, AreTheGivenThenThePaper) {
  std::vector<std::string> got;
  // Flattening each option to one string puts Required into the comparison too: the given copies=2
  // must come back required, the derived media must not.
  for (const PrintOption& o : JobOptions(GetParam().Given, GetParam().Format))
    got.push_back(o.Name + "=" + o.Value + (o.Required ? "" : "?"));
  EXPECT_EQ(got, GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Table, JobOptionsOf, testing::ValuesIn(OptionsCases), ByName());

// A printed job's notes: its pages', then its number, then that it waits;
// none for a job not sent, whose problem says why.
struct PrintedCase {
  const char* Name;
  PrintEnd End;
  std::vector<JobNote> Notes;
};

// Queue raw and job number 7 are fixed, so every sent row expects them in its PrintedNote. The
// reason is filled only for a held job.
PrintEnd Sent(uint64_t pages, JobLosses losses, bool held) {
  PrintEnd end;
  end.Queue = "raw";
  end.JobId = 7;
  end.Written.Pages = pages;
  end.Written.Losses = losses;
  end.Held = held;
  end.HeldWhy = held ? "jammed" : "";
  return end;
}

// The PrintedNote ends with the page count, as 14 in the first row. A held job still gets it, with
// the HeldJobNote after it, while the unsent job expects an empty list even though its end carries
// a problem text.
const PrintedCase PrintedCases[] = {
    {"sent", Sent(14, {}, false), {PrintedNote{"raw", 7, 14}}},
    {"its losses first", Sent(2, {1, 3, 0, 0}, false), {CutLinesNote{1, 3, false}, PrintedNote{"raw", 7, 2}}},
    {"held by a stopped queue", Sent(1, {}, true), {PrintedNote{"raw", 7, 1}, HeldJobNote{"raw", "jammed"}}},
    {"not sent", NotSent({"raw", "job 7 cancelled"}), {}},
};

class PrintedNotes : public testing::TestWithParam<PrintedCase> {};

// This NotesOf takes the print's end instead of the pages written, and puts the notes of the pages
// inside it first.
TEST_P(PrintedNotes, AreThePagesThenTheJob) { EXPECT_EQ(NotesOf(Defaults(), GetParam().End), GetParam().Notes); }

INSTANTIATE_TEST_SUITE_P(Table, PrintedNotes, testing::ValuesIn(PrintedCases), ByName());

}  // namespace
