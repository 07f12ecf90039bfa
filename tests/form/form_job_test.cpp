#include "form/form_job.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "format/job_start.h"
#include "support/case_name.h"
#include "support/child_run.h"
#include "support/job_fixture.h"
#include "support/key_script.h"
#include "support/lines.h"
#include "support/pages.h"
#include "support/pdf_tools.h"
#include "support/scratch_dir.h"

namespace {

// --- The input's count ------------------------------------------------------------

struct CountCase {
  const char* Name;
  std::string Bytes;
  uint32_t Lines;
};

const CountCase CountCases[] = {
    {"empty file", "", 0},
    {"one line", "hello\r\n", 1},
    {"last line without line end", "a\r\nb", 2},
    {"empty first line passes", "\r\nsecond\r\n", 2},
    {"empty lines count", "\r\n\r\n\r\n", 3},
    {"lf line ends", "a\nb\nc\n", 3},
    {"cr line ends", "a\rb\r", 2},
    {"first line space to tilde", " ~az09!\r\nx\r\n", 2},
    {"tab in first line", "a\tb\r\nx\r\n", 0},
    {"form feed in first line", "\fpage\r\n", 0},
    {"delete in first line", "a\x7F\r\n", 0},
    {"graphic in first line", "\xB0\xB0\r\n", 0},
    {"nul in first line", std::string("a\0b\r\n", 5), 0},
    {"later lines may hold anything", "plain\r\n\t\f\xB0\r\n", 2},
    {"only the first 255 characters are looked at", std::string(255, 'a') + "\t\r\nx\r\n", 2},
    {"end of text mark ends the count",
     "a\r\nb\r\n\x1A"
     "c\r\nd\r\n",
     2},
    {"end of text mark at the start",
     "\x1A"
     "a\r\n",
     0},
};

class CountInputLinesTable : public testing::TestWithParam<CountCase> {};

TEST_P(CountInputLinesTable, CountsOrRefuses) {
  ScratchDir dir;
  WriteBytes(dir.File("in.txt"), GetParam().Bytes);
  IoState io;
  EXPECT_EQ(CountInputLines(io, dir.File("in.txt")), GetParam().Lines);
  EXPECT_EQ(io.Pending, 0);
  EXPECT_TRUE(io.Checks);
}

INSTANTIATE_TEST_SUITE_P(Table, CountInputLinesTable, testing::ValuesIn(CountCases), ByName());

// A UTF-8 job's look at the first line is for UTF-8: the form's job counts
// a first line that a code page 437 job refuses, and refuses a control
// character as that does.
TEST(CountInputLines, LooksAtTheFirstLineForTheEncoding) {
  ScratchDir dir;
  WriteBytes(dir.File("u.txt"), "Dr\xC3\xB6ge\tand co\r\nx\r\n");
  WriteBytes(dir.File("c.txt"), "Dr\xC3\xB6ge\fand co\r\nx\r\n");
  IoState io;
  EXPECT_EQ(CountInputLines(io, dir.File("u.txt"), PageEncoding::Utf8), 2u);
  EXPECT_EQ(CountInputLines(io, dir.File("u.txt"), PageEncoding::Cp437), 0u);
  EXPECT_EQ(CountInputLines(io, dir.File("c.txt"), PageEncoding::Utf8), 0u);
}

// The first look takes the open's error instead of stopping.
TEST(CountInputLines, AnUnopenableInputCountsNoLinesAndLeavesNoError) {
  ScratchDir dir;
  std::filesystem::create_directory(dir.File("folder"));
  IoState io;
  for (const std::string& name : {dir.File("missing.txt"), dir.File("folder")}) {
    EXPECT_EQ(CountInputLines(io, name), 0u) << name;
    EXPECT_EQ(io.Pending, 0) << name;
    EXPECT_TRUE(io.Checks);
  }
}

TEST(CountInputLines, CountsPast16Bits) {
  ScratchDir dir;
  std::string bytes;
  for (int i = 0; i < 65536; ++i) bytes += "line\r\n";
  WriteBytes(dir.File("a.txt"), bytes);
  WriteBytes(dir.File("b.txt"), bytes + "one more\r\n");
  IoState io;
  EXPECT_EQ(CountInputLines(io, dir.File("a.txt")), 65536u);
  EXPECT_EQ(CountInputLines(io, dir.File("b.txt")), 65537u);
}

// A read error in the first look stays pending; the counting pass's open
// then stops the program with it. Reading the start of a process's memory
// fails on Linux (nothing is mapped at address 0).
TEST(CountInputLinesDeath, AnErrorOfTheFirstLookStopsAtTheNextTest) {
  EXPECT_EXIT(
      {
        IoState io;
        CountInputLines(io, "/proc/self/mem");
      },
      testing::ExitedWithCode(IoDiskRead), "Runtime error 100 at ");
}

// --- Whole jobs ----------------------------------------------------------------

int OpenDescriptors() {
  int n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

TEST_F(JobTest, AOneLineInputRunsAOnePageJobIntoANewOutput) {
  WriteBytes("IN.TXT", "hello\r\n");
  Run();  // no key scripted: asking anything would throw
  EXPECT_EQ(ReadBytes("OUT.TXT"), DefaultPages({"hello"}));
  EXPECT_EQ(ReadBytes("IN.TXT"), "hello\r\n");
  EXPECT_TRUE(Notices().empty());
}

// What the pages do not hold gets a notice after the job, one for each kind
// of loss, in text and in a document (composed in UTF-8, so its lines are
// cut by bytes); nothing lost, no notice (above).
struct LossCase {
  const char* Name;
  const char* Output;
  std::vector<std::string> Notices;
};

const LossCase LossCases[] = {
    {"text",
     "OUT.TXT",
     {"2 LINES CUT AT 255 CHARACTERS, THE FIRST AT LINE 2", "--wrap=word KEEPS THEM WHOLE",
      "CTRL-Z ENDED THE TEXT IN LINE 4, 6 BYTES LEFT OUT"}},
    {"a PDF",
     "OUT.PDF",
     {"2 LINES CUT AT 255 BYTES, THE FIRST AT LINE 2", "--wrap=word KEEPS THEM WHOLE",
      "CTRL-Z ENDED THE TEXT IN LINE 4, 6 BYTES LEFT OUT", "2 LINES WERE CUT AT THE PAGE'S EDGE",
      "--wrap=word KEEPS THEM WHOLE"}},
};

struct LostText : JobTest, testing::WithParamInterface<LossCase> {};

TEST_P(LostText, GetsANoticeAfterTheJob) {
  const LossCase& c = GetParam();
  WriteBytes("IN.TXT",
             "one\r\n" + std::string(300, 'x') + "\r\nthree\r\n" + std::string(256, 'y') + "\x1a" + "rest\r\n");
  s.OutputFile = c.Output;
  Run();
  EXPECT_EQ(Notices(), c.Notices);
}

INSTANTIATE_TEST_SUITE_P(Table, LostText, testing::ValuesIn(LossCases), ByName());

// A document reads its body as UTF-8 where it is: the form's job takes a
// first line of UTF-8 for one, as the command line's does, and draws it.
TEST_F(JobTest, ADocumentTakesAFirstLineOfUtf8) {
  WriteBytes("IN.TXT",
             "Gr\xC3\xB6\xC3\x9F"
             "e \xE2\x82\xAC\r\nsecond\r\n");
  s.OutputFile = "OUT.PDF";
  Run();
  EXPECT_EQ(Notices(), std::vector<std::string>{});
  const std::vector<std::string> lines = PageTextLines("OUT.PDF", 1);
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "Gr\xC3\xB6\xC3\x9F"
                      "e \xE2\x82\xAC"),
            lines.end())
      << testing::PrintToString(lines);
}

