// Small pieces the fuzz targets share.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// Stops the fuzzer with a message when a promise of the code is broken.
inline void Require(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "broken promise: %s\n", what);
    std::abort();
  }
}

// One scratch file per fuzzer process, rewritten for every input.
inline std::string ScratchFile(const void* data, size_t size) {
  static const std::string path = [] {
    char name[] = "/tmp/leaftrim-fuzz-XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    return std::string(name);
  }();
  if (FILE* out = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, out);
    std::fclose(out);
  }
  return path;
}
