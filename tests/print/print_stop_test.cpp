// A print job and the program's stops: a signal part way cancels the job on
// the server, a server that goes away part way is the job's failure (never
// taken for standard output's reader gone), and SIGPIPE stays the
// program's.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "print/print_fixture.h"
#include "print/print_job.h"
#include "process/stop_signals.h"
#include "support/case_name.h"
#include "support/child_run.h"

namespace {

const std::string PrintFileTool = std::string(LEAFTRIM_BUILD_DIR) + "/print_file";

struct PartWayCase {
  const char* Name;
  int Signal;  // sent part way; 0: the server is stopped instead
  int Code;
  const char* Said;  // what standard error begins with
};

const PartWayCase PartWayCases[] = {
    {"SIGTERM", SIGTERM, 143, ""},
    {"SIGINT", SIGINT, 130, ""},
    {"SIGHUP", SIGHUP, 129, ""},
    {"the server goes away", 0, 101, "print_file: raw: job 1 failed: "},
};

class PrintPartWay : public PrintTest, public testing::WithParamInterface<PartWayCase> {};

TEST_P(PrintPartWay, EndsTheJobAndNothingPrints) {
  const PartWayCase& c = GetParam();
  Streaming tool({PrintFileTool, "raw", "raw"});
  ASSERT_GT(tool.Pid, 0);
  ASSERT_TRUE(tool.Send(4 << 20));
  ASSERT_EQ(Cups.WaitForJob(1, JobState::Held, std::chrono::seconds(5)), JobState::Held) << Cups.Log();
  if (c.Signal != 0) {
    ::kill(tool.Pid, c.Signal);
  } else {
    Cups.Stop();
    tool.Send(4 << 20);
  }
  std::string said;
  EXPECT_EQ(tool.Wait(said), c.Code) << said;
  EXPECT_TRUE(said.starts_with(c.Said)) << said;
  if (c.Signal != 0) {
    EXPECT_EQ(Cups.WaitForJob(1, JobState::Cancelled), JobState::Cancelled) << Cups.Log();
  }
  EXPECT_TRUE(RawDevice.WaitForJobs(1, std::chrono::milliseconds(1000)).empty());
  EXPECT_EQ(RawDevice.BytesArriving(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, PrintPartWay, testing::ValuesIn(PartWayCases), ByName());

// libcups ignores SIGPIPE for the whole process at its first call, and its
// writes to a server that went away raise it: the program's handler is put
// back, and a job's own SIGPIPE is no stop.
TEST_F(PrintTest, SigpipeStaysTheProgramsAcrossAJob) {
  const ChildResult r = RunInChild([&] {
    InstallStopSignals();
    struct sigaction before, after;
    ::sigaction(SIGPIPE, nullptr, &before);
    PrintJob job;
    const PrintFault f = Print(job, "raw", std::string(1 << 20, 'x'));
    ::sigaction(SIGPIPE, nullptr, &after);
    Report(f ? f.Message : "printed");
    Report(after.sa_handler == before.sa_handler ? ", kept" : ", lost");
    Report(StopSignalNoted() == 0 ? ", no stop" : ", a stop noted");
    _exit(0);
  });
  EXPECT_EQ(r.Out, "printed, kept, no stop");
}

}  // namespace