// Each note in the notices' words; the long pages are the preview's to show.
struct NoteNoticeCase {
  const char* Name;
  JobNote Note;
  std::string Notice;
};

const NoteNoticeCase NoteNoticeCases[] = {
    {"one line cut in bytes", CutLinesNote{1, 7, true}, "1 LINE CUT AT 255 BYTES, THE FIRST AT LINE 7"},
    {"lines cut in characters", CutLinesNote{3, 2, false}, "3 LINES CUT AT 255 CHARACTERS, THE FIRST AT LINE 2"},
    {"one byte after a Ctrl-Z", TextEndNote{12, 1}, "CTRL-Z ENDED THE TEXT IN LINE 12, 1 BYTE LEFT OUT"},
    {"bytes after a Ctrl-Z", TextEndNote{4, 6}, "CTRL-Z ENDED THE TEXT IN LINE 4, 6 BYTES LEFT OUT"},
    {"one character without a glyph", NoGlyphNote{1}, "1 CHARACTER HAD NO GLYPH IN ANY FONT"},
    {"lines cut at the edge", EdgeCutNote{2}, "2 LINES WERE CUT AT THE PAGE'S EDGE"},
    {"a wrapping job's lines cut past its read", CutLinesNote{1, 4, true, 65536, true},
     "1 LINE CUT AT 65536 BYTES, THE FIRST AT LINE 4"},
    {"lines cut in a file of many", CutLinesNote{2, 9, false, 255, false, "src/b.c"},
     "2 LINES CUT AT 255 CHARACTERS, THE FIRST AT LINE 9 OF src/b.c"},
    {"long pages", LongPagesNote{66, 60}, ""},
    {"a printed job", PrintedNote{"raw", 7, 14}, "SENT TO raw AS JOB 7"},
    {"a queue's name escaped", PrintedNote{"a\nb", 2, 1}, "SENT TO a\\nb AS JOB 2"},
    {"a job held by a stopped queue", HeldJobNote{"raw", "jammed"}, "raw: STOPPED, THE JOB WAITS UNTIL IT IS STARTED"},
};

class NoteNotices : public testing::TestWithParam<NoteNoticeCase> {};

TEST_P(NoteNotices, SayWhatWasLost) { EXPECT_EQ(NoteNotice(GetParam().Note), GetParam().Notice); }

INSTANTIATE_TEST_SUITE_P(Table, NoteNotices, testing::ValuesIn(NoteNoticeCases), ByName());

