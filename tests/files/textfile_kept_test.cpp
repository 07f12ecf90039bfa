// An input that cannot seek, kept for a second read: the same bytes read
// again from the start, whatever was looked at before, through several
// buffers; nothing left behind by name; a temporary that cannot be made is
// an error, not a lost input.
#include "files/textfile_kept.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>

#include "files/textfile_fixture.h"
#include "files/textfile_reader.h"
#include "support/case_name.h"

namespace {

// Sets TMPDIR for a scope.
struct TemporaryFolderIs {
  std::string Was;
  // Kept apart from Was so that a variable set to an empty string is put back as such, and one
  // that was not set is removed again.
  bool Had;
  explicit TemporaryFolderIs(const std::string& dir) : Had(std::getenv("TMPDIR") != nullptr) {
    if (Had) Was = std::getenv("TMPDIR");
    setenv("TMPDIR", dir.c_str(), 1);
  }
  ~TemporaryFolderIs() {
    if (Had)
      setenv("TMPDIR", Was.c_str(), 1);
    else
      unsetenv("TMPDIR");
  }
};

// Reads from the current place to the end and closes each line with a bar, so empty lines still
// show: "one\ntwo\r\nthree" gives "one|two|three|", and "a\n\nb" gives "a||b|".
std::string AllOf(TextFile& f) {
  std::string got;
  while (!AtEnd(f)) {
    got += ReadText(f, 255) + "|";
    SkipLine(f);
  }
  return got;
}

struct KeptCase {
  const char* Name;
  std::string Input;
  bool LookFirst;  // the first line looked at before, as the job's start does
};

// Whole lines of 0 to 89 letters until at least the asked size is reached, so the text may run
// over: ManyLines(4) is "\nb\ncd\n", 6 bytes.
std::string ManyLines(size_t bytes) {
  std::string text;
  for (size_t i = 0; text.size() < bytes; ++i) text += Pattern(i % 90, i) + "\n";
  return text;
}

// The literal with the mark is split because a hex escape takes every hex digit after it, and the
// "af" of "after" would join it.
const KeptCase KeptCases[] = {
    {"a few lines", "one\ntwo\r\nthree", false},
    {"the first line looked at before", "first\nsecond\n", true},
    {"more than three buffers, looked at", ManyLines(3 * TextBufferSize + 1000), true},
    {"an empty input", "", false},
    {"the end of text mark ends both reads",
     "a\nb\x1A"
     "after\n",
     false},
};

class KeptInput : public TextFileTest, public testing::WithParamInterface<KeptCase> {};

TEST_P(KeptInput, ReadsTheSameFromTheStartTwice) {
  const KeptCase& c = GetParam();
  const std::string tmp = Path("tmp");
  std::filesystem::create_directory(tmp);
  TemporaryFolderIs folder(tmp);
  const std::string fifo = Path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  // Opening a FIFO for writing waits for a reader, and a long input fills the pipe, so the writing
  // needs a thread of its own beside the reads below.
  std::thread writer([&] {
    const int fd = open(fifo.c_str(), O_WRONLY);
    for (size_t done = 0; fd >= 0 && done < c.Input.size();) {
      const ssize_t n = write(fd, c.Input.data() + done, c.Input.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    close(fd);
  });
  TextFile f;
  BindFile(io, f, fifo);
  OpenRead(f);
  if (c.LookFirst) {
    std::string first;
    PeekText(f, 255, first);
  }
  KeepForSecondRead(f);
  // Joined only after the input was kept: before that, a writer with more bytes than the pipe
  // holds would still be waiting for them to be read.
  writer.join();
  EXPECT_EQ(io.Pending, 0);
  EXPECT_TRUE(OnRegularFile(f));
  EXPECT_TRUE(std::filesystem::is_empty(tmp)) << "the kept input has a name";

  const std::string first = AllOf(f);
  SeekRead(f, 0);
  EXPECT_EQ(AllOf(f), first);
  // The same bytes in a plain file give the yardstick, which also shows that a line looked at
  // before is not lost from the first read.
  std::string expected;
  {
    const std::string p = Make("plain.txt", c.Input);
    TextFile plain;
    BindFile(io, plain, p);
    OpenRead(plain);
    expected = AllOf(plain);
    CloseFile(plain);
  }
  EXPECT_EQ(first, expected);
  CloseFile(f);
}

INSTANTIATE_TEST_SUITE_P(Inputs, KeptInput, testing::ValuesIn(KeptCases), ByName());

TEST_F(TextFileTest, AFileThatSeeksIsKeptAsItIs) {
  const std::string p = Make("in.txt", "one\ntwo\n");
  TextFile f;
  BindFile(io, f, p);
  OpenRead(f);
  // Moves off the start, so the test also sees that the place is kept.
  SkipLine(f);
  const int fd = f.Fd;
  KeepForSecondRead(f);
  EXPECT_EQ(f.Fd, fd);
  EXPECT_EQ(ReadText(f, 255), "two");
  CloseFile(f);
}

TEST_F(TextFileTest, NoTemporaryFolderIsAnError) {
  TemporaryFolderIs folder(Path("missing"));
  const ChildResult r = RunInChild(
      [] {
        IoState cio;
        // With the checks off the error stays to be read by LastIoError instead of stopping the
        // child.
        cio.Checks = false;
        TextFile in;
        BindFile(cio, in, "");
        OpenRead(in);
        KeepForSecondRead(in);
        Report(std::to_string(LastIoError(cio)));
      },
      "text\n");
  EXPECT_EQ(r.Out, "101");
}

}  // namespace
