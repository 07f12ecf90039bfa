// Streams a file's bytes (or standard input's) to a print queue through an
// output on the job, as the program's writers do: for the tests of a job
// stopped part way and for bench/print.sh.
//   print_file QUEUE pdf|ps|raw [FILE]
// The program's stop signals are its own: a stop cancels the job. When the
// server has the whole job, "job N, BYTES bytes" on standard output; a
// fault is a line on standard error and exit 1.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>

#include "files/textfile.h"
#include "files/textfile_writer.h"
#include "print/print_job.h"
#include "process/program_stop.h"
#include "process/run_time_errors.h"
#include "process/stop_signals.h"

namespace {

int Refuse(const PrintFault& f) {
  std::fprintf(stderr, "print_file: %s\n", f.Message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: print_file QUEUE pdf|ps|raw [FILE]\n");
    return 2;
  }
  const std::string_view kind = argv[2];
  const PrintFormat format = kind == "pdf"  ? PrintFormat::Pdf
                             : kind == "ps" ? PrintFormat::PostScript
                                            : PrintFormat::Raw;
  const std::string name = argc > 3 ? argv[3] : "";
  const int fd = argc > 3 ? ::open(argv[3], O_RDONLY | O_CLOEXEC) : STDIN_FILENO;
  if (fd < 0) {
    std::perror(argv[3]);
    return 1;
  }
  InstallStopSignals();
  ReportRunTimeErrorsPlainly("print_file");
  PrintJob job;
  if (PrintFault f = FindDestination(job, argv[1])) return Refuse(f);
  if (PrintFault f = CheckPrintOptions(job, {})) return Refuse(f);
  if (PrintFault f = StartPrintJob(job, name.substr(name.rfind('/') + 1), format)) return Refuse(f);
  IoState io;
  TextFile out;
  OpenOnSink(io, out, job.Destination.Name, job);
  static char buf[1 << 16];
  for (;;) {
    ServiceStopSignal();
    if (!WaitToRead(fd)) continue;
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      std::perror(name.empty() ? "standard input" : name.c_str());
      return 1;  // the job is cancelled as it goes
    }
    PutText(out, std::string_view(buf, static_cast<size_t>(n)));
  }
  CloseFile(out);
  if (PrintFault f = FinishPrintJob(job)) return Refuse(f);
  std::printf("job %d, %llu bytes\n", job.JobId, static_cast<unsigned long long>(job.BytesSent));
  return 0;
}