// The way out of a loss, a notice of its own after the note's.
const NoteNoticeCase WayOutCases[] = {
    {"lines cut at 255", CutLinesNote{3, 2, false}, "--wrap=word KEEPS THEM WHOLE"},
    {"a wrapping job's lines cut past its read", CutLinesNote{1, 4, true, 65536, true}, ""},
    {"lines cut in a file of many", CutLinesNote{2, 9, false, 255, false, "src/b.c"}, "--wrap=word KEEPS THEM WHOLE"},
    {"lines cut at the edge", EdgeCutNote{2}, "--wrap=word KEEPS THEM WHOLE"},
    {"a wrapping document's lines cut at the edge", EdgeCutNote{2, true}, "A SMALLER --width KEEPS THEM WHOLE"},
    {"no way out of a Ctrl-Z", TextEndNote{4, 6}, ""},
};

class NoteWayOuts : public testing::TestWithParam<NoteNoticeCase> {};

TEST_P(NoteWayOuts, SayHowToKeepTheLines) { EXPECT_EQ(NoteWayOut(GetParam().Note), GetParam().Notice); }

INSTANTIATE_TEST_SUITE_P(Table, NoteWayOuts, testing::ValuesIn(WayOutCases), ByName());

struct AnswerCase {
  const char* Name;
  const char* Keys;
  bool Written, Appended;
};

const AnswerCase AnswerCases[] = {
    {"OVERWRITE", "<Enter>", true, false},
    {"APPEND", "<Right><Enter>", true, true},
    {"CANCEL", "<Right><Right><Enter>", false, false},
    {"CANCEL reached from the left", "<Left><Enter>", false, false},
    {"Esc", "<Esc>", false, false},
    {"Esc after moving to APPEND", "<Right><Esc>", false, false},
};

struct ExistingOutput : JobTest, testing::WithParamInterface<AnswerCase> {};

TEST_P(ExistingOutput, IsOverwrittenAppendedToOrLeftAlone) {
  const AnswerCase& c = GetParam();
  const std::string old = "old page\r\nold end\r\n";
  WriteBytes("IN.TXT", "hello\r\n");
  WriteBytes("OUT.TXT", old);
  PushScript(p, c.Keys);
  Run();

  EXPECT_NE(QuestionRow(11).find("OUT.TXT already exists!"), std::string::npos) << QuestionRow(11);
  EXPECT_NE(QuestionRow(14).find("OVERWRITE   APPEND   CANCEL"), std::string::npos) << QuestionRow(14);
  const std::string expected = !c.Written ? old : c.Appended ? old + DefaultPages({"hello"}) : DefaultPages({"hello"});
  EXPECT_EQ(ReadBytes("OUT.TXT"), expected);
  EXPECT_EQ(Notices(), c.Written ? std::vector<std::string>{} : std::vector<std::string>{"OUT.TXT LEFT AS IT WAS"});
}

INSTANTIATE_TEST_SUITE_P(Table, ExistingOutput, testing::ValuesIn(AnswerCases), ByName());

// A document is whole or nothing: APPEND to one shows a notice and leaves
// it as it was; OVERWRITE writes the document.
struct DocumentAnswerCase {
  const char* Name;
  const char* Output;
  PageKind Kind;  // as the command line gave it
  const char* Keys;
  bool Written;
  std::vector<std::string> Notices;
};

const DocumentAnswerCase DocumentAnswerCases[] = {
    {"APPEND to a PDF by name",
     "OUT.PDF",
     PageKind::ByName,
     "<Right><Enter>",
     false,
     {"OUT.PDF: A PDF CANNOT BE APPENDED TO"}},
    {"APPEND to a PostScript file by option",
     "OUT.TXT",
     PageKind::PostScript,
     "<Right><Enter>",
     false,
     {"OUT.TXT: A POSTSCRIPT FILE CANNOT BE APPENDED TO"}},
    {"OVERWRITE a PDF", "out.pdf", PageKind::ByName, "<Enter>", true, {}},
};

struct ExistingDocument : JobTest, testing::WithParamInterface<DocumentAnswerCase> {};

TEST_P(ExistingDocument, IsNeverAppendedTo) {
  const DocumentAnswerCase& c = GetParam();
  WriteBytes("IN.TXT", "hello\r\n");
  WriteBytes(c.Output, "old\r\n");
  s.OutputFile = c.Output;
  format.Kind = c.Kind;
  PushScript(p, c.Keys);
  Run();
  EXPECT_EQ(ReadBytes(c.Output).substr(0, 5), c.Written ? "%PDF-" : "old\r\n");
  EXPECT_EQ(Notices(), c.Notices);
}

INSTANTIATE_TEST_SUITE_P(Table, ExistingDocument, testing::ValuesIn(DocumentAnswerCases), ByName());

