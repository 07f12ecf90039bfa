// A document job printed against the same job written to a file, side by
// side in rounds whose order turns round: the program prints the PDF with
// --print to a queue of a print server of its own (cupsd on a loopback
// port, a socket device whose other end counts what arrives) and writes it
// to a file with -o. Gives the median seconds of each way and of their
// ratio, the time until the device has had the whole document, and the
// peak memory of the program printing and writing.
//
//   leaftrim-print-timing PROGRAM SETTINGS RUNS
//
// Run by bench/print.sh, which makes the input and the settings.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/cups_server.h"
#include "support/shell.h"

namespace {

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Runs command with sh; its wall time, or a negative one when it failed.
double Timed(const std::string& command) {
  const auto start = std::chrono::steady_clock::now();
  std::string out;
  const int code = Shell(command, out);
  const double t = Seconds(std::chrono::steady_clock::now() - start);
  if (code != 0) std::fprintf(stderr, "%s: exit %d\n%s", command.c_str(), code, out.c_str());
  return code == 0 ? t : -1;
}

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: leaftrim-print-timing PROGRAM SETTINGS RUNS\n");
    return 2;
  }
  const std::string program = Quote(argv[1]), settings = Quote(argv[2]);
  const int runs = std::atoi(argv[3]);
  CupsServer cups;
  if (!cups.Start()) {
    std::printf("no print server: %s\n", cups.WhyNot.c_str());
    return 0;
  }
  CapturedDevice device(false);
  if (!cups.AddQueue("paper", device, CupsServer::Driver::Paper)) {
    std::fprintf(stderr, "no queue: %s\n", cups.Log().c_str());
    return 1;
  }
  const std::string toFile = program + " -r " + settings + " -o out.pdf --overwrite -q";
  const std::string toPrinter = program + " -r " + settings + " --print=paper -q";
  std::vector<double> file, printed, delivered, ratio;
  for (int r = 0; r < runs; ++r) {
    double f = 0, p = 0, d = 0;
    const auto print = [&] {
      const size_t before = device.Sizes().size();
      const auto start = std::chrono::steady_clock::now();
      p = Timed(toPrinter);
      device.WaitForJobs(before + 1, std::chrono::minutes(5));
      d = Seconds(std::chrono::steady_clock::now() - start);
    };
    if (r % 2 == 0) {
      f = Timed(toFile);
      print();
    } else {
      print();
      f = Timed(toFile);
    }
    if (f < 0 || p < 0) return 1;
    file.push_back(f);
    printed.push_back(p);
    delivered.push_back(d);
    ratio.push_back(p / f);
  }
  const std::vector<size_t> sizes = device.Sizes();
  std::string bytes;
  Shell("stat -c %s out.pdf", bytes);
  std::printf("PDF: %s bytes in the file, %zu bytes at the device (the last job)\n",
              bytes.substr(0, bytes.find('\n')).c_str(), sizes.empty() ? size_t{0} : sizes.back());
  std::printf(
      "median seconds: to a file %.3f  to the printer (the server has it all) %.3f  (the device has it all) %.3f\n",
      Median(file), Median(printed), Median(delivered));
  const double m = Median(ratio);
  std::printf("printer / file = %.2f   (goal: at most 1.2)   %s\n", m, m <= 1.2 ? "met" : "NOT met");

  if (Have("/usr/bin/time")) {
    std::string out;
    Shell("/usr/bin/time -f %M -o mem.print " + toPrinter + " && /usr/bin/time -f %M -o mem.file " + toFile, out);
    std::string a, b;
    Shell("tail -n 1 mem.print", a);
    Shell("tail -n 1 mem.file", b);
    std::printf("peak memory (KB): the program printing the PDF %s, writing it to a file %s   (goal: under 65536)\n",
                a.substr(0, a.find('\n')).c_str(), b.substr(0, b.find('\n')).c_str());
  } else {
    std::printf("no /usr/bin/time: peak memory not measured\n");
  }
  return 0;
}
