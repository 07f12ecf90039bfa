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

// The tool streaming its standard input to queue: a socket the test feeds
// (a write to it never raises SIGPIPE in the test), its standard error kept.
struct Streaming {
  pid_t Pid = -1;
  int Feed = -1;
  int Errors = -1;

  Streaming(const std::string& queue) {
    int in[2], err[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return;
    Pid = ::fork();
    if (Pid == 0) {
      ::dup2(in[1], STDIN_FILENO);
      ::dup2(err[1], STDERR_FILENO);
      ::execl(PrintFileTool.c_str(), "print_file", queue.c_str(), "raw", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(in[1]);
    ::close(err[1]);
    Feed = in[0];
    Errors = err[0];
  }
  ~Streaming() {
    if (Feed >= 0) ::close(Feed);
    if (Errors >= 0) ::close(Errors);
    if (Pid > 0) {
      ::kill(Pid, SIGKILL);
      ::waitpid(Pid, nullptr, 0);
    }
  }

  // Sends n bytes; false once the tool no longer takes them.
  bool Send(size_t n) {
    const std::string chunk(64 * 1024, 'x');
    for (size_t sent = 0; sent < n; sent += chunk.size())
      if (::send(Feed, chunk.data(), chunk.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(chunk.size())) return false;
    return true;
  }

  // Its status once it ends (the feed left open), and what it said.
  int Wait(std::string& said) {
    int status = 0;
    ::waitpid(Pid, &status, 0);
    Pid = -1;
    char buf[4096];
    for (ssize_t n; (n = ::read(Errors, buf, sizeof buf)) > 0;) said.append(buf, static_cast<size_t>(n));
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
};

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
  Streaming tool("raw");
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