// A file that takes a new document's name while the job runs is the
// other's: it stays, and a notice says the name is taken.
TEST_F(JobTest, ADocumentLeavesANameTakenMeanwhile) {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "a line of the input\r\n";
  WriteBytes("IN.TXT", text);
  s.OutputFile = "out.pdf";
  rec.OnClock = [] {
    if (!std::filesystem::exists("out.pdf")) WriteBytes("out.pdf", "theirs");
  };
  Run();
  rec.OnClock = nullptr;
  EXPECT_EQ(ReadBytes("out.pdf").substr(0, 10), "theirs");
  EXPECT_EQ(Notices(), std::vector<std::string>{"out.pdf: MADE MEANWHILE BY ANOTHER PROGRAM, LEFT AS IT WAS"});
  EXPECT_EQ(FolderNames(), (std::set<std::string>{"IN.TXT", "out.pdf"}));
}

// The box has room for a title of 69 characters; a longer name (from a
// hand-edited settings file) is shortened in the middle, so the question and
// its options are still on the screen.
TEST_F(JobTest, ALongOutputNameIsShortenedInTheQuestion) {
  const std::string name = std::string(30, 'A') + std::string(40, 'Z') + ".TXT";
  WriteBytes("IN.TXT", "hello\r\n");
  WriteBytes(name, "old\r\n");
  s.OutputFile = name;
  PushScript(p, "<Right><Right><Enter>");
  Run();
  const std::string title = std::string(25, 'A') + "..." + std::string(21, 'Z') + ".TXT already exists!";
  ASSERT_EQ(title.size(), 69u);
  EXPECT_EQ(QuestionRow(11).substr(40 - 69 / 2 - 1, 69), title) << QuestionRow(11);
  EXPECT_NE(QuestionRow(14).find("OVERWRITE   APPEND   CANCEL"), std::string::npos) << QuestionRow(14);
  EXPECT_EQ(ReadBytes(name), "old\r\n");
}

// " NOT FOUND!" only where nothing is at the name; every other refusal
// names its reason as --run gives it, and a first line that a UTF-8 job
// would take says so.
struct RefusalCase {
  const char* Name;
  std::function<void()> Setup;  // in the job's folder, which holds IN.TXT ("hello") and OUT.TXT ("old")
  std::string InputFile, OutputFile;
  const char* Keys;
  std::vector<std::string> Notices;
};

const std::string TakenAsUtf8 = "IN.TXT: --encoding=utf-8 TAKES IT";

