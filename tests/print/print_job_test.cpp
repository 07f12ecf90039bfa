// A print job on a print server of the test's own: what arrives at the
// device, what the server holds of the job, and every refusal.
#include "print/print_job.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "files/textfile.h"
#include "format/composer.h"
#include "paper/paper_job.h"
#include "print/print_fixture.h"
#include "settings/job_settings.h"
#include "support/case_name.h"
#include "support/pdf_tools.h"
#include "support/scratch_dir.h"

namespace {

// Stands in where the writers want a progress sink: it answers ProgressNever to both calls that
// return a value and keeps no state, so one object serves both runs of a writer.
struct NoProgress final : ProgressSink {
  uint64_t Begin(uint32_t) override { return ProgressNever; }
  uint64_t Tell(uint64_t) override { return ProgressNever; }
  void End(uint64_t) override {}
};

// An input with what text pages hold beside letters: code page 437 bytes
// of its own, and enough lines for several pages.
std::string InputText() {
  std::string text;
  // Every seventh line, 7 to 147, carries the four bytes above 0x7F. 150 lines are more than two
  // pages of 66 rows, so page breaks are covered too.
  for (int i = 1; i <= 150; ++i) text += "line " + std::to_string(i) + (i % 7 == 0 ? " \xB0\xB1\xB2\xDB" : "") + "\r\n";
  return text;
}

// --- What arrives ----------------------------------------------------------------------

enum class Made { ComposedText, DrawnDocument, PdfFile, PostScriptFile };

// How picks what produces the bytes, Queue also decides which captured device is read, and Format
// is what the job is announced as.
struct ArrivesCase {
  const char* Name;
  Made How;
  const char* Queue;
  PrintFormat Format;
};

// The two "as it is" rows send a finished document in one piece, while the other two run the
// writer itself on the job. PDF goes to paper, and text and PostScript go to raw.
const ArrivesCase ArrivesCases[] = {
    {"text pages as the composer writes them to a file", Made::ComposedText, "raw", PrintFormat::Raw},
    {"a PDF drawn a page at a time", Made::DrawnDocument, "paper", PrintFormat::Pdf},
    {"a PDF file as it is", Made::PdfFile, "paper", PrintFormat::Pdf},
    {"a PostScript file as it is", Made::PostScriptFile, "raw", PrintFormat::PostScript},
};

class PrintArrives : public PrintTest, public testing::WithParamInterface<ArrivesCase> {};

// The writers write into an output on the job as they would into a file,
// and the device gets those bytes, byte for byte.
TEST_P(PrintArrives, ByteForByteAsAFileWouldHoldThem) {
  const ArrivesCase& c = GetParam();
  ScratchDir dir;
  const std::string in = dir.File("in.txt"), file = dir.File("pages");
  WriteBytes(in, InputText());
  JobSettings s;
  SetDefaults(s);
  PageFormat format;
  NoProgress none;
  PaperReport report;
  DocumentSetup setup;
  setup.Rows = 66;
  setup.Columns = 80;
  setup.Title = "in.txt";
  // The same writer into a file, then into the job.
  const auto write = [&](TextFile& out) {
    // The input is bound to the IoState the output already uses, so a fault in reading shows in
    // the same Pending as a fault in writing.
    IoState& io = *out.Io;
    TextFile input;
    BindFile(io, input, in);
    OpenRead(input);
    if (c.How == Made::ComposedText) ComposePages(s, format, input, out, 0, none);
    // PDF and PostScript both come from this writer; setup.Kind, set below, chooses between them.
    if (c.How != Made::ComposedText) {
      EXPECT_TRUE(WritePaperPages(s, DocumentPageFormat(format), setup, input, out, 0, none, report)) << report.Error;
    }
    // Either file may already have been closed by the writer, so each is closed here only if it is
    // still open. The output must be closed by the time write returns, as its last buffered bytes
    // are read back or counted right after.
    if (input.Mode != FileMode::Closed) CloseFile(input);
    if (out.Mode != FileMode::Closed) CloseFile(out);
  };
  // write holds setup by reference, so this change reaches it although the lambda is defined
  // above. It has to come before the first call.
  if (c.How == Made::PostScriptFile) setup.Kind = DocumentKind::PostScript;
  std::string expected;
  {
    // The run into a file has an IoState of its own, so nothing left over from it can show in the
    // check of the job's output.
    IoState io;
    TextFile out;
    BindFile(io, out, file);
    OpenCreate(out);
    write(out);
    expected = ReadBytes(file);
  }
  // Without this an empty file and an empty job would count as equal, and the test would pass with
  // nothing written.
  ASSERT_GT(expected.size(), 1000u);

  PrintJob job;
  ASSERT_FALSE(FindDestination(job, c.Queue)) << job.Fault.Message;
  ASSERT_FALSE(StartPrintJob(job, "in.txt", c.Format)) << job.Fault.Message;
  IoState io;
  TextFile out;
  OpenOnSink(io, out, c.Queue, job);
  // These rows play a user's own file: the bytes made above go through unchanged. For the other
  // rows the writer runs a second time, so its output must be the same on both runs, and report
  // then describes the run into the job.
  if (c.How == Made::PdfFile || c.How == Made::PostScriptFile) {
    PutText(out, expected);
    CloseFile(out);
  } else {
    write(out);
  }
  // Faults of the output are looked at before the job is finished, so a failed write is not
  // mistaken for a refusal by the server.
  EXPECT_EQ(io.Pending, 0);
  ASSERT_FALSE(FinishPrintJob(job)) << job.Fault.Message;
  EXPECT_EQ(job.BytesSent, expected.size());

  // Queue is a char pointer; comparing through std::string compares the letters and not the
  // addresses.
  const std::vector<std::string> arrived = (c.Queue == std::string("raw") ? RawDevice : PaperDevice).WaitForJobs(1);
  ASSERT_EQ(arrived.size(), 1u) << Cups.Log();
  // Compared inside EXPECT_TRUE so that a mismatch prints two sizes instead of two whole
  // documents.
  EXPECT_TRUE(arrived[0] == expected) << arrived[0].size() << " bytes arrived of " << expected.size();
  // Shows that the input did exercise what matters on a raw queue: a form feed between pages, and
  // a byte above 0x7F that no conversion to UTF-8 has touched.
  if (c.How == Made::ComposedText) {
    EXPECT_NE(expected.find('\f'), std::string::npos);
    EXPECT_NE(expected.find('\xDB'), std::string::npos);
  }
  // Equal bytes alone would also pass for a broken document, so qpdf checks the structure, and for
  // the drawn one the page count must match what the writer reported.
  if (c.Format == PrintFormat::Pdf) {
    WriteBytes(dir.File("arrived.pdf"), arrived[0]);
    std::string check;
    EXPECT_EQ(RunTool("qpdf --check " + Quoted(dir.File("arrived.pdf")), check), 0) << check;
    if (c.How == Made::DrawnDocument) {
      EXPECT_EQ(PdfInfoField(dir.File("arrived.pdf"), "Pages"), std::to_string(report.Pages));
      EXPECT_GE(report.Pages, 2u);
    }
  }
  EXPECT_EQ(Cups.WaitForJob(job.JobId, JobState::Completed), JobState::Completed);
}

INSTANTIATE_TEST_SUITE_P(Table, PrintArrives, testing::ValuesIn(ArrivesCases), ByName());

// --- What the server holds of the job ------------------------------------------------------

struct AttributesCase {
  const char* Name;
  const char* Queue;
  PrintFormat Format;
  std::vector<PrintOption> Options;
  std::string JobName;
  // An empty value also stands for an attribute the job does not have, as the lookup in the test
  // yields an empty string for either.
  std::map<std::string, std::string> Expected;  // attributes as ipptool reads them back
};

// 100 characters of three bytes each. The limit of 255 bytes holds exactly 85 of them, so the cut
// in the table falls between two characters. Defined before the table, which uses it while being
// initialized: within one source file such objects are set up in order of definition.
const std::string LongName = [] {
  std::string name;
  for (int i = 0; i < 100; ++i) name += "\xE6\x97\xA5";  // 300 bytes
  return name;
}();

// Some rows expect a value other than the one given: "A4" comes back as iso_a4_210x297mm, the
// escape character in a name becomes "?", the stray byte 0xFF becomes the three bytes of U+FFFD,
// and an empty name becomes "leaftrim". The row with false as its option's third value expects the
// paper to be dropped quietly; an option without it that a raw queue lacks is refused, as the
// sides row among the refusals shows.
const AttributesCase AttributesCases[] = {
    {"copies, sides and paper of a document",
     "paper",
     PrintFormat::Pdf,
     {{"copies", "2"}, {"sides", "two-sided-long-edge"}, {"media", std::string(MediaLetter)}},
     "notes.txt",
     {{"copies", "2"},
      {"sides", "two-sided-long-edge"},
      {"media", "na_letter_8.5x11in"},
      {"document-format", "application/pdf"},
      {"job-name", "notes.txt"}}},
    {"a paper by its old name", "paper", PrintFormat::Pdf, {{"media", "A4"}}, "a.txt", {{"media", "iso_a4_210x297mm"}}},
    {"the short edge",
     "paper",
     PrintFormat::Pdf,
     {{"sides", "two-sided-short-edge"}},
     "a.txt",
     {{"sides", "two-sided-short-edge"}}},
    {"text pages are raw",
     "raw",
     PrintFormat::Raw,
     {},
     "pages.txt",
     {{"document-format", "application/vnd.cups-raw"}, {"job-name", "pages.txt"}}},
    {"PostScript", "raw", PrintFormat::PostScript, {}, "a.txt", {{"document-format", "application/postscript"}}},
    {"a paper a raw queue has no list of is left out",
     "raw",
     PrintFormat::Raw,
     {{"media", std::string(MediaA4), false}},
     "a.txt",
     {{"media", ""}}},
    {"any other job attribute goes as given",
     "paper",
     PrintFormat::Pdf,
     {{"job-priority", "80"}, {"number-up", "2"}},
     "a.txt",
     {{"job-priority", "80"}, {"number-up", "2"}}},
    {"a name with control characters and broken UTF-8",
     "raw",
     PrintFormat::Raw,
     {},
     "a\x1B[2Jb\xFF.txt",
     {{"job-name", "a?[2Jb\xEF\xBF\xBD.txt"}}},
    {"a name past what IPP takes is cut at a character",
     "raw",
     PrintFormat::Raw,
     {},
     LongName,
     {{"job-name", LongName.substr(0, 255)}}},
    {"no name: the program's", "raw", PrintFormat::Raw, {}, "", {{"job-name", "leaftrim"}}},
};

class PrintAttributes : public PrintTest, public testing::WithParamInterface<AttributesCase> {};

TEST_P(PrintAttributes, ReadBackAsTheJobWasGiven) {
  const AttributesCase& c = GetParam();
  PrintJob job;
  const PrintFault f = Print(job, c.Queue, "bytes\f", c.Format, c.Options, c.JobName);
  ASSERT_FALSE(f) << f.Message;
  // Waits for the end of the job first, and stops here if it does not come, so the attributes are
  // read from a job that no longer changes.
  ASSERT_EQ(Cups.WaitForJob(job.JobId, JobState::Completed), JobState::Completed) << Cups.Log();
  // Not const, because operator[] adds an empty entry for a name the server did not report.
  std::map<std::string, std::string> attributes = Cups.JobAttributes(job.JobId);
  for (const auto& [name, value] : c.Expected) EXPECT_EQ(attributes[name], value) << name;
}

INSTANTIATE_TEST_SUITE_P(Table, PrintAttributes, testing::ValuesIn(AttributesCases), ByName());

// --- Refusals ------------------------------------------------------------------------------

struct RefusalCase {
  const char* Name;
  std::string Setup;    // a CUPS tool run first, or nothing
  std::string Printer;  // $PRINTER, or nothing
  // Stops the server after SetUp has added the queues, so the fault is the lost connection and not
  // an unknown queue.
  bool StopServer;
  std::string Queue;
  std::vector<PrintOption> Options;
  PrintFailure Failure;
  std::string Message;  // "{server}" stands for the server's address
};

// Messages are compared whole, so they fix the wording, the sorted list of destinations and the
// supported values. A control character in a queue name must come out as visible text: the single
// byte 0x1B is reported as the four characters \x1B. For number ranges the bounds are tested from
// just outside: copies=0 against 1-9999, and job-priority=101 against 100.
const RefusalCase RefusalCases[] = {
    {"a missing queue",
     "",
     "",
     false,
     "nosuch",
     {},
     PrintFailure::NoDestination,
     "nosuch: no such destination; the destinations are paper, raw"},
    {"a missing instance",
     "",
     "",
     false,
     "raw/two",
     {},
     PrintFailure::NoDestination,
     "raw/two: no such destination; the destinations are paper, raw"},
    {"a name with a control character",
     "",
     "",
     false,
     "no\x1Bsuch",
     {},
     PrintFailure::NoDestination,
     "no\\x1Bsuch: no such destination; the destinations are paper, raw"},
    {"no default",
     "",
     "",
     false,
     "",
     {},
     PrintFailure::NoDestination,
     "no default destination; the destinations are paper, raw"},
    {"a default from $PRINTER that is not there",
     "",
     "gone",
     false,
     "",
     {},
     PrintFailure::NoDestination,
     "gone (the default, from $PRINTER): no such destination; the destinations are paper, raw"},
    {"no queue at all",
     "lpadmin -x raw && lpadmin -x paper",
     "",
     false,
     "raw",
     {},
     PrintFailure::NoDestination,
     "raw: no such destination; the print server at {server} has none"},
    {"a queue that rejects jobs",
     "cupsreject -r 'closed for the night' raw",
     "",
     false,
     "raw",
     {},
     PrintFailure::NotAccepting,
     "raw: not accepting jobs: closed for the night"},
    {"a queue that rejects jobs, no reason given",
     "cupsreject -r '' raw",
     "",
     false,
     "raw",
     {},
     PrintFailure::NotAccepting,
     "raw: not accepting jobs"},
    {"two sides on a raw queue",
     "",
     "",
     false,
     "raw",
     {{"sides", "two-sided-long-edge"}},
     PrintFailure::Unsupported,
     "raw: sides=two-sided-long-edge is not supported (the destination has no sides)"},
    {"a paper the queue has not",
     "",
     "",
     false,
     "paper",
     {{"media", "iso_a3_297x420mm"}},
     PrintFailure::Unsupported,
     "paper: media=iso_a3_297x420mm is not supported (supported: iso_a4_210x297mm, na_letter_8.5x11in)"},
    {"no copies",
     "",
     "",
     false,
     "paper",
     {{"copies", "0"}},
     PrintFailure::Unsupported,
     "paper: copies=0 is not supported (supported: 1-9999)"},
    {"a sides word there is not",
     "",
     "",
     false,
     "paper",
     {{"sides", "both"}},
     PrintFailure::Unsupported,
     "paper: sides=both is not supported (supported: one-sided, two-sided-long-edge, two-sided-short-edge)"},
    {"a priority past the highest",
     "",
     "",
     false,
     "paper",
     {{"job-priority", "101"}},
     PrintFailure::Unsupported,
     "paper: job-priority=101 is not supported (supported: 100)"},
    {"the server stopped before the job",
     "",
     "",
     true,
     "raw",
     {},
     PrintFailure::NoServer,
     "cannot reach the print server at {server}: Connection refused"},
};

class PrintRefused : public PrintTest, public testing::WithParamInterface<RefusalCase> {};

// Refused before anything is sent: no job on the server, nothing at the
// devices, a fault that says why.
TEST_P(PrintRefused, SaysWhyAndSendsNothing) {
  const RefusalCase& c = GetParam();
  if (!c.Setup.empty()) Admin(c.Setup);
  if (!c.Printer.empty()) setenv("PRINTER", c.Printer.c_str(), 1);
  // Comes after Setup, whose tools need a running server, and before Print, which must find it
  // gone.
  if (c.StopServer) Cups.Stop();
  PrintJob job;
  const PrintFault f = Print(job, c.Queue, "bytes", PrintFormat::Raw, c.Options);
  std::string expected = c.Message;
  // 8 is the length of "{server}". Only the first occurrence is replaced, which is enough while no
  // message names the server twice. The address is known only at run time, so the table cannot
  // hold it.
  if (const size_t at = expected.find("{server}"); at != std::string::npos) expected.replace(at, 8, Cups.Address());
  EXPECT_EQ(f.Failure, c.Failure);
  EXPECT_EQ(f.Message, expected);
  // Zero shows that the refusal came before a job was created; a job that was started and then
  // cancelled would keep its number.
  EXPECT_EQ(job.JobId, 0);
  EXPECT_EQ(job.BytesSent, 0u);
  // A stopped server cannot be asked for its jobs, so for that row the devices below are the only
  // witnesses.
  if (!c.StopServer) {
    EXPECT_EQ(Cups.Jobs(), "");
  }
  EXPECT_TRUE(RawDevice.Jobs().empty());
  EXPECT_TRUE(PaperDevice.Jobs().empty());
}

INSTANTIATE_TEST_SUITE_P(Table, PrintRefused, testing::ValuesIn(RefusalCases), ByName());

// --- The destination found -----------------------------------------------------------------

struct FoundCase {
  const char* Name;
  std::string Setup;    // CUPS tools run first
  std::string Printer;  // $PRINTER, or nothing
  std::string Queue;    // asked for; empty: the default
  std::string Found;
  // Shows that options saved with lpoptions travel with the job, though the test passes none
  // itself. Empty where only the choice of queue matters.
  std::map<std::string, std::string> Expected;  // of the job printed there
};

// Both ways of choosing a default are set against the server's own: $PRINTER wins over it, and so
// does the user's lpoptions. The value "lp" in $PRINTER counts as no choice, so that row falls
// back to paper.
const FoundCase FoundCases[] = {
    {"the server's default", "lpadmin -d paper", "", "", "paper", {}},
    {"$PRINTER over the server's", "lpadmin -d paper", "raw", "", "raw", {}},
    {"the user's lpoptions over the server's", "lpadmin -d paper && lpoptions -d raw", "", "", "raw", {}},
    {"$PRINTER lp is none", "lpadmin -d paper", "lp", "", "paper", {}},
    {"an instance and its options",
     "lpoptions -p paper/duplex -o sides=two-sided-short-edge",
     "",
     "paper/duplex",
     "paper/duplex",
     {{"sides", "two-sided-short-edge"}}},
    {"the user's options for a queue", "lpoptions -p paper -o number-up=2", "", "paper", "paper", {{"number-up", "2"}}},
};

class PrintFound : public PrintTest, public testing::WithParamInterface<FoundCase> {};

TEST_P(PrintFound, IsTheOneLpWouldPrintTo) {
  const FoundCase& c = GetParam();
  if (!c.Setup.empty()) Admin(c.Setup);
  if (!c.Printer.empty()) setenv("PRINTER", c.Printer.c_str(), 1);
  PrintJob job;
  // No options are given here, so any attribute expected below must come from the destination that
  // was found.
  const PrintFault f = Print(job, c.Queue, "bytes", PrintFormat::Pdf);
  ASSERT_FALSE(f) << f.Message;
  EXPECT_EQ(job.Destination.Name, c.Found);
  EXPECT_EQ(job.Server, Cups.Address());
  EXPECT_EQ(job.Destination.State, PrinterState::Idle);
  ASSERT_EQ(Cups.WaitForJob(job.JobId, JobState::Completed), JobState::Completed) << Cups.Log();
  std::map<std::string, std::string> attributes = Cups.JobAttributes(job.JobId);
  // An instance exists only on the user's side, while the job's URI names the queue:
  // "paper/duplex" gives "paper". Without a slash find returns npos and substr keeps the whole
  // name, so "raw" stays "raw".
  const std::string queue = c.Found.substr(0, c.Found.find('/'));
  EXPECT_TRUE(attributes["job-printer-uri"].ends_with("/printers/" + queue)) << attributes["job-printer-uri"];
  for (const auto& [name, value] : c.Expected) EXPECT_EQ(attributes[name], value) << name;
}

INSTANTIATE_TEST_SUITE_P(Table, PrintFound, testing::ValuesIn(FoundCases), ByName());

// A stopped queue takes the job, which waits on the server: nothing comes
// out until the queue is started again, then all of it.
TEST_F(PrintTest, AStoppedQueueTakesTheJobAndItWaits) {
  Admin("cupsdisable -r 'paper jam' raw");
  PrintJob job;
  const std::string bytes = "waits\f";
  const PrintFault f = Print(job, "raw", bytes);
  ASSERT_FALSE(f) << f.Message;
  // Finished means that the server took the whole job, not that it was printed: it is already true
  // while the queue stands still.
  EXPECT_TRUE(job.Finished);
  EXPECT_EQ(job.Destination.State, PrinterState::Stopped);
  EXPECT_EQ(job.Destination.StateMessage, "paper jam");
  // This wait is meant to run out. WaitForJob then hands back the state the job is in, so after
  // one second Pending shows that it was neither printed nor dropped.
  EXPECT_EQ(Cups.WaitForJob(job.JobId, JobState::Completed, std::chrono::milliseconds(1000)), JobState::Pending);
  EXPECT_TRUE(RawDevice.Jobs().empty());
  Admin("cupsenable raw");
  EXPECT_EQ(Cups.WaitForJob(job.JobId, JobState::Completed), JobState::Completed);
  // Exactly one job with exactly these bytes: the wait neither loses nor repeats anything.
  EXPECT_EQ(RawDevice.WaitForJobs(1), std::vector<std::string>{bytes});
}

// What a large job sends before it is called off.
std::string LargeChunk() { return std::string(TextBufferSize, 'x') + "\f"; }

// Cancelled part way, by its caller or by the job's own failure: the job is
// cancelled on the server and nothing of it comes out; an output on it
// takes no more, with the reason as its error.
TEST_F(PrintTest, AJobCancelledPartWayPrintsNothing) {
  // Goes step by step instead of through Print, which would finish the job and leave no point at
  // which to cancel it.
  PrintJob job;
  ASSERT_FALSE(FindDestination(job, "raw")) << job.Fault.Message;
  ASSERT_FALSE(StartPrintJob(job, "big.txt", PrintFormat::Raw)) << job.Fault.Message;
  IoState io;
  // Keeps the fault of the write after the cancel pending in io, where TakeIoFault collects it
  // below.
  IoChecksOff quiet(io);
  TextFile out;
  OpenOnSink(io, out, "raw", job);
  // Each chunk is one byte longer than TextBufferSize, so data has to reach the job while the
  // output is still open. The check of BytesSent confirms that the cancel really comes part way.
  for (int i = 0; i < 20; ++i) PutText(out, LargeChunk());
  EXPECT_EQ(io.Pending, 0);
  EXPECT_GT(job.BytesSent, 0u);
  CancelPrintJob(job);
  EXPECT_EQ(job.Fault.Failure, PrintFailure::Cancelled);
  EXPECT_EQ(job.Fault.Message, "raw: job " + std::to_string(job.JobId) + " cancelled");
  // Written on purpose after the cancel: the output is still open, and the job has to refuse what
  // it is handed.
  PutText(out, LargeChunk());
  CloseFile(out);
  const IoFault fault = TakeIoFault(io);
  // To the output a job that takes no more looks like a full disk. The reason carries the cause,
  // without the "raw: " that begins the job's own message.
  EXPECT_EQ(fault.Code, IoDiskFull);
  EXPECT_EQ(fault.Reason, "job " + std::to_string(job.JobId) + " cancelled");
  // Finishing a cancelled job must not revive it: the earlier fault comes back and Finished stays
  // false.
  EXPECT_EQ(FinishPrintJob(job).Failure, PrintFailure::Cancelled);
  EXPECT_FALSE(job.Finished);
  EXPECT_EQ(Cups.WaitForJob(job.JobId, JobState::Cancelled), JobState::Cancelled) << Cups.Log();
  // Nothing should come, so the full second is waited out before the empty list counts. The next
  // check adds that no part of a job is on its way to the device either.
  EXPECT_TRUE(RawDevice.WaitForJobs(1, std::chrono::milliseconds(1000)).empty());
  EXPECT_EQ(RawDevice.BytesArriving(), 0u);
}

// A job dropped unfinished is called off too, as by its caller.
TEST_F(PrintTest, AJobLetGoOfUnfinishedIsCancelled) {
  // Kept outside the block, since the job is gone by the time the server is asked about it.
  int id = 0;
  {
    PrintJob job;
    ASSERT_FALSE(FindDestination(job, "raw")) << job.Fault.Message;
    ASSERT_FALSE(StartPrintJob(job, "big.txt", PrintFormat::Raw)) << job.Fault.Message;
    // Feeds the job directly, with no output in between, so only the end of the job's own life can
    // call it off. Some data must have been taken first, so that there is something that could be
    // printed by mistake.
    ASSERT_TRUE(job.Take(LargeChunk()));
    id = job.JobId;
  }
  // No call to cancel was made: leaving the block destroyed the job, and that alone has to bring
  // the server to this state.
  EXPECT_EQ(Cups.WaitForJob(id, JobState::Cancelled), JobState::Cancelled) << Cups.Log();
  EXPECT_TRUE(RawDevice.WaitForJobs(1, std::chrono::milliseconds(1000)).empty());
}

}  // namespace
