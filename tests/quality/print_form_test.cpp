// The form in a real terminal printing to PRN:QUEUE on a print server of the
// test's own: the notice with the job's number, the bytes that arrive, and
// row 23 naming the printer once the form comes back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/answers.h"
#include "support/cups_server.h"
#include "support/program_pane.h"
#include "support/program_run.h"

namespace {

TEST(PrintFromTheForm, SendsTheJobAndNamesItsNumber) {
  SKIP_WITHOUT_TMUX();
  CupsServer cups;
  if (!cups.Start()) GTEST_SKIP() << cups.WhyNot;
  CapturedDevice device;
  ASSERT_TRUE(cups.AddQueue("raw", device)) << cups.Log();
  ProgramPane p;
  WriteBytes("IN.TXT", NumberedLines(150));
  const ProgramResult expected = RunProgram({"-r", "-i", "IN.TXT", "-o", "-"});
  ASSERT_EQ(expected.Code, 0) << expected.Err;

  PaneRun run;
  run.Env = "CUPS_SERVER=" + cups.Address();
  run.Args = "--format=text";
  ASSERT_TRUE(p.Start(run));
  ASSERT_TRUE(p.WaitForForm()) << p.T.Screen();
  p.FillNames("IN.TXT", "PRN:raw");
  ASSERT_TRUE(p.LeaveForm()) << p.T.Screen();
  p.Type(Answer::Yes);
  EXPECT_TRUE(p.T.WaitForText("SENT TO raw AS JOB 1", 20000)) << p.T.Screen();
  ASSERT_TRUE(p.T.WaitForText("What be next?", 20000)) << p.T.Screen();
  const std::vector<std::string> arrived = device.WaitForJobs(1);
  ASSERT_EQ(arrived.size(), 1u) << cups.Log();
  EXPECT_TRUE(arrived[0] == expected.Out) << arrived[0].size() << " bytes arrived of " << expected.Out.size();
  EXPECT_FALSE(std::filesystem::exists("PRN:raw"));

  p.Type(Answer::BackToForm);
  ASSERT_TRUE(p.WaitForForm()) << p.T.Screen();
  EXPECT_NE(p.T.Screen().find("Pages: to printer raw"), std::string::npos) << p.T.Screen();
  p.T.Keys({"C-c"});
  int status = -1;
  ASSERT_TRUE(p.T.WaitForExit(status)) << p.T.Screen();
}

}  // namespace