const RefusalCase RefusalCases[] = {
    {"missing input", [] {}, "NONE.TXT", "OUT.TXT", "", {"NONE.TXT NOT FOUND!"}},
    {"empty input name", [] {}, "", "OUT.TXT", "", {" NOT FOUND!"}},
    {"link to nowhere",
     [] { std::filesystem::create_symlink("NONE.TXT", "LINK.TXT"); },
     "LINK.TXT",
     "OUT.TXT",
     "",
     {"LINK.TXT NOT FOUND!"}},
    {"tab in the first line",
     [] { WriteBytes("IN.TXT", "a\tb\r\nc\r\n"); },
     "IN.TXT",
     "NEW.TXT",
     "",
     {"IN.TXT: THE FIRST LINE HOLDS CHARACTER 9 IN COLUMN 2", TakenAsUtf8}},
    {"byte order mark",
     [] { WriteBytes("IN.TXT", "\xEF\xBB\xBFhello\r\n"); },
     "IN.TXT",
     "NEW.TXT",
     "",
     {"IN.TXT: THE FIRST LINE HOLDS CHARACTER 239 IN COLUMN 1", TakenAsUtf8}},
    {"e acute in UTF-8",
     [] { WriteBytes("IN.TXT", "caf\xC3\xA9\r\n"); },
     "IN.TXT",
     "NEW.TXT",
     "",
     {"IN.TXT: THE FIRST LINE HOLDS CHARACTER 195 IN COLUMN 4", TakenAsUtf8}},
    // A document reads its body as UTF-8: no --encoding would lift these.
    {"e acute in Latin-1 for a document",
     [] { WriteBytes("IN.TXT", "caf\xE9\r\n"); },
     "IN.TXT",
     "NEW.PDF",
     "",
     {"IN.TXT: THE FIRST LINE HOLDS BYTE 233 IN COLUMN 4, NOT UTF-8"}},
    {"a control character for a document",
     [] { WriteBytes("IN.TXT", "caf\xC3\xA9\fpage\r\n"); },
     "IN.TXT",
     "NEW.ps",
     "",
     {"IN.TXT: THE FIRST LINE HOLDS CONTROL CHARACTER 12 IN COLUMN 5"}},
    {"e acute in Latin-1 is no UTF-8",
     [] { WriteBytes("IN.TXT", "caf\xE9\r\n"); },
     "IN.TXT",
     "NEW.TXT",
     "",
     {"IN.TXT: THE FIRST LINE HOLDS CHARACTER 233 IN COLUMN 4"}},
    {"U umlaut of code page 437",
     [] {
       WriteBytes("IN.TXT",
                  "\x9A"
                  "ber\r\n");
     },
     "IN.TXT",
     "NEW.TXT",
     "",
     {"IN.TXT: THE FIRST LINE HOLDS CHARACTER 154 IN COLUMN 1"}},
    {"form feed is no UTF-8 text either",
     [] { WriteBytes("IN.TXT", "\fpage\r\n"); },
     "IN.TXT",
     "NEW.TXT",
     "",
     {"IN.TXT: THE FIRST LINE HOLDS CHARACTER 12 IN COLUMN 1"}},
    {"empty input", [] { WriteBytes("IN.TXT", ""); }, "IN.TXT", "NEW.TXT", "", {"IN.TXT: THE INPUT IS EMPTY"}},
    {"input is a folder",
     [] { std::filesystem::create_directory("DIR"); },
     "DIR",
     "NEW.TXT",
     "",
     {"DIR: A FOLDER, NOT A REGULAR FILE"}},
    {"a pattern that matches nothing", [] {}, "*.C", "NEW.TXT", "", {"*.C NOT FOUND!"}},
    {"a pattern that matches only a folder",
     [] { std::filesystem::create_directory("SRC.C"); },
     "*.C",
     "NEW.TXT",
     "",
     {"*.C NOT FOUND!"}},
    {"a pattern's one file is refused by its name",
     [] { WriteBytes("TAB.C", "a\tb\r\n"); },
     "*.C",
     "NEW.TXT",
     "",
     {"TAB.C: THE FIRST LINE HOLDS CHARACTER 9 IN COLUMN 2", "TAB.C: --encoding=utf-8 TAKES IT"}},
    {"a pattern's second file is refused by its name before anything is written",
     [] {
       WriteBytes("A.C", "hello\r\n");
       WriteBytes("B.C", "\fpage\r\n");
     },
     "*.C",
     "NEW.TXT",
     "",
     {"B.C: THE FIRST LINE HOLDS CHARACTER 12 IN COLUMN 1"}},
    // A document looks at each first line as UTF-8.
    {"a pattern's document takes UTF-8 but no control character",
     [] {
       WriteBytes("A.C",
                  "Gr\xC3\xB6\xC3\x9F"
                  "e\r\n");
       WriteBytes("B.C", "a\ab\r\n");
     },
     "*.C",
     "NEW.PDF",
     "",
     {"B.C: THE FIRST LINE HOLDS CONTROL CHARACTER 7 IN COLUMN 2"}},
    {"a pattern's missing file",
     [] {
       WriteBytes("A.C", "hello\r\n");
       std::filesystem::create_symlink("NONE.C", "B.C");
     },
     "*.C",
     "NEW.TXT",
     "",
     {"B.C NOT FOUND!"}},
    {"a pattern that takes in the output",
     [] {
       WriteBytes("A.C", "hello\r\n");
       WriteBytes("B.C", "hi\r\n");
     },
     "*.C",
     "B.C",
     "",
     {"B.C: THE OUTPUT IS THE INPUT FILE"}},
    {"overwrite cancelled", [] {}, "IN.TXT", "OUT.TXT", "<Right><Right><Enter>", {"OUT.TXT LEFT AS IT WAS"}},
    {"Esc at the overwrite question", [] {}, "IN.TXT", "OUT.TXT", "<Esc>", {"OUT.TXT LEFT AS IT WAS"}},
    {"output named as the input", [] {}, "IN.TXT", "IN.TXT", "", {"IN.TXT: THE OUTPUT IS THE INPUT FILE"}},
    {"output named through the folder", [] {}, "IN.TXT", "./IN.TXT", "", {"./IN.TXT: THE OUTPUT IS THE INPUT FILE"}},
    {"output is a hard link to the input",
     [] { std::filesystem::create_hard_link("IN.TXT", "LINK.TXT"); },
     "IN.TXT",
     "LINK.TXT",
     "",
     {"LINK.TXT: THE OUTPUT IS THE INPUT FILE"}},
    {"input is a symbolic link to the output",
     [] { std::filesystem::create_symlink("OUT.TXT", "SYM.TXT"); },
     "SYM.TXT",
     "OUT.TXT",
     "",
     {"OUT.TXT: THE OUTPUT IS THE INPUT FILE"}},
};

struct RefusedJob : JobTest, testing::WithParamInterface<RefusalCase> {
  void Prepare(const RefusalCase& c) {
    WriteBytes("IN.TXT", "hello\r\n");
    WriteBytes("OUT.TXT", "old\r\n");
    c.Setup();
    s.InputFile = c.InputFile;
    s.OutputFile = c.OutputFile;
    PushScript(p, c.Keys);
  }
};

TEST_P(RefusedJob, ShowsTheNoticeAndTouchesNoFile) {
  const RefusalCase& c = GetParam();
  Prepare(c);
  const auto before = FolderFiles();
  Run();
  EXPECT_EQ(Notices(), c.Notices);
  EXPECT_EQ(FolderFiles(), before);
}

INSTANTIATE_TEST_SUITE_P(Table, RefusedJob, testing::ValuesIn(RefusalCases), ByName());

