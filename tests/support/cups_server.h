// A print server of the test's own: cupsd on a free loopback port, every
// path and log in a scratch folder, the system's programs and data; the
// process (and the CUPS tools a test runs) pointed at it with CUPS_SERVER.
// Queues on it send their jobs to a socket://127.0.0.1:PORT device whose
// other end, a listener in the test, keeps what arrives.
//
//   CupsServer cups;
//   if (!cups.Start()) GTEST_SKIP() << cups.WhyNot;
//   CapturedDevice device;
//   ASSERT_TRUE(cups.AddQueue("raw", device)) << cups.Log();
//   ... print to "raw" ...
//   std::vector<std::string> jobs = device.WaitForJobs(1);
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/scratch_dir.h"

// The listener a socket device connects to: each connection one job, kept
// whole once it closes (or only counted, for a benchmark's large jobs).
class CapturedDevice {
 public:
  explicit CapturedDevice(bool keep = true);
  ~CapturedDevice();
  CapturedDevice(const CapturedDevice&) = delete;
  CapturedDevice& operator=(const CapturedDevice&) = delete;

  int Port() const { return port; }
  std::string Uri() const { return "socket://127.0.0.1:" + std::to_string(port); }
  // The jobs that have arrived whole so far (empty ones where only counted),
  // and their sizes.
  std::vector<std::string> Jobs();
  std::vector<size_t> Sizes();
  // Waits until n jobs have arrived whole, or the time is up; gives those there are.
  std::vector<std::string> WaitForJobs(size_t n, std::chrono::milliseconds within = std::chrono::seconds(20));
  // Bytes of connections still open.
  size_t BytesArriving();

 private:
  void Serve();
  const bool keep;
  int listener = -1;
  int port = 0;
  std::atomic<bool> stop{false};
  std::mutex lock;
  std::vector<std::string> done;
  std::vector<size_t> sizes;
  size_t arriving = 0;
  std::thread server;
};

// A job's state, as IPP numbers it.
enum class JobState : int {
  Pending = 3,
  Held = 4,
  Processing = 5,
  Stopped = 6,
  Cancelled = 7,
  Aborted = 8,
  Completed = 9
};

class CupsServer {
 public:
  CupsServer() = default;
  ~CupsServer();  // stops the server by its process id, puts the environment back
  CupsServer(const CupsServer&) = delete;
  CupsServer& operator=(const CupsServer&) = delete;

  // Starts cupsd and waits until it answers; false with WhyNot where it is
  // missing, the socket backend is missing, or it would not run here.
  bool Start();
  std::string WhyNot;

  // "127.0.0.1:PORT", what CUPS_SERVER holds while the server lives.
  std::string Address() const { return "127.0.0.1:" + std::to_string(port); }
  int Port() const { return port; }

  // A queue sending to device: raw (no driver: every document goes on as
  // it is), or with a small driver of A4 and Letter paper, one or two
  // sides, that passes a PDF on as it is.
  enum class Driver { Raw, Paper };
  bool AddQueue(const std::string& name, const CapturedDevice& device, Driver driver = Driver::Raw);

  // Runs a CUPS tool (lpadmin, cupsdisable, cupsreject, lpstat, ...) against
  // the server: its exit code, what it wrote in output.
  int Tool(const std::string& command, std::string& output) const;

  // Every attribute of job id as the server has it (ipptool's words:
  // "copies" -> "2", "job-state" -> "completed"); empty where it does not
  // answer.
  std::map<std::string, std::string> JobAttributes(int id) const;
  // Waits until job id is in state (or past Processing, when state is one
  // of the ends), or the time is up; gives the state it has.
  JobState WaitForJob(int id, JobState state, std::chrono::milliseconds within = std::chrono::seconds(20)) const;
  // The jobs the server has, in all states (lpstat -W all -o), one a line.
  std::string Jobs() const;

  // Stops the server now (SIGTERM, then its end waited for).
  void Stop();
  // The last lines of its error log, for a failure's message.
  std::string Log() const;

  std::string Folder() const { return dir.Path.string(); }

 private:
  bool Launch();
  ScratchDir dir;
  pid_t pid = -1;
  int port = 0;
  std::map<std::string, std::string> savedEnvironment;
  bool environmentSet = false;
};
