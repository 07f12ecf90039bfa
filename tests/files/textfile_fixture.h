// What the text-file tests share: a scratch folder of the test's own, files
// made in it and read back, the lines of a text as a job reads them, and a
// small file system of a child's own.
#pragma once

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "files/textfile.h"
#include "files/textfile_reader.h"
#include "support/child_run.h"
#include "support/scratch_dir.h"

using Lines = std::vector<std::string>;

// Text that shows a wrong offset: each position has its own letter.
inline std::string Pattern(size_t n, size_t from = 0) {
  std::string s(n, ' ');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (from + i) % 26);
  return s;
}

class TextFileTest : public ::testing::Test {
 protected:
  TextFileTest() { chmod(Dir.c_str(), 0755); }  // reachable by the unprivileged user too

  std::string Path(const std::string& name) const { return Scratch.File(name); }

  std::string Make(const std::string& name, const std::string& bytes, mode_t mode = 0644) const {
    const std::string p = Path(name);
    WriteBytes(p, bytes);
    chmod(p.c_str(), mode);
    return p;
  }

  std::string Contents(const std::string& name) const { return ReadBytes(Path(name)); }

  // Every line of bytes as the page composer reads them.
  Lines ReadLines(const std::string& bytes, size_t max = 255) {
    const std::string p = Make("in.txt", bytes);
    IoChecksOff guard(io);
    TextFile f;
    BindFile(io, f, p);
    OpenRead(f);
    Lines lines;
    // A SkipLine that does not move would loop for ever; no input here has
    // more lines than bytes.
    for (size_t guardCount = 0; !AtEnd(f) && guardCount <= bytes.size(); ++guardCount) {
      lines.push_back(ReadText(f, max));
      SkipLine(f);
    }
    CloseFile(f);
    EXPECT_EQ(LastIoError(io), 0);
    return lines;
  }

  // Writes through a fresh output file and gives what reached the disk.
  template <typename Body>
  std::string Written(Body body) {
    TextFile f;
    BindFile(io, f, Path("out.txt"));
    OpenCreate(f);
    body(f);
    CloseFile(f);
    return Contents("out.txt");
  }

  ScratchDir Scratch;
  const std::string Dir = Scratch.Path.string();
  IoState io;
};

// A small file system of its own, in a private mount namespace of a child:
// full after 64 KB, or read-only.
inline ChildResult RunOnSmallFileSystem(const std::string& dir, const char* options,
                                        const std::function<void()>& body) {
  return RunInChild([&] {
    const bool root = geteuid() == 0;
    const std::string uid = std::to_string(geteuid()), gid = std::to_string(getegid());
    if (unshare(CLONE_NEWNS | (root ? 0 : CLONE_NEWUSER)) != 0) _exit(ChildCannotSetUp);
    // Without root, become root of a user namespace of our own, mapped to
    // ourselves, so files made outside the small file system are ours.
    auto put = [](const char* file, const std::string& text) {
      std::ofstream out(file);
      out << text;
      out.close();
      return !out.fail();
    };
    if (!root && !(put("/proc/self/setgroups", "deny") && put("/proc/self/uid_map", "0 " + uid + " 1") &&
                   put("/proc/self/gid_map", "0 " + gid + " 1")))
      _exit(ChildCannotSetUp);
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(ChildCannotSetUp);
    const unsigned long flags = std::string(options).find("ro") == 0 ? MS_RDONLY : 0;
    if (mount("tmpfs", dir.c_str(), "tmpfs", flags, options) != 0) _exit(ChildCannotSetUp);
    body();
  });
}
