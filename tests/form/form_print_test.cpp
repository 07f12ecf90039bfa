// The form's job to an output PRN or PRN:QUEUE, headless, against a print
// server of the test's own: the pages that arrive, the notice with the job's
// number, and a notice for every failure, after which the form goes on.
#include "form/form_print.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "files/textfile_reader.h"
#include "format/composer.h"
#include "support/case_name.h"
#include "support/cups_server.h"
#include "support/job_fixture.h"
#include "support/pdf_tools.h"

namespace {

std::string InputText() {
  std::string text;
  for (int i = 1; i <= 120; ++i) text += "line " + std::to_string(i) + (i % 9 == 0 ? " \xB0\xDB" : "") + "\r\n";
  return text;
}

// The headless job with a print server of its own, "raw" and "paper" on it.
struct FormPrintTest : JobTest {
  CapturedDevice RawDevice, PaperDevice;
  CupsServer Cups;

  void SetUp() override {
    JobTest::SetUp();
    if (!Cups.Start()) GTEST_SKIP() << Cups.WhyNot;
    ASSERT_TRUE(Cups.AddQueue("raw", RawDevice)) << Cups.Log();
    ASSERT_TRUE(Cups.AddQueue("paper", PaperDevice, CupsServer::Driver::Paper)) << Cups.Log();
    WriteBytes("IN.TXT", InputText());
  }
  void Admin(const std::string& command) {
    std::string out;
    ASSERT_EQ(Cups.Tool(command, out), 0) << command << ": " << out;
  }
  // The same pages written to a file by the form's job.
  std::string Written(PageKind kind) {
    const std::string was = s.OutputFile;
    s.OutputFile = kind == PageKind::Text ? "OUT.TXT" : "OUT.PDF";
    const PageFormat given = format;
    format.Kind = kind;
    RunJob(d, io, input, output, s, format);
    format = given;
    s.OutputFile = was;
    rec.Waits.clear();
    return ReadBytes(kind == PageKind::Text ? "OUT.TXT" : "OUT.PDF");
  }
};

struct ArrivesCase {
  const char* Name;
  const char* Input;    // the form's Input file
  const char* JobName;  // as the server holds it
};

const ArrivesCase ArrivesCases[] = {
    {"one file", "IN.TXT", "IN.TXT"},
    {"a pattern's files as one job", "IN*.TXT", "IN.TXT, IN2.TXT"},
};

class FormPrintArrives : public FormPrintTest, public testing::WithParamInterface<ArrivesCase> {};

TEST_P(FormPrintArrives, TextPagesAsTheFileHoldsThem) {
  const ArrivesCase& c = GetParam();
  WriteBytes("IN2.TXT", "more\r\n" + InputText());
  s.InputFile = c.Input;
  format.Kind = PageKind::Text;
  const std::string expected = Written(PageKind::Text);
  s.OutputFile = "PRN:raw";
  Run();
  const std::vector<std::string> arrived = RawDevice.WaitForJobs(1);
  ASSERT_EQ(arrived.size(), 1u) << Cups.Log();
  EXPECT_TRUE(arrived[0] == expected) << arrived[0].size() << " bytes arrived of " << expected.size();
  EXPECT_EQ(Notices(), std::vector<std::string>{"SENT TO raw AS JOB 1"});
  EXPECT_FALSE(std::filesystem::exists("PRN:raw"));
  ASSERT_EQ(Cups.WaitForJob(1, JobState::Completed), JobState::Completed);
  EXPECT_EQ(Cups.JobAttributes(1)["job-name"], c.JobName);
}

INSTANTIATE_TEST_SUITE_P(Table, FormPrintArrives, testing::ValuesIn(ArrivesCases), ByName());

TEST_F(FormPrintTest, ThePrinterTakesADocumentWithTheCommandLinesOptions) {
  Admin("lpadmin -d paper");
  s.OutputFile = "prn";
  RunJob(d, io, input, output, s, format, {{"copies", "2"}, {"sides", "two-sided-long-edge"}});
  EXPECT_EQ(io.Pending, 0);
  EXPECT_EQ(Notices(), std::vector<std::string>{"SENT TO paper AS JOB 1"});
  const std::vector<std::string> arrived = PaperDevice.WaitForJobs(1);
  ASSERT_EQ(arrived.size(), 1u) << Cups.Log();
  WriteBytes("arrived.pdf", arrived[0]);
  std::string check;
  EXPECT_EQ(RunTool("qpdf --check arrived.pdf", check), 0) << check;
  ASSERT_EQ(Cups.WaitForJob(1, JobState::Completed), JobState::Completed);
  std::map<std::string, std::string> attributes = Cups.JobAttributes(1);
  EXPECT_EQ(attributes["copies"], "2");
  EXPECT_EQ(attributes["sides"], "two-sided-long-edge");
  EXPECT_EQ(attributes["job-name"], "IN.TXT");
}

struct FailureCase {
  const char* Name;
  std::string Setup;  // CUPS tools run first; "stop": the server is stopped
  std::string Output;
  std::vector<PrintOption> With;
  std::string Notice;  // as typed; "{port}": the server's port
};

const FailureCase FailureCases[] = {
    {"a missing queue", "", "PRN:nope", {}, "PRN:nope: NO SUCH DESTINATION; THE DESTINATIONS ARE PAPER, RAW"},
    {"no default", "", "PRN", {}, "PRN: NO DEFAULT DESTINATION; THE DESTINATIONS ARE PAPER, RAW"},
    {"a queue that rejects jobs",
     "cupsreject -r 'out of paper' raw",
     "PRN:raw",
     {},
     "PRN:raw: NOT ACCEPTING JOBS: OUT OF PAPER"},
    {"an option the queue does not take",
     "",
     "PRN:raw",
     {{"sides", "two-sided-long-edge"}},
     "PRN:raw: SIDES=TWO-SIDED-LONG-EDGE IS NOT SUPPORTED (THE DESTINATION HAS NO SIDES)"},
    {"the server stopped",
     "stop",
     "PRN:raw",
     {},
     "PRN:raw: CANNOT REACH THE PRINT SERVER AT 127.0.0.1:{port}: CONNECTION REFUSED"},
};

class FormPrintFails : public FormPrintTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(FormPrintFails, WithANoticeAndNothingSent) {
  const FailureCase& c = GetParam();
  std::string notice = c.Notice;
  if (const size_t at = notice.find("{port}"); at != std::string::npos)
    notice.replace(at, 6, std::to_string(Cups.Port()));
  if (c.Setup == "stop")
    Cups.Stop();
  else if (!c.Setup.empty())
    Admin(c.Setup);
  s.OutputFile = c.Output;
  format.Kind = PageKind::Text;
  RunJob(d, io, input, output, s, format, c.With);
  EXPECT_EQ(input.Mode, FileMode::Closed);
  EXPECT_EQ(io.Pending, 0);
  EXPECT_EQ(Notices(), std::vector<std::string>{NoticeText(notice)});
  EXPECT_TRUE(RawDevice.WaitForJobs(1, std::chrono::milliseconds(300)).empty());
}

INSTANTIATE_TEST_SUITE_P(Table, FormPrintFails, testing::ValuesIn(FailureCases), ByName());

// The server that goes away while the pages stream: stopped at the job's
// first read of its input once the server holds the job.
CupsServer* goingAway = nullptr;
void StopServerOnceTheJobIsThere(const TextFile&) {
  if (goingAway && !goingAway->Jobs().empty()) {
    goingAway->Stop();
    goingAway = nullptr;
  }
}

// A job that fails part way is a notice, the program goes on, and no
// error is left for the form's next step.
TEST_F(FormPrintTest, AServerGoneMidwayIsANotice) {
  std::string text;
  for (int i = 0; i < 100000; ++i) text += "a line of the text, long enough to fill pages\r\n";
  WriteBytes("IN.TXT", text);
  s.OutputFile = "PRN:raw";
  format.Kind = PageKind::Text;
  goingAway = &Cups;
  SetBeforeRead(StopServerOnceTheJobIsThere);
  RunJob(d, io, input, output, s, format);
  SetBeforeRead(nullptr);
  EXPECT_EQ(goingAway, nullptr) << "the server was not stopped";
  EXPECT_EQ(input.Mode, FileMode::Closed);
  EXPECT_EQ(io.Pending, 0);
  const std::vector<std::string> notices = Notices();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_TRUE(notices[0].starts_with("PRN:raw: JOB 1 FAILED: ")) << notices[0];
  EXPECT_TRUE(RawDevice.WaitForJobs(1, std::chrono::milliseconds(300)).empty());
}

}  // namespace