TEST_F(JobTest, RefusedJobsOneAfterAnotherLeaveNoFileOpen) {
  const int before = OpenDescriptors();
  for (int round = 0; round < 40; ++round)
    for (const RefusalCase& c : RefusalCases) {
      WorkIn fresh;
      WriteBytes("IN.TXT", "hello\r\n");
      WriteBytes("OUT.TXT", "old\r\n");
      c.Setup();
      s.InputFile = c.InputFile;
      s.OutputFile = c.OutputFile;
      PushScript(p, c.Keys);
      RunJob(d, io, input, output, s, format);
      ASSERT_TRUE(p.Keys.empty()) << c.Name;
      ASSERT_EQ(OpenDescriptors(), before) << c.Name << ", round " << round;
    }
}

// A FIFO (or a link to one) would block the form's reads, which need the
// input twice: the notice comes at once and no writer is waited for.
TEST_F(JobTest, AnInputThatIsNoRegularFileGetsTheNoticeAtOnce) {
  ASSERT_EQ(mkfifo("FIFO", 0600), 0);
  std::filesystem::create_symlink("FIFO", "FIFO.TXT");
  for (const auto& [name, notice] : {std::pair<std::string, std::string>{"FIFO", "FIFO: A FIFO, NOT A REGULAR FILE"},
                                     {"FIFO.TXT", "FIFO.TXT: A FIFO, NOT A REGULAR FILE"},
                                     {"/dev/zero", "/dev/zero: A CHARACTER DEVICE, NOT A REGULAR FILE"}}) {
    s.InputFile = name;
    rec.Waits.clear();
    Run();
    EXPECT_EQ(Notices(), std::vector<std::string>{notice}) << name;
  }
  EXPECT_FALSE(std::filesystem::exists("OUT.TXT"));
}

// The input name may be a pattern: its one file is the job's input, named
// by the words as the file it is.
TEST_F(JobTest, APatternsOneFileIsTheInput) {
  WriteBytes("NOTES.TXT", "hello\r\n");
  s.InputFile = "N*.T?T";
  s.TopHeader = "{file}";
  Run();
  EXPECT_EQ(SplitLines(ReadBytes("OUT.TXT"))[3], "     NOTES.TXT" + std::string(51, ' '));
  EXPECT_TRUE(Notices().empty());
}

// A pattern's files are one job, in name order, each from a new page and
// named by the words as itself.
TEST_F(JobTest, APatternsFilesAreOneJob) {
  WriteBytes("B.C", "second\r\n");
  WriteBytes("A.C", "first\r\n");
  s.InputFile = "*.C";
  s.TopHeader = "{file} {page}/{jobpages}";
  s.BodyLength = 1;
  s.LinesPerPage = 0;
  Run();
  std::vector<std::string> headers;
  for (const std::string& line : SplitLines(ReadBytes("OUT.TXT")))
    if (line.find(".C ") != std::string::npos) headers.push_back(line);
  EXPECT_EQ(headers,
            (std::vector<std::string>{"     A.C 1/2" + std::string(53, ' '), "     B.C 1/2" + std::string(53, ' ')}));
  EXPECT_TRUE(Notices().empty());
}

TEST_F(JobTest, AnEmptyOutputNameSendsThePagesToStandardOutput) {
  WriteBytes("IN.TXT", "hello\r\n");
  s.OutputFile = "";
  const ChildResult r = RunInChild([&] { RunJob(d, io, input, output, s, format); });
  EXPECT_TRUE(r.Exited);
  EXPECT_EQ(r.Code, ChildReturned);
  EXPECT_EQ(r.Out, DefaultPages({"hello"}));
  EXPECT_EQ(FolderNames(), std::set<std::string>{"IN.TXT"});
}

// A document that cannot be made says why and what it left, each once, in
// the notices' words (the name, then the reason in capitals), with nothing
// of --run's "leaftrim:" and nothing written. fontconfig reads its
// configuration once per process: the child reads one that names no fonts.
TEST_F(JobTest, ADocumentThatCannotBeMadeSaysWhyAndWhatItLeft) {
  ScratchDir fonts;
  WriteBytes(fonts.File("fonts.conf"), "<?xml version=\"1.0\"?>\n<fontconfig><dir>" + fonts.File("none") +
                                           "</dir><cachedir>" + fonts.File("cache") + "</cachedir></fontconfig>\n");
  WriteBytes("IN.TXT", "hello\r\n");
  s.OutputFile = "OUT.PDF";
  const ChildResult r = RunInChild([&] {
    setenv("FONTCONFIG_FILE", fonts.File("fonts.conf").c_str(), 1);
    FcInitReinitialize();
    Run();
    std::string told;
    for (const std::string& notice : Notices()) told += "<" + notice + ">";
    Report(told);
  });
  EXPECT_EQ(r.Out,
            "<OUT.PDF: NO FONT DEJAVU SANS MONO (DEBIAN'S FONTS-DEJAVU-CORE)>"
            "<OUT.PDF: NOT WRITTEN, THE DOCUMENT IS NOT WHOLE>");
  EXPECT_EQ(FolderNames(), std::set<std::string>{"IN.TXT"});
}

// A document's bytes would garble the terminal the form is on: for standard
// output on a terminal one is refused with a notice before anything is
// written, as --run refuses it; text pages go there as ever.
struct TerminalCase {
  const char* Name;
  PageKind Kind;
  bool Pages;  // the text's pages reach the terminal
  std::string Notices;
};

