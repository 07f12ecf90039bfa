// What the tests of printing share: a print server of their own with two
// queues, each sending to a device whose other end the test holds, and a
// job printed whole through an output on the job's sink.
#pragma once

#include <gtest/gtest.h>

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
