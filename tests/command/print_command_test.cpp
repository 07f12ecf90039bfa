// `leaftrim --run --print` and `--printers`: the built program against a
// print server of the test's own, what arrives at the queue's device, what
// the server holds of the job, and every refusal before anything is sent.
#include "command/print_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "print/print_fixture.h"
#include "settings/job_settings.h"
#include "support/case_name.h"
#include "support/pdf_tools.h"
#include "support/program_run.h"
#include "support/scratch_dir.h"
#include "support/settings_fixture.h"

namespace {

using Args = std::vector<std::string>;

// Enough lines for several pages, with code page 437 bytes of their own.
std::string InputText() {
  std::string text;
  // Lines divisible by 7, 21 of the 150, carry four bytes above 0x7F. On their own these are not
  // valid UTF-8, so a job that passes them through and one that converts them give different
  // bytes.
  for (int i = 1; i <= 150; ++i) text += "line " + std::to_string(i) + (i % 7 == 0 ? " \xB0\xB1\xB2\xDB" : "") + "\r\n";
  return text;
}

// The print server, and a folder that is the current directory with
// notes.txt and the job's settings in layout.dat.
class PrintRun : public PrintTest {
 protected:
  // The base class goes first because the tests need its server and devices before a program runs.
  // The saved settings then let a case name just the options it is about.
  void SetUp() override {
    PrintTest::SetUp();
    // A skip or a fatal failure inside the base SetUp ends that function alone, so this one has to
    // look for it and return too.
    if (IsSkipped() || HasFatalFailure()) return;
    WriteBytes("notes.txt", InputText());
    // A first line of its own tells this file from notes.txt, so a job of both that took one file
    // twice would not give the same pages.
    WriteBytes("more.txt", "more\r\n" + InputText());
    JobSettings s;
    SetDefaults(s);
    s.InputFile = "notes.txt";
    // Cases that print leave this saved name in place. The refusals rely on it: pages.txt must not
    // exist after them, whichever option was refused.
    s.OutputFile = "pages.txt";
    WriteSettingsFile(s, "layout.dat");
  }
  // Puts the settings file before a case's own options. The relative name is found because the
  // program starts in the scratch folder.
  Args Run(const Args& more) const {
    Args args = {"-r", "layout.dat"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }
  // As a member it is built before SetUp runs, so the relative names written there land in the
  // scratch folder.
  WorkIn here;
};

// Text pages are counted by their form feeds, and the count has to match the one the program
// reports. The cast is there because std::count gives a signed number.
size_t FormFeeds(const std::string& bytes) { return static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\f')); }

// --- What arrives ----------------------------------------------------------------------

struct ArrivesCase {
  const char* Name;
  Args Printing;  // what sends the job
  Args Writing;   // what writes the same pages to pages.out
  // Picks the device to look at and is also the name expected at the start of the program's
  // message.
  const char* Queue;
};

// Both lists of a row must ask for the same pages and differ in where they go. Where printing
// relies on its default of PDF, the writing side has to say --format=pdf, since the saved settings
// alone give text.
const ArrivesCase ArrivesCases[] = {
    {"text pages byte for byte", {"-P", "raw", "--format=text"}, {"-o", "pages.out"}, "raw"},
    {"text pages to the output PRN:QUEUE", {"-o", "PRN:raw", "--format=text"}, {"-o", "pages.out"}, "raw"},
    {"text pages in UTF-8 with LF",
     {"--print=raw", "--format=text", "--encoding=utf-8", "--line-ends=lf"},
     {"-o", "pages.out", "--encoding=utf-8", "--line-ends=lf"},
     "raw"},
    {"a PDF, the default", {"--print=paper"}, {"-o", "pages.out", "--format=pdf"}, "paper"},
    {"PostScript", {"-P", "raw", "--format=ps"}, {"-o", "pages.out", "--format=ps"}, "raw"},
    {"many files as one job of text pages",
     {"-P", "raw", "--format=text", "-i", "notes.txt", "-i", "more.txt"},
     {"-o", "pages.out", "-i", "notes.txt", "-i", "more.txt"},
     "raw"},
    {"many files as one PDF",
     {"--print=paper", "--", "notes.txt", "more.txt"},
     {"-o", "pages.out", "--format=pdf", "--", "notes.txt", "more.txt"},
     "paper"},
};

class PrintRunArrives : public PrintRun, public testing::WithParamInterface<ArrivesCase> {};

// The program writes the pages to a file first and that file becomes the expectation, so no page
// content is spelled out here. The second run sends the same pages to the queue, and its job must
// be number 1.
TEST_P(PrintRunArrives, AsTheFileWouldHoldThem) {
  const ArrivesCase& c = GetParam();
  // Dated alike: a document holds the time it was made.
  ProgramRun run;
  run.Env = {"SOURCE_DATE_EPOCH=0"};
  run.Args = Run(c.Writing);
  const ProgramResult written = RunProgram(run);
  ASSERT_EQ(written.Code, 0) << written.Err;
  const std::string expected = ReadBytes("pages.out");
  // Guards the comparison below: two empty or nearly empty outputs would also be equal.
  ASSERT_GT(expected.size(), 1000u);

  run.Args = Run(c.Printing);
  const ProgramResult r = RunProgram(run);
  EXPECT_EQ(r.Code, 0) << r.Err;
  EXPECT_EQ(r.Out, "");
  // The std::string makes this a comparison of text; two char pointers would be compared by
  // address.
  CapturedDevice& device = c.Queue == std::string("raw") ? RawDevice : PaperDevice;
  // The program can finish before the queue has handed the job to its device, so the test waits
  // for the arrival instead of looking once.
  const std::vector<std::string> arrived = device.WaitForJobs(1);
  ASSERT_EQ(arrived.size(), 1u) << Cups.Log();
  std::string pages;
  // The branch follows the content of the file, not the options. A PDF is held to being well
  // formed and having as many pages as the file, not to equal bytes.
  if (expected.starts_with("%PDF")) {
    WriteBytes("arrived.pdf", arrived[0]);
    std::string check;
    EXPECT_EQ(RunTool("qpdf --check arrived.pdf", check), 0) << check;
    pages = PdfInfoField("arrived.pdf", "Pages");
    EXPECT_EQ(pages, PdfInfoField("pages.out", "Pages"));
  } else if (expected.starts_with("%!PS")) {
    EXPECT_TRUE(arrived[0] == expected) << arrived[0].size() << " bytes arrived of " << expected.size();
    size_t n = 0;
    // Counts page comments. The colon and space after Page keep "%%Pages: 3" from counting, the
    // newline ties the match to a line's start, and ++at moves past the match just found so that
    // the search goes on.
    for (size_t at = 0; (at = expected.find("\n%%Page: ", at)) != std::string::npos; ++at) ++n;
    pages = std::to_string(n);
  } else {
    // EXPECT_TRUE with the two sizes keeps a failure readable, where EXPECT_EQ would print both
    // whole documents.
    EXPECT_TRUE(arrived[0] == expected) << arrived[0].size() << " bytes arrived of " << expected.size();
    pages = std::to_string(FormFeeds(expected));
  }
  // The page count comes from the expected file, so this also checks that the program counts what
  // it sent. For three pages on raw it reads "leaftrim: raw: job 1, 3 pages".
  EXPECT_EQ(r.Err, "leaftrim: " + std::string(c.Queue) + ": job 1, " + pages + " pages\n");
  EXPECT_EQ(Cups.WaitForJob(1, JobState::Completed), JobState::Completed) << Cups.Log();
}

INSTANTIATE_TEST_SUITE_P(Table, PrintRunArrives, testing::ValuesIn(ArrivesCases), ByName());

// --quiet leaves the job's line out, and the job is the same.
TEST_F(PrintRun, QuietSaysNothing) {
  const ProgramResult r = RunProgram(Run({"-q", "-P", "raw", "--format=text"}));
  EXPECT_EQ(r.Code, 0) << r.Err;
  EXPECT_EQ(r.Err, "");
  // Shows that the silence is not that of a run which printed nothing.
  EXPECT_EQ(RawDevice.WaitForJobs(1).size(), 1u);
}

// Standard input prints as a file does, under the program's name.
TEST_F(PrintRun, StandardInputPrints) {
  // The option -i - takes the place of the saved notes.txt, and the second argument is what the
  // program reads.
  const ProgramResult r = RunProgram(Run({"-i", "-", "-P", "raw", "--format=text"}), InputText());
  EXPECT_EQ(r.Code, 0) << r.Err;
  const std::vector<std::string> arrived = RawDevice.WaitForJobs(1);
  ASSERT_EQ(arrived.size(), 1u);
  EXPECT_NE(arrived[0].find("line 150"), std::string::npos);
  EXPECT_EQ(Cups.JobAttributes(1)["job-name"], "standard input");
}

// The saved output is no file a printed job writes: an input of its name
// prints.
TEST_F(PrintRun, AnInputNamedAsTheSavedOutputPrints) {
  WriteBytes("pages.txt", InputText());
  const ProgramResult r = RunProgram(Run({"-i", "pages.txt", "-P", "raw", "--format=text"}));
  EXPECT_EQ(r.Code, 0) << r.Err;
  EXPECT_EQ(RawDevice.WaitForJobs(1).size(), 1u);
}

// --- What the server holds of the job ------------------------------------------------------

struct AttributesCase {
  const char* Name;
  Args Given;
  // A subset: attributes the server reports beyond these are not compared.
  std::map<std::string, std::string> Expected;  // as ipptool reads them back
};

// Some rows give a value in another form than the one expected: Two-Sided-Short-Edge comes back in
// lower case, and the paper letter as na_letter_8.5x11in. Where --paper and a media option are
// both given, the media option wins.
const AttributesCase AttributesCases[] = {
    {"copies, sides and the paper as media",
     {"--print=paper", "--copies=2", "--sides=two-sided-long-edge", "--paper=letter"},
     {{"copies", "2"},
      {"sides", "two-sided-long-edge"},
      {"media", "na_letter_8.5x11in"},
      {"document-format", "application/pdf"},
      {"job-name", "notes.txt"}}},
    {"A4 and the short edge",
     {"--print=paper", "--sides=Two-Sided-Short-Edge", "--paper=a4"},
     {{"sides", "two-sided-short-edge"}, {"media", "iso_a4_210x297mm"}}},
    {"text pages go raw", {"-P", "raw", "--format=text"}, {{"document-format", "application/vnd.cups-raw"}}},
    {"PostScript as itself", {"-P", "raw", "--format=ps"}, {{"document-format", "application/postscript"}}},
    {"any other attribute as given",
     {"--print=paper", "--print-option=job-priority=80", "--print-option=number-up=2"},
     {{"job-priority", "80"}, {"number-up", "2"}}},
    {"a media given over the paper",
     {"--print=paper", "--paper=a4", "--print-option=media=na_letter_8.5x11in"},
     {{"media", "na_letter_8.5x11in"}}},
    {"the output PRN with copies", {"-o", "PRN:paper", "--copies=3"}, {{"copies", "3"}}},
    {"the default destination", {"--print", "--format=text"}, {{"job-printer-uri", "paper"}}},
    {"many files named after them",
     {"-P", "raw", "--format=text", "--", "notes.txt", "more.txt"},
     {{"job-name", "notes.txt, more.txt"}}},
};

class PrintRunAttributes : public PrintRun, public testing::WithParamInterface<AttributesCase> {};

TEST_P(PrintRunAttributes, ReadBackAsGiven) {
  const AttributesCase& c = GetParam();
  // The default is set for every row, but it matters to the one with a bare --print. The others
  // name their queue.
  Admin("lpadmin -d paper");
  const ProgramResult r = RunProgram(Run(c.Given));
  ASSERT_EQ(r.Code, 0) << r.Err;
  ASSERT_EQ(Cups.WaitForJob(1, JobState::Completed), JobState::Completed) << Cups.Log();
  // A copy that is not const, because operator[] is used below. An attribute the server lacks then
  // reads as empty and fails the comparison with its name.
  std::map<std::string, std::string> attributes = Cups.JobAttributes(1);
  for (const auto& [name, value] : c.Expected) {
    // The full value also holds the server's address, so the end alone is compared, such as
    // "/printers/paper".
    if (name == "job-printer-uri")
      EXPECT_TRUE(attributes[name].ends_with("/printers/" + value)) << attributes[name];
    else
      EXPECT_EQ(attributes[name], value) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, PrintRunAttributes, testing::ValuesIn(AttributesCases), ByName());

// --- Refusals: one line, nothing sent -------------------------------------------------------

struct RefusalCase {
  const char* Name;
  std::string Setup;  // CUPS tools run first; "stop": the server is stopped
  Args Given;
  // In this table 1 goes with what the server or the queue turns down, and 64 with options that
  // are wrong in themselves or together.
  int Code;
  std::string Said;  // "PORT" stands for the server's port
};

// The messages are compared whole, so a change of wording in the program has to be made here as
// well. The lists of destinations depend on the fixture having exactly paper and raw.
const RefusalCase RefusalCases[] = {
    {"a missing queue",
     "",
     {"-P", "nope"},
     1,
     "leaftrim: nope: no such destination; the destinations are paper, raw\n"},
    {"a missing queue as the output PRN",
     "",
     {"-o", "PRN:nope"},
     1,
     "leaftrim: nope: no such destination; the destinations are paper, raw\n"},
    {"no default", "", {"--print"}, 1, "leaftrim: no default destination; the destinations are paper, raw\n"},
    {"a queue that rejects jobs",
     "cupsreject -r 'out of paper' raw",
     {"-P", "raw", "--format=text"},
     1,
     "leaftrim: raw: not accepting jobs: out of paper\n"},
    {"sides the queue has not",
     "",
     {"-P", "raw", "--format=text", "--sides=two-sided-long-edge"},
     1,
     "leaftrim: raw: sides=two-sided-long-edge is not supported (the destination has no sides)\n"},
    {"a paper the queue has not",
     "",
     {"-P", "paper", "--print-option=media=iso_a3_297x420mm"},
     1,
     "leaftrim: paper: media=iso_a3_297x420mm is not supported (supported: iso_a4_210x297mm, na_letter_8.5x11in)\n"},
    {"the server stopped",
     "stop",
     {"-P", "raw"},
     1,
     "leaftrim: cannot reach the print server at 127.0.0.1:PORT: Connection refused\n"},
    {"--print with --output",
     "",
     {"-P", "raw", "-o", "x.txt"},
     64,
     "leaftrim: --print and --output (-o) exclude each other\nTry 'leaftrim --help'.\n"},
    {"--print with --append",
     "",
     {"--print=raw", "--append"},
     64,
     "leaftrim: --print and --append exclude each other\nTry 'leaftrim --help'.\n"},
    {"-P without its queue",
     "",
     {"-P"},
     64,
     "leaftrim: option --print (-P) needs a destination's name\nTry 'leaftrim --help'.\n"},
    {"no copies",
     "",
     {"-P", "raw", "--copies=0"},
     64,
     "leaftrim: option --copies takes a number from 1, not '0'\nTry 'leaftrim --help'.\n"},
    {"sides not a word of them",
     "",
     {"-P", "raw", "--sides=both"},
     64,
     "leaftrim: option --sides takes one-sided, two-sided-long-edge or two-sided-short-edge, not 'both'\n"
     "Try 'leaftrim --help'.\n"},
    {"a print option without a value",
     "",
     {"-P", "raw", "--print-option=number-up"},
     64,
     "leaftrim: option --print-option takes NAME=VALUE, not 'number-up'\nTry 'leaftrim --help'.\n"},
    {"copies into a file named",
     "",
     {"-o", "x.txt", "--copies=2"},
     64,
     "leaftrim: option --copies needs --print or the output PRN\nTry 'leaftrim --help'.\n"},
    {"copies into the saved file",
     "",
     {"--copies=2"},
     64,
     "leaftrim: pages.txt: --copies, --sides and --print-option need --print or the output PRN\n"},
};

class PrintRunRefused : public PrintRun, public testing::WithParamInterface<RefusalCase> {};

// Setup changes the server before the program starts. Afterwards the test looks for traces in
// three places: the saved output file, the server's list of jobs and the raw device.
TEST_P(PrintRunRefused, SaysWhyAndSendsNothing) {
  const RefusalCase& c = GetParam();
  if (c.Setup == "stop")
    Cups.Stop();
  else if (!c.Setup.empty())
    Admin(c.Setup);
  std::string said = c.Said;
  // The port is known only once the server is up, so the table holds a word for it. The 4 is the
  // length of that word.
  if (const size_t at = said.find("PORT"); at != std::string::npos) said.replace(at, 4, std::to_string(Cups.Port()));
  const ProgramResult r = RunProgram(Run(c.Given));
  EXPECT_EQ(r.Code, c.Code);
  EXPECT_EQ(r.Err, said);
  EXPECT_EQ(r.Out, "");
  EXPECT_FALSE(std::filesystem::exists("pages.txt"));
  // A stopped server cannot be asked for its jobs.
  if (c.Setup != "stop") {
    EXPECT_EQ(Cups.Jobs(), "");
  }
  // That nothing comes can be shown only by waiting a while. These 300 milliseconds are spent by
  // every row that passes, which is why the wait is short.
  EXPECT_TRUE(RawDevice.WaitForJobs(1, std::chrono::milliseconds(300)).empty());
}

INSTANTIATE_TEST_SUITE_P(Table, PrintRunRefused, testing::ValuesIn(RefusalCases), ByName());

// A stopped queue takes the job, which waits there; the run says so.
TEST_F(PrintRun, AStoppedQueueHoldsTheJob) {
  // Disabling a queue stops its printing but not its taking of jobs, unlike cupsreject in the
  // table above. The reason given here must come back in the message.
  Admin("cupsdisable -r 'jammed' raw");
  const ProgramResult r = RunProgram(Run({"-P", "raw", "--format=text"}));
  EXPECT_EQ(r.Code, 0) << r.Err;
  // The end alone is compared, as this run is not quiet and may report its job first.
  EXPECT_TRUE(r.Err.ends_with("leaftrim: raw: stopped (jammed); the job waits until it is started\n")) << r.Err;
  EXPECT_EQ(Cups.WaitForJob(1, JobState::Pending, std::chrono::seconds(5)), JobState::Pending);
  EXPECT_TRUE(RawDevice.WaitForJobs(1, std::chrono::milliseconds(300)).empty());
}

// --- A stop part way ---------------------------------------------------------------------------

// A large job stopped while it streams: by a signal, the job cancelled on
// the server; by the server going away, the run's failure. Either way none
// of it prints.
struct PartWayCase {
  const char* Name;
  int Signal;  // sent part way; 0: the server is stopped instead
  // For a signal it is 128 plus the signal's number: 128 + 15 gives 143 for SIGTERM, and 128 + 2
  // gives 130 for SIGINT.
  int Code;
  // An empty text is the beginning of any other, so the signal rows ask nothing of standard error.
  const char* Said;  // what standard error begins with
};

const PartWayCase PartWayCases[] = {
    {"SIGTERM", SIGTERM, 143, ""},
    {"SIGINT", SIGINT, 130, ""},
    {"the server goes away", 0, 101, "leaftrim: raw: job 1 failed: "},
};

class PrintRunPartWay : public PrintRun, public testing::WithParamInterface<PartWayCase> {};

TEST_P(PrintRunPartWay, EndsTheJobAndNothingPrints) {
  const PartWayCase& c = GetParam();
  // The program reads a pipe that the test keeps open, so the job cannot reach its end before the
  // test interrupts it.
  Streaming run({LeaftrimProgram, "-r", "layout.dat", "-i", "-", "-P", "raw", "--format=text"});
  ASSERT_GT(run.Pid, 0);
  ASSERT_TRUE(run.Send(4 << 20, "a line of the text\r\n"));
  // Waiting for the held job makes sure it exists on the server when the interruption comes.
  // Without this a signal could arrive before there was anything to cancel.
  ASSERT_EQ(Cups.WaitForJob(1, JobState::Held, std::chrono::seconds(5)), JobState::Held) << Cups.Log();
  if (c.Signal != 0) {
    ::kill(run.Pid, c.Signal);
  } else {
    Cups.Stop();
    // More text makes the program go on sending and so meet the lost server. The result is not
    // checked, because the program may already have ended.
    run.Send(4 << 20, "a line of the text\r\n");
  }
  std::string said;
  // Wait fills in said, so it has to come before the check of the text.
  EXPECT_EQ(run.Wait(said), c.Code) << said;
  EXPECT_TRUE(said.starts_with(c.Said)) << said;
  if (c.Signal != 0) {
    EXPECT_EQ(Cups.WaitForJob(1, JobState::Cancelled), JobState::Cancelled) << Cups.Log();
  }
  EXPECT_TRUE(RawDevice.WaitForJobs(1, std::chrono::milliseconds(1000)).empty());
  // Looks for bytes of an unfinished job too, which a list of arrived jobs need not show.
  EXPECT_EQ(RawDevice.BytesArriving(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, PrintRunPartWay, testing::ValuesIn(PartWayCases), ByName());

// --- --printers ------------------------------------------------------------------------------

TEST_F(PrintRun, PrintersAreListedOneALine) {
  // Between them the two queues show each mark: raw is the default and rejects jobs, paper is
  // stopped. The && makes a failing tool end the chain.
  Admin("lpadmin -d raw && cupsreject raw && cupsdisable paper");
  const ProgramResult r = RunProgram({"--printers"});
  EXPECT_EQ(r.Code, 0) << r.Err;
  EXPECT_EQ(r.Out, "paper stopped\nraw * idle rejecting\n");
}

TEST_F(PrintRun, NoPrintersWithoutAServer) {
  Cups.Stop();
  const ProgramResult r = RunProgram({"--printers"});
  // A list that cannot be fetched is a failure, not an empty list: the code is 1 and standard
  // output stays empty.
  EXPECT_EQ(r.Code, 1);
  EXPECT_EQ(r.Out, "");
  EXPECT_EQ(r.Err, "leaftrim: cannot reach the print server at " + Cups.Address() + ": Connection refused\n");
}

}  // namespace