const TerminalCase TerminalCases[] = {
    {"a PDF", PageKind::Pdf, false, "<A DOCUMENT IS NOT WRITTEN TO A TERMINAL; NAME AN OUTPUT>"},
    {"a PostScript document", PageKind::PostScript, false, "<A DOCUMENT IS NOT WRITTEN TO A TERMINAL; NAME AN OUTPUT>"},
    {"text pages", PageKind::ByName, true, ""},
};

struct TerminalOutput : JobTest, testing::WithParamInterface<TerminalCase> {};

TEST_P(TerminalOutput, TakesTextPagesButNoDocument) {
  const TerminalCase& c = GetParam();
  WriteBytes("IN.TXT", "hello\r\n");
  s.OutputFile = "";
  format.Kind = c.Kind;
  bool ok = false;
  const std::string on = OnTerminal(
      [&] {
        RunJob(d, io, input, output, s, format);
        std::string told;
        for (const std::string& notice : Notices()) told += "<" + notice + ">";
        Report(told);
      },
      ok);
  if (!ok) GTEST_SKIP() << "no pseudo-terminal here";
  EXPECT_EQ(on, (c.Pages ? DefaultPages({"hello"}) : "") + c.Notices);
  EXPECT_EQ(FolderNames(), std::set<std::string>{"IN.TXT"});
}

INSTANTIATE_TEST_SUITE_P(Table, TerminalOutput, testing::ValuesIn(TerminalCases), ByName());

// --- Jobs that stop the program --------------------------------------------------

struct StopCase {
  const char* Name;
  std::string OutputFile;
  const char* Keys;
  long SizeLimit;  // bytes a file may grow to in the child; 0: no limit
  uint16_t Code;
};

const StopCase StopCases[] = {
    {"overwriting a full disk", "/dev/full", "<Enter>", 0, IoDiskFull},
    {"appending to a full disk", "/dev/full", "<Right><Enter>", 0, IoDiskFull},
    {"output grows past the size limit", "OUT.TXT", "", 3000, IoDiskFull},
};

struct StoppedJob : JobTest, testing::WithParamInterface<StopCase> {};

