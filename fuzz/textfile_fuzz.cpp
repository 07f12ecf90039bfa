// Feeds arbitrary bytes to the text-file reader: lines, characters and numbers
// read in an order the data chooses. Checks the reader's promises.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/textfile.h"

namespace {

std::string TempPath() {
  static std::string path = [] {
    char name[] = "/tmp/leaftrim-fuzz-XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    return std::string(name);
  }();
  return path;
}

void Require(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "broken promise: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string path = TempPath();
  // The first byte picks the operations; the rest is the file.
  const uint8_t plan = data[0];
  if (FILE* out = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data + 1, 1, size - 1, out);
    std::fclose(out);
  }
  IoState io;
  IoChecksOff off(io);
  TextFile f;
  BindFile(io, f, path);
  OpenRead(f);
  for (int step = 0; step < 4096 && io.Pending == 0 && !AtEnd(f); ++step) {
    switch ((plan >> (2 * (step % 4))) & 3) {
      case 0: {
        const size_t max = 1 + step % 300;
        const std::string line = ReadText(f, max);
        Require(line.size() <= max, "ReadText keeps to its maximum");
        Require(line.find_first_of(std::string("\r\n\x1a", 3)) == std::string::npos,
                "ReadText stops before a line end or 26");
        SkipLine(f);
        break;
      }
      case 1:
        SkipLine(f);
        break;
      case 2:
        Require(ReadChar(f) != 26 || AtEnd(f), "ReadChar gives 26 only at the end");
        break;
      case 3:
        ReadNumber(f);
        LastIoError(io);  // a bad number is an answer, not the end
        break;
    }
  }
  CloseFile(f);
  LastIoError(io);
  return 0;
}
