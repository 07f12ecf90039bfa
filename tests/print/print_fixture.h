// What the tests of printing share: a print server of their own with two
// queues, each sending to a device whose other end the test holds, and a
// job printed whole through an output on the job's sink.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "files/textfile.h"
#include "files/textfile_writer.h"
#include "print/print_job.h"
#include "support/cups_server.h"

// "raw" takes bytes as they are, "paper" has two papers and two sides and
// passes documents on as they are.
class PrintTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!Cups.Start()) GTEST_SKIP() << Cups.WhyNot;
    ASSERT_TRUE(Cups.AddQueue("raw", RawDevice)) << Cups.Log();
    ASSERT_TRUE(Cups.AddQueue("paper", PaperDevice, CupsServer::Driver::Paper)) << Cups.Log();
  }

  // Runs a CUPS tool against the server, which must succeed.
  void Admin(const std::string& command) {
    std::string out;
    ASSERT_EQ(Cups.Tool(command, out), 0) << command << ": " << out;
  }

  // Finds queue, checks options, starts a job named name and writes bytes
  // through an output on it, then finishes: the first fault, or none.
  PrintFault Print(PrintJob& job, const std::string& queue, const std::string& bytes,
                   PrintFormat format = PrintFormat::Raw, const std::vector<PrintOption>& options = {},
                   const std::string& name = "notes.txt") {
    if (PrintFault f = FindDestination(job, queue)) return f;
    if (PrintFault f = CheckPrintOptions(job, options)) return f;
    if (PrintFault f = StartPrintJob(job, name, format)) return f;
    IoState io;
    IoChecksOff quiet(io);
    TextFile out;
    OpenOnSink(io, out, job.Destination.Name, job);
    PutText(out, bytes);
    CloseFile(out);
    if (io.Pending != 0) return job.Fault;
    return FinishPrintJob(job);
  }

  // Members in this order: the server stops before its devices go.
  CapturedDevice RawDevice, PaperDevice;
  CupsServer Cups;
};

// A program streaming its standard input somewhere (a print job, say): a
// socket the test feeds (a write to it never raises SIGPIPE in the test),
// its standard error kept. args[0] is the program's path.
struct Streaming {
  pid_t Pid = -1;
  int Feed = -1;
  int Errors = -1;

  explicit Streaming(const std::vector<std::string>& args) {
    int in[2], err[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return;
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    Pid = ::fork();
    if (Pid == 0) {
      ::dup2(in[1], STDIN_FILENO);
      ::dup2(err[1], STDERR_FILENO);
      ::execv(argv[0], argv.data());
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
  Streaming(const Streaming&) = delete;
  Streaming& operator=(const Streaming&) = delete;

  // Sends at least n bytes of pattern over and over; false once the
  // program no longer takes them.
  bool Send(size_t n, const std::string& pattern = "x") {
    std::string chunk;
    while (chunk.size() < 64 * 1024) chunk += pattern;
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