TEST_P(StoppedJob, StopsWithTheRunTimeErrorAndKeepsWhatWasWritten) {
  const StopCase& c = GetParam();
  std::string text;
  for (int i = 1; i <= 200; ++i) text += "line " + std::to_string(i) + "\r\n";
  WriteBytes("IN.TXT", text);
  std::filesystem::create_directory("DIR");
  const std::string full = PagesOf(text);  // when nothing stops the job
  ASSERT_GT(full.size(), 3000u);

  s.OutputFile = c.OutputFile;
  PushScript(p, c.Keys);
  const ChildResult r = RunInChild([&] {
    if (c.SizeLimit > 0) {
      signal(SIGXFSZ, SIG_IGN);  // the write fails instead of killing the process
      const rlimit limit{static_cast<rlim_t>(c.SizeLimit), static_cast<rlim_t>(c.SizeLimit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    RunJob(d, io, input, output, s, format);
  });
  EXPECT_TRUE(r.Exited);
  EXPECT_EQ(r.Code, c.Code);
  char expected[32];
  std::snprintf(expected, sizeof expected, "Runtime error %03u at ", c.Code);
  EXPECT_EQ(r.Err.rfind(expected, 0), 0u) << r.Err;
  EXPECT_EQ(r.Err.substr(r.Err.size() - 3), ".\r\n") << r.Err;
  if (c.SizeLimit > 0)
    EXPECT_EQ(ReadBytes("OUT.TXT"), full.substr(0, static_cast<size_t>(c.SizeLimit)));
  else
    EXPECT_EQ(FolderNames(), (std::set<std::string>{"DIR", "IN.TXT"}));
}

INSTANTIATE_TEST_SUITE_P(Table, StoppedJob, testing::ValuesIn(StopCases), ByName());

// An output that does not open is where the name typed meets the file
// system: the notice names it with the system's reason, and the program goes
// on; nothing is written.
struct UnopenedCase {
  const char* Name;
  std::string OutputFile;
  std::string Notice;
};

const UnopenedCase UnopenedCases[] = {
    {"output folder missing", "NOWHERE/OUT.TXT", "NOWHERE/OUT.TXT: NO SUCH FILE OR DIRECTORY"},
    {"output is a folder", "DIR", "DIR: IS A DIRECTORY"},
    {"a document's output is a folder", "DIR.PDF", "DIR.PDF: IS A DIRECTORY"},
    {"a document's output folder missing", "NOWHERE/OUT.PDF", "NOWHERE/OUT.PDF: NO SUCH FILE OR DIRECTORY"},
    {"output in a file, not a folder", "IN.TXT/OUT.TXT", "IN.TXT/OUT.TXT: NOT A DIRECTORY"},
};

struct UnopenedOutput : JobTest, testing::WithParamInterface<UnopenedCase> {};

TEST_P(UnopenedOutput, GetsANoticeWithTheReasonAndTheProgramGoesOn) {
  const UnopenedCase& c = GetParam();
  WriteBytes("IN.TXT", "hello\r\n");
  std::filesystem::create_directory("DIR");
  std::filesystem::create_directory("DIR.PDF");
  s.OutputFile = c.OutputFile;
  const auto before = FolderFiles();
  Run();
  EXPECT_EQ(Notices(), std::vector<std::string>{c.Notice});
  EXPECT_EQ(FolderFiles(), before);
}

INSTANTIATE_TEST_SUITE_P(Table, UnopenedOutput, testing::ValuesIn(UnopenedCases), ByName());

// --- Files the user may not write ----------------------------------------------
// As root every open succeeds, so these run as an unprivileged user.

struct ReadOnlyTest : JobTest {
  void SetUp() override {
    JobTest::SetUp();
    // The unprivileged user works in the folder and reads its files.
    std::filesystem::permissions(here.Dir.Path, std::filesystem::perms::all);
    WriteBytes("IN.TXT", "hello\r\n");
    std::filesystem::permissions("IN.TXT", ReadWrite);
  }
  static constexpr std::filesystem::perms ReadWrite =
      std::filesystem::perms::owner_read | std::filesystem::perms::owner_write | std::filesystem::perms::group_read |
      std::filesystem::perms::group_write | std::filesystem::perms::others_read | std::filesystem::perms::others_write;
  static void MakeReadOnly(const std::string& name) {
    std::filesystem::permissions(name, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
  }
};

// The job needs only to read its input: a file this user may read but not
// write (a system's documentation, say) is laid out.
TEST_F(ReadOnlyTest, AReadOnlyInputIsRead) {
  WriteBytes("RO.TXT", "hello\r\n");
  MakeReadOnly("RO.TXT");
  s.InputFile = "RO.TXT";
  s.OutputFile = "PAGES.OUT";
  const ChildResult r = RunUnprivileged([&] {
    // The precondition itself: this user really cannot write the file.
    if (access("RO.TXT", W_OK) == 0 || access("RO.TXT", R_OK) != 0) _exit(ChildCannotSetUp);
    RunJob(d, io, input, output, s, format);
    for (const std::string& n : Notices()) Report("notice " + n + "\n");
  });
  if (r.Exited && r.Code == ChildCannotSetUp) GTEST_SKIP() << "cannot run as an unprivileged user here";
  EXPECT_EQ(r.Code, ChildReturned);
  EXPECT_EQ(r.Out, "");
  EXPECT_EQ(ReadBytes("PAGES.OUT"), DefaultPages({"hello"}));
}

// Not asked about (it counts as missing), and its create fails: the notice
// says why, and the file stays as it was, a text's or a document's.
struct ReadOnlyOutput : ReadOnlyTest, testing::WithParamInterface<const char*> {};

TEST_P(ReadOnlyOutput, IsNotAskedAboutAndGetsTheReason) {
  const std::string name = GetParam();
  WriteBytes(name, "old\r\n");
  MakeReadOnly(name);
  s.OutputFile = name;
  // No key is scripted: a question would end the child with an exception.
  const ChildResult r = RunUnprivileged([&] {
    if (access(name.c_str(), W_OK) == 0 || access(name.c_str(), R_OK) != 0) _exit(ChildCannotSetUp);
    RunJob(d, io, input, output, s, format);
    for (const std::string& n : Notices()) Report(n);
  });
  if (r.Exited && r.Code == ChildCannotSetUp) GTEST_SKIP() << "cannot run as an unprivileged user here";
  EXPECT_TRUE(r.Exited);
  EXPECT_EQ(r.Code, ChildReturned);
  EXPECT_EQ(r.Out, name + ": PERMISSION DENIED");
  EXPECT_EQ(ReadBytes(name), "old\r\n");
}

INSTANTIATE_TEST_SUITE_P(Kinds, ReadOnlyOutput, testing::Values("RO.TXT", "RO.PDF"),
                         [](const testing::TestParamInfo<const char*>& p) { return std::string(p.param).substr(3); });

// A file that is there but may not be read is not "NOT FOUND": the notice
// gives the system's reason.
TEST_F(ReadOnlyTest, AnInputThatMayNotBeReadGetsTheReason) {
  WriteBytes("SECRET.TXT", "hello\r\n");
  std::filesystem::permissions("SECRET.TXT", std::filesystem::perms::owner_write);
  s.InputFile = "SECRET.TXT";
  const ChildResult r = RunUnprivileged([&] {
    if (access("SECRET.TXT", R_OK) == 0) _exit(ChildCannotSetUp);
    RunJob(d, io, input, output, s, format);
    for (const std::string& n : Notices()) Report(n);
  });
  if (r.Exited && r.Code == ChildCannotSetUp) GTEST_SKIP() << "cannot run as an unprivileged user here";
  EXPECT_TRUE(r.Exited);
  EXPECT_EQ(r.Code, ChildReturned);
  EXPECT_EQ(r.Out, "SECRET.TXT: PERMISSION DENIED");
  EXPECT_FALSE(std::filesystem::exists("OUT.TXT"));
}

}  // namespace
