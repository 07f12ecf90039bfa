
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "files/textfile_reader.h"
#include "files/textfile_writer.h"
#include "process/program_stop.h"
#include "support/case_name.h"
#include "support/child_run.h"
#include "support/pages.h"
#include "support/scratch_dir.h"

namespace {

using Lines = std::vector<std::string>;

// Text that shows a wrong offset: each position has its own letter.
std::string Pattern(size_t n, size_t from = 0) {
  std::string s(n, ' ');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (from + i) % 26);
  return s;
}

class TextFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/leaftrim_textfile_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    Dir = tmpl;
    chmod(Dir.c_str(), 0755);  // reachable by the unprivileged user too
  }
  void TearDown() override {
    chmod(Dir.c_str(), 0755);
    std::filesystem::remove_all(Dir);
  }

  std::string Path(const std::string& name) const { return Dir + "/" + name; }

  std::string Make(const std::string& name, const std::string& bytes, mode_t mode = 0644) const {
    const std::string p = Path(name);
    std::ofstream(p, std::ios::binary) << bytes;
    chmod(p.c_str(), mode);
    return p;
  }

  std::string Contents(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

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

  std::string Dir;
  IoState io;
};

// --- Line ends and the end of the text ----------------------------------------

struct LineCase {
  const char* Name;
  std::string Bytes;
  Lines Expected;
};

const LineCase LineCases[] = {
    {"CR LF", "one\r\ntwo\r\n", {"one", "two"}},
    {"bare LF", "one\ntwo\n", {"one", "two"}},
    {"bare CR", "one\rtwo\r", {"one", "two"}},
    {"no final line end", "one\ntwo", {"one", "two"}},
    {"empty lines with LF", "one\n\ntwo\n", {"one", "", "two"}},
    {"empty lines with CR LF", "one\r\n\r\ntwo\r\n", {"one", "", "two"}},
    {"LF then CR is two line ends", "one\n\rtwo", {"one", "", "two"}},
    {"CR then CR LF is two line ends", "one\r\r\ntwo", {"one", "", "two"}},
    {"mixed", "a\nb\r\nc\rd", {"a", "b", "c", "d"}},
    {"empty file", "", {}},
    {"only a line end", "\n", {""}},
    {"26 ends the text", std::string("one\ntwo\x1a") + "three\n", {"one", "two"}},
    {"26 at the start", std::string("\x1a") + "one\n", {}},
    {"26 after a line end", std::string("one\r\n\x1a\r\ntwo"), {"one"}},
    {"form feed and tab are ordinary", "a\fb\tc\n", {"a\fb\tc"}},
    {"bytes above 127 are ordinary", "\xb0\xc4\xff\n", {"\xb0\xc4\xff"}},
};

TEST_F(TextFileTest, LineEndsAndEndOfText) {
  for (const LineCase& c : LineCases) EXPECT_EQ(ReadLines(c.Bytes), c.Expected) << c.Name;
}

// Lines around the word and buffer sizes the reader works in, each followed
// by a short line that must come out whole.
TEST_F(TextFileTest, LongLinesAreCutAndTheRestSkipped) {
  const std::vector<size_t> lengths = {1,   62,  63,  64,   65,  127, 128, 129,  254,
                                       255, 256, 300, 5000, TextBufferSize - 1, TextBufferSize,
                                       TextBufferSize + 1, 3 * TextBufferSize + 7};
  for (const char* end : {"\n", "\r\n", "\r"}) {
    for (size_t n : lengths) {
      const std::string first = Pattern(n);
      const Lines got = ReadLines(first + end + "next" + end + Pattern(70, 3) + end);
      ASSERT_EQ(got.size(), 3u) << n;
      EXPECT_EQ(got[0], first.substr(0, 255)) << n;
      EXPECT_EQ(got[1], "next") << n;
      EXPECT_EQ(got[2], Pattern(70, 3)) << n;
    }
  }
}

// A CR LF split by a buffer refill is still one line end.
TEST_F(TextFileTest, LineEndAcrossABufferBoundary) {
  for (size_t before : {TextBufferSize - 2, TextBufferSize - 1, TextBufferSize}) {
    const Lines got = ReadLines(Pattern(before) + "\r\nx\r\ny", 1 << 20);
    ASSERT_EQ(got.size(), 3u) << before;
    EXPECT_EQ(got[0], Pattern(before)) << before;
    EXPECT_EQ(got[1], "x") << before;
    EXPECT_EQ(got[2], "y") << before;
  }
}

// Many lines of every short length: the line ends found across word and
// buffer boundaries all land where they are.
TEST_F(TextFileTest, ManyLinesOfEveryLength) {
  std::string bytes;
  Lines expected;
  for (size_t i = 0; bytes.size() < 2 * TextBufferSize + 500; ++i) {
    expected.push_back(Pattern(i % 140, i));
    bytes += expected.back() + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r");
  }
  EXPECT_EQ(ReadLines(bytes), expected);

  // A last line without a line end, alone in the final, short fill of the
  // buffer, after a fill full of line ends.
  std::string full;
  while (full.size() < TextBufferSize) full += "x\n";
  Lines got = ReadLines(full + "tail");
  ASSERT_EQ(got.size(), TextBufferSize / 2 + 1);
  EXPECT_EQ(got.back(), "tail");
}

TEST_F(TextFileTest, ReadTextTakesAtMostMaxAndLeavesTheLineEnd) {
  TextFile f;
  BindFile(io, f, Make("in.txt", "abcdefg\r\nnext\n"));
  OpenRead(f);
  EXPECT_EQ(ReadText(f, 3), "abc");
  EXPECT_EQ(ReadText(f, 3), "def");
  EXPECT_EQ(ReadText(f, 3), "g");
  EXPECT_EQ(ReadText(f, 3), "");  // stays before the line end
  EXPECT_EQ(ReadChar(f), 13);
  EXPECT_EQ(ReadChar(f), 10);
  std::string kept = "old contents";
  ReadText(f, 255, kept);
  EXPECT_EQ(kept, "next");
  EXPECT_EQ(ReadText(f, 0), "");
  CloseFile(f);
}

// --- A line in one call, and the count of what is left ----------------------------

// Short lines of exactly n bytes in all.
std::string FilledTo(size_t n) {
  std::string text;
  for (size_t i = 0; text.size() < n; ++i) {
    const size_t left = n - text.size();
    text += Pattern(std::min<size_t>(left, 40) - 1, i) + "\n";
  }
  return text;
}

struct NamedText {
  std::string Name;
  std::string Bytes;
};

// Texts whose line ends, 26s, form feeds and long lines fall at the places
// where the reader changes how it works: the 64-byte words of its marks and
// counts, the end of its first buffer (where a line is moved to the front
// before the next read), and lines around the 255 characters kept.
std::vector<NamedText> TrickyTexts() {
  std::vector<NamedText> texts;
  for (const LineCase& c : LineCases) texts.push_back({c.Name, c.Bytes});
  const std::pair<const char*, std::string> tails[] = {
      {"CR LF", "\r\n"},      {"CR", "\r"},          {"LF", "\n"},
      {"26", "\x1a"},          {"CR 26", "\r\x1a"},    {"form feed", "\f"},
      {"CR CR LF", "\r\r\n"}, {"LF CR", "\n\r"},
  };
  const size_t places[] = {0,  1,   62,  63,  64, 65, 127, 128, TextBufferSize - 2, TextBufferSize - 1,
                           TextBufferSize, TextBufferSize + 1, TextBufferSize + 2};
  for (const auto& [tailName, tail] : tails) {
    for (size_t at : places) {
      const std::string head = FilledTo(at >= 4 ? at - 4 : 0) + std::string("abcd").substr(0, std::min<size_t>(at, 4));
      const std::string name = std::string(tailName) + " at byte " + std::to_string(at);
      texts.push_back({name, head + tail + "next\r\nlast"});
      texts.push_back({name + ", the text's end", head + tail});
    }
  }
  for (size_t n : {254, 255, 256, 300, 5000}) {
    texts.push_back({"a line of " + std::to_string(n), Pattern(n) + "\r\nnext\n"});
    texts.push_back({"a line of " + std::to_string(n) + " across the buffer's end",
                     FilledTo(TextBufferSize - 100) + Pattern(n) + "\r\nnext\r"});
  }
  for (size_t n : {TextBufferSize - 2, TextBufferSize - 1, TextBufferSize, TextBufferSize + 1, 3 * TextBufferSize})
    texts.push_back({"a line of the buffer's size " + std::to_string(n), Pattern(n) + "\r\nx\r\ny"});
  texts.push_back({"form feeds at bytes 0 and 254, and one past the 255 kept",
                   "\fa\n" + Pattern(254) + "\f\n" + Pattern(255) + "\f\n"});
  return texts;
}

// Each scan the processor can run, and back to the widest at the end.
// Runs check on each tricky text with each scan the processor can run; the
// widest is in use again at the end.
template <typename Check>
void ForEachScanAndText(Check check) {
  for (ScanWidth w : {ScanWidth::Bytes, ScanWidth::Sse2, ScanWidth::Sse2Popcnt, ScanWidth::Avx2}) {
    if (w > WidestScan()) continue;
    UseScan(w);
    for (const NamedText& t : TrickyTexts()) {
      SCOPED_TRACE("scan " + std::to_string(static_cast<int>(w)) + ": " + t.Name);
      check(t);
    }
  }
  UseScan(WidestScan());
}

// ReadLine gives each line as ReadText and SkipLine do (and as the rules
// say a job reads them), and tells a form feed in what it gives.
TEST_F(TextFileTest, ReadLineGivesTheLinesOfReadTextAndSkipLine) {
  ForEachScanAndText([&](const NamedText& t) {
    const Lines expected = ReadLines(t.Bytes);
    EXPECT_EQ(expected, TextLines(t.Bytes));
    TextFile f;
    BindFile(io, f, Make("in.txt", t.Bytes));
    OpenRead(f);
    Lines got;
    TextLine line;
    while (got.size() <= t.Bytes.size() && ReadLine(f, 255, line)) {
      got.emplace_back(line.Text);
      EXPECT_EQ(line.FormFeed, got.back().find('\f') != std::string::npos) << "line " << got.size();
    }
    EXPECT_TRUE(AtEnd(f));
    CloseFile(f);
    EXPECT_EQ(got, expected);
  });
}

// SkipToEnd counts the lines SkipLine would pass before AtEnd; a look after
// it finds the end, at a 26 too.
TEST_F(TextFileTest, SkipToEndCountsTheLinesSkipLineWouldPass) {
  ForEachScanAndText([&](const NamedText& t) {
    const size_t expected = ReadLines(t.Bytes).size();
    TextFile f;
    BindFile(io, f, Make("in.txt", t.Bytes));
    OpenRead(f);
    EXPECT_EQ(SkipToEnd(f), expected);
    EXPECT_TRUE(AtEnd(f));
    EXPECT_EQ(ReadText(f, 255), "");
    EXPECT_EQ(ReadChar(f), 26);
    EXPECT_EQ(SkipToEnd(f), 0u);
    CloseFile(f);
    // From a line in the middle, with its buffer half read.
    if (expected >= 2) {
      BindFile(io, f, Path("in.txt"));
      OpenRead(f);
      TextLine line;
      ASSERT_TRUE(ReadLine(f, 255, line));
      EXPECT_EQ(SkipToEnd(f), expected - 1);
      CloseFile(f);
    }
  });
}

TEST_F(TextFileTest, ReadCharGivesEveryByteThen26WithoutMoving) {
  TextFile f;
  BindFile(io, f, Make("in.txt", std::string("A\r\n\0B", 5)));
  OpenRead(f);
  const std::vector<int> expected = {'A', 13, 10, 0, 'B'};
  for (int c : expected) {
    EXPECT_FALSE(AtEnd(f));
    EXPECT_EQ(ReadChar(f), c);
  }
  EXPECT_TRUE(AtEnd(f));
  EXPECT_EQ(ReadChar(f), 26);
  EXPECT_EQ(ReadChar(f), 26);
  EXPECT_EQ(ReadText(f, 255), "");
  SkipLine(f);
  EXPECT_TRUE(AtEnd(f));
  CloseFile(f);

  // A 26 in the file is the end too, and stays there.
  BindFile(io, f, Make("in.txt", "x\x1ay"));
  OpenRead(f);
  EXPECT_EQ(ReadChar(f), 'x');
  EXPECT_TRUE(AtEnd(f));
  EXPECT_EQ(ReadChar(f), 26);
  SkipLine(f);
  EXPECT_EQ(ReadChar(f), 26);
  CloseFile(f);
}

// --- Numbers -------------------------------------------------------------------

struct NumberCase {
  std::string Bytes;
  int32_t Value;
  uint16_t Error;
};

TEST_F(TextFileTest, ReadNumberConvertsOrGives106) {
  const std::vector<NumberCase> cases = {
      {"42", 42, 0},
      {"  -17\r\n", -17, 0},
      {"+5", 5, 0},
      {"007", 7, 0},
      {"\r\n\n\t  300\r\n", 300, 0},  // line ends are skipped like spaces
      {"$FF", 255, 0},
      {"$ff", 255, 0},
      {"-$10", -16, 0},
      {"$7FFFFFFF", INT32_MAX, 0},
      {"$FFFFFFFF", -1, 0},
      {"$000000001", 1, 0},
      {"2147483647", INT32_MAX, 0},
      {"-2147483648", INT32_MIN, 0},
      {"12 34", 12, 0},
      {std::string(32, '0') + "7", 0, 0},  // only the first 32 characters count
      {"2147483648", 0, 106},
      {"$100000000", 0, 106},
      {"12a", 0, 106},
      {"1.5", 0, 106},
      {"0x10", 0, 106},
      {"$", 0, 106},
      {"-", 0, 106},
      {"$G", 0, 106},
      {"--1", 0, 106},
      {"", 0, 0},
      {"   \r\n\r\n", 0, 0},
      {"\x1a 5", 0, 0},
  };
  for (const NumberCase& c : cases) {
    IoChecksOff guard(io);
    TextFile f;
    BindFile(io, f, Make("num.txt", c.Bytes));
    OpenRead(f);
    EXPECT_EQ(ReadNumber(f), c.Value) << c.Bytes;
    EXPECT_EQ(LastIoError(io), c.Error) << c.Bytes;
    CloseFile(f);
  }
}

TEST_F(TextFileTest, ReadNumberStopsAfterItsRun) {
  TextFile f;
  BindFile(io, f, Make("num.txt", "12 -34\r\n\r\n$1F\r\nrest\n"));
  OpenRead(f);
  EXPECT_EQ(ReadNumber(f), 12);
  EXPECT_EQ(ReadNumber(f), -34);
  EXPECT_EQ(ReadNumber(f), 31);
  EXPECT_EQ(ReadChar(f), 13);  // the line end after the run is left
  SkipLine(f);
  EXPECT_EQ(ReadText(f, 255), "rest");
  CloseFile(f);
}

// --- Writing -------------------------------------------------------------------

TEST_F(TextFileTest, WritesPadInFrontAndEndLinesWithCrLfOrLf) {
  const std::string got = Written([](TextFile& f) {
    PutText(f, "ab", 5);
    PutText(f, "abcdef", 3);
    EndLine(f);
    PutNumber(f, -42, 6);
    PutNumber(f, 0);
    PutNumber(f, INT32_MIN);
    EndLine(f);
    PutChar(f, 'x', 3);
    PutChar(f, 0xB0);
    PutChar(f, 0);
    PutText(f, "z", 130);
    EndLine(f);
    PutLine(f, "ab", 4);
    PutLine(f, "");
    PutLine(f, std::string_view());
    PutLineLf(f, "cd", 3);
    PutLineLf(f, "");
  });
  EXPECT_EQ(got, "   ababcdef\r\n   -420-2147483648\r\n  x\xb0" + std::string(1, '\0') + std::string(129, ' ') +
                     "z\r\n  ab\r\n\r\n\r\n cd\n\n");
}

TEST_F(TextFileTest, LargeOutputArrivesWhole) {
  std::string expected;
  const std::string got = Written([&](TextFile& f) {
    // Lines of every length up to 300, written in two calls and in one,
    // padded or not, ended with CR LF or LF, so they also fall across the
    // buffer's end, a CR LF split there too.
    for (size_t i = 0; expected.size() < 3 * TextBufferSize + 100; ++i) {
      const std::string line = Pattern(i % 300, i);
      const int width = i % 7 == 0 ? static_cast<int>(i % 50) : 0;
      if (i % 3 == 0) {
        PutText(f, line, width);
        EndLine(f);
      } else if (i % 3 == 1) {
        PutLine(f, line, width);
      } else {
        PutLineLf(f, line, width);
      }
      expected += std::string(std::max<size_t>(width, line.size()) - line.size(), ' ') + line + (i % 3 == 2 ? "\n" : "\r\n");
    }
  });
  EXPECT_EQ(got, expected);
}

// --- Outputs that cannot take more now ------------------------------------------

// A pipe of one page whose reader reads only when the text files' waiter is
// called, so that writes of a buffer go in part and then wait: the waiter
// takes what is there (and, at its first call in a test that asks, writes
// out what the files hold, as a program stop does).
struct SlowPipe {
  int Read = -1, Write = -1;
  std::string Got;
  int Calls = 0;
  bool StopOnFirstCall = false;
  std::vector<int> WaitedFds;

  static SlowPipe* Current;

  SlowPipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) == 0) {
      Read = fds[0];
      Write = fds[1];
      ::fcntl(Write, F_SETPIPE_SZ, 4096);
    }
    Current = this;
    SetOutputWaiter([](int fd) {
      SlowPipe& p = *Current;
      p.WaitedFds.push_back(fd);
      if (++p.Calls == 1 && p.StopOnFirstCall) {
        p.Drain();
        WriteOutOpenFiles();
      }
      p.Drain();
    });
  }
  ~SlowPipe() {
    SetOutputWaiter(nullptr);
    if (Read >= 0) ::close(Read);
    if (Write >= 0) ::close(Write);
  }
  // Reads what the pipe holds now, without waiting for more.
  void Drain() {
    char buf[65536];
    for (;;) {
      int held = 0;
      if (::ioctl(Read, FIONREAD, &held) != 0 || held <= 0) return;
      const ssize_t n = ::read(Read, buf, std::min<size_t>(sizeof buf, static_cast<size_t>(held)));
      if (n <= 0) return;
      Got.append(buf, static_cast<size_t>(n));
    }
  }
  std::string Name() const { return "/dev/fd/" + std::to_string(Write); }
};
SlowPipe* SlowPipe::Current = nullptr;

// Five buffers of lines, more than a pipe holds.
std::string WriteLines(TextFile& f) {
  std::string expected;
  for (size_t i = 0; expected.size() < 5 * TextBufferSize; ++i) {
    const std::string line = Pattern(i % 300, i);
    PutText(f, line);
    EndLine(f);
    expected += line + "\r\n";
  }
  return expected;
}

TEST_F(TextFileTest, AFullPipeIsLeftToTheWaiterAndGetsEveryByteOnce) {
  for (bool stop : {false, true}) {
    SCOPED_TRACE(stop ? "the waiter writes out what is held" : "the waiter only waits");
    SlowPipe pipe;
    pipe.StopOnFirstCall = stop;
    ASSERT_GE(pipe.Write, 0);
    TextFile f;
    BindFile(io, f, pipe.Name());
    OpenCreate(f);
    const int fd = f.Fd;
    const std::string expected = WriteLines(f);
    CloseFile(f);
    pipe.Drain();
    EXPECT_GT(pipe.Calls, 0);
    EXPECT_EQ(pipe.WaitedFds, std::vector<int>(pipe.WaitedFds.size(), fd));
    EXPECT_EQ(pipe.Got.size(), expected.size());
    EXPECT_TRUE(pipe.Got == expected) << "not the text written, in order, once";
  }
}

bool StandardOutputBlocks() { return (::fcntl(STDOUT_FILENO, F_GETFL) & O_NONBLOCK) == 0; }

// Standard output is the shell's too: it is non-blocking only while the file
// is open, and blocking again once closed or written out by a stop.
TEST_F(TextFileTest, StandardOutputGetsItsFlagsBackAfterTheWaiter) {
  const ChildResult closed = RunInChild([&] {
    SetOutputWaiter([](int) {});
    IoState childIo;
    TextFile f;
    BindFile(childIo, f, "");
    OpenCreate(f);
    PutText(f, "pages");
    EndLine(f);
    SyncFile(f);
    const bool whileOpen = StandardOutputBlocks();
    CloseFile(f);
    Report(std::string(whileOpen ? "blocking" : "non-blocking") + " while open, " +
           (StandardOutputBlocks() ? "blocking" : "non-blocking") + " after\n");
  });
  EXPECT_EQ(closed.Out, "pages\r\nnon-blocking while open, blocking after\n");

  const ChildResult stopped = RunInChild([&] {
    SetOutputWaiter([](int) {});
    SetTerminalRestore([] { Report(StandardOutputBlocks() ? "blocking at the stop\n" : "non-blocking\n"); });
    static IoState childIo;
    static TextFile f;
    BindFile(childIo, f, "");
    OpenCreate(f);
    PutText(f, "pages");
    EndLine(f);
    SyncFile(f);
    PutText(f, "held");
    StopProgram(0);
  });
  EXPECT_EQ(stopped.Out, "pages\r\nheldblocking at the stop\n");
}

TEST_F(TextFileTest, OpenCreateEmptiesAnExistingFile) {
  Make("out.txt", "old contents\r\n");
  EXPECT_EQ(Written([](TextFile& f) { PutText(f, "new"); }), "new");
}

struct AppendCase {
  const char* Name;
  std::string Old;
  std::string Expected;  // after appending "NEW"
};

TEST_F(TextFileTest, OpenAppendCutsAtTheFirst26OfTheLast128Bytes) {
  const std::string lead(72, '-');  // with 128 more bytes, 200 in all
  const std::vector<AppendCase> cases = {
      {"no 26", "old\r\n", "old\r\nNEW"},
      {"26 at the end", "old\x1a", "oldNEW"},
      {"the first of two", "ab\x1a" "cd\x1a" "ef", "abNEW"},
      {"empty file", "", "NEW"},
      {"26 at the first of the last 128", lead + "\x1a" + std::string(127, '.'), lead + "NEW"},
      {"26 just before the last 128", std::string(71, '-') + "\x1a" + std::string(128, '.'),
       std::string(71, '-') + "\x1a" + std::string(128, '.') + "NEW"},
      {"short file with 26 at its start", "\x1a" "abc", "NEW"},
  };
  for (const AppendCase& c : cases) {
    Make("out.txt", c.Old);
    TextFile f;
    BindFile(io, f, Path("out.txt"));
    OpenAppend(f);
    PutText(f, "NEW");
    CloseFile(f);
    EXPECT_EQ(Contents("out.txt"), c.Expected) << c.Name;
  }
}

// Opening again, or binding another name, must not lose what was written.
TEST_F(TextFileTest, ReopeningWritesOutWhatWasHeld) {
  TextFile f;
  BindFile(io, f, Path("a.txt"));
  OpenCreate(f);
  PutText(f, "first");
  EndLine(f);
  OpenRead(f);  // without CloseFile
  EXPECT_EQ(ReadText(f, 255), "first");
  CloseFile(f);

  OpenCreate(f);
  PutText(f, "second");
  BindFile(io, f, Path("b.txt"));
  EXPECT_EQ(Contents("a.txt"), "second");
  EXPECT_EQ(f.Mode, FileMode::Closed);
}

TEST_F(TextFileTest, NameIsCutTo79Characters) {
  const std::string dirPart = Dir + "/";
  ASSERT_LT(dirPart.size(), 60u);
  const std::string name79 = dirPart + std::string(79 - dirPart.size(), 'n');
  Make(name79.substr(dirPart.size()), "found\n");
  TextFile f;
  BindFile(io, f, name79 + "-these-characters-are-past-79");
  EXPECT_EQ(f.Name, name79);
  OpenRead(f);
  EXPECT_EQ(ReadText(f, 255), "found");
  CloseFile(f);
  EXPECT_EQ(TryOpen(name79 + "-past-79"), 0);
}

// --- Errors --------------------------------------------------------------------

TEST_F(TextFileTest, ModeErrors) {
  IoChecksOff guard(io);
  TextFile in, out, closed;
  BindFile(io, in, Make("in.txt", "line\n"));
  OpenRead(in);
  BindFile(io, out, Path("out.txt"));
  OpenCreate(out);
  BindFile(io, closed, Path("in.txt"));

  struct Case {
    const char* Name;
    std::function<void()> Op;
    uint16_t Error;
  };
  const std::vector<Case> cases = {
      {"close a closed file", [&] { CloseFile(closed); }, 103},
      {"read a closed file", [&] { ReadText(closed, 255); }, 103},
      {"end test of a closed file", [&] { AtEnd(closed); }, 103},
      {"write a closed file", [&] { PutText(closed, "x"); }, 103},
      {"read text from output", [&] { ReadText(out, 255); }, 104},
      {"read a number from output", [&] { ReadNumber(out); }, 104},
      {"read a character from output", [&] { ReadChar(out); }, 104},
      {"skip a line of output", [&] { SkipLine(out); }, 104},
      {"end test of output", [&] { AtEnd(out); }, 104},
      {"read a line of output", [&] { TextLine l; ReadLine(out, 255, l); }, 104},
      {"count the lines of output", [&] { SkipToEnd(out); }, 104},
      {"read a line of a closed file", [&] { TextLine l; ReadLine(closed, 255, l); }, 103},
      {"write a line to input", [&] { PutLine(in, "x"); }, 105},
      {"write text to input", [&] { PutText(in, "x"); }, 105},
      {"write a number to input", [&] { PutNumber(in, 1); }, 105},
      {"write a character to input", [&] { PutChar(in, 'x'); }, 105},
      {"end a line of input", [&] { EndLine(in); }, 105},
  };
  for (const Case& c : cases) {
    c.Op();
    EXPECT_EQ(LastIoError(io), c.Error) << c.Name;
  }
  CloseFile(in);
  CloseFile(out);
  EXPECT_EQ(LastIoError(io), 0);
  CloseFile(out);
  EXPECT_EQ(LastIoError(io), 103);
}

struct OpenCase {
  const char* Name;
  std::string Path;
  uint16_t Read, Create, Append, Try;
};

TEST_F(TextFileTest, OpenErrorsFromTheSystem) {
  Make("plain.txt", "x");
  std::filesystem::create_directory(Path("sub"));
  const std::vector<OpenCase> cases = {
      {"missing file", Path("missing.txt"), 2, 0, 2, 2},
      {"missing folder", Path("nodir/file.txt"), 3, 3, 3, 3},
      {"missing folders", Path("no/such/dir/file.txt"), 3, 3, 3, 3},
      {"a file used as a folder", Path("plain.txt/file.txt"), 3, 3, 3, 3},
      {"a directory", Path("sub"), 5, 5, 5, 5},
      {"an existing file", Path("plain.txt"), 0, 0, 0, 0},
  };
  for (const OpenCase& c : cases) {
    IoChecksOff guard(io);
    TextFile f;
    BindFile(io, f, c.Path);
    OpenRead(f);
    EXPECT_EQ(LastIoError(io), c.Read) << c.Name;
    EXPECT_EQ(f.Mode, c.Read ? FileMode::Closed : FileMode::Reading) << c.Name;
    OpenAppend(f);
    EXPECT_EQ(LastIoError(io), c.Append) << c.Name;
    EXPECT_EQ(TryOpen(c.Path), c.Try) << c.Name;
    EXPECT_EQ(LastIoError(io), 0) << c.Name;  // TryOpen leaves nothing pending
    OpenCreate(f);
    EXPECT_EQ(LastIoError(io), c.Create) << c.Name;
    CloseFile(f);
    LastIoError(io);
  }
  // TryOpen opens for writing, but creates nothing.
  EXPECT_FALSE(std::filesystem::exists(Path("missing.txt.try")));
  EXPECT_EQ(TryOpen(Path("missing.txt.try")), 2);
  EXPECT_FALSE(std::filesystem::exists(Path("missing.txt.try")));
  EXPECT_EQ(TryOpen(""), 0);
}

// As root nothing below would be refused, so it runs as an unprivileged user.
TEST_F(TextFileTest, PermissionsGiveAccessDenied) {
  const std::string readOnly = Make("ro.txt", "kept\n", 0444);
  const std::string writeOnly = Make("wo.txt", "kept\n", 0200);
  std::filesystem::create_directory(Path("locked"));
  chmod(Path("locked").c_str(), 0555);
  const std::string inLocked = Path("locked/new.txt");
  const ChildResult r = RunUnprivileged([&] {
    IoState cio;
    IoChecksOff guard(cio);
    TextFile f;
    std::string got;
    auto note = [&](uint16_t e) { got += std::to_string(e) + " "; };
    note(TryOpen(readOnly));
    note(TryOpen(writeOnly));
    BindFile(cio, f, readOnly);
    OpenRead(f);
    note(LastIoError(cio));
    OpenCreate(f);
    note(LastIoError(cio));
    OpenAppend(f);
    note(LastIoError(cio));
    BindFile(cio, f, writeOnly);
    OpenRead(f);
    note(LastIoError(cio));
    BindFile(cio, f, inLocked);
    OpenCreate(f);
    note(LastIoError(cio));
    Report(got);
  });
  if (r.Exited && r.Code == ChildCannotSetUp) GTEST_SKIP() << "cannot run as user 65534 here";
  ASSERT_TRUE(r.Exited);
  EXPECT_EQ(r.Out, "5 5 0 5 5 5 5 ");
  EXPECT_EQ(Contents("ro.txt"), "kept\n");
}

TEST_F(TextFileTest, TooManyOpenFilesGives4) {
  const std::string p = Make("in.txt", "x");
  const ChildResult r = RunInChild([&] {
    // Allow no descriptor beyond those already open.
    const int next = dup(0);
    close(next);
    const rlimit lim{static_cast<rlim_t>(next), static_cast<rlim_t>(next)};
    if (setrlimit(RLIMIT_NOFILE, &lim) != 0) _exit(ChildCannotSetUp);
    IoState cio;
    IoChecksOff guard(cio);
    TextFile f;
    BindFile(cio, f, p);
    OpenRead(f);
    Report(std::to_string(LastIoError(cio)) + " " + std::to_string(TryOpen(p)));
  });
  if (r.Exited && r.Code == ChildCannotSetUp) GTEST_SKIP() << "cannot lower the descriptor limit";
  EXPECT_EQ(r.Out, "4 4");
}

// One error is pending for all files; until it is taken, reads give their
// empty results, writes and opens do nothing, and later errors are not kept.
TEST_F(TextFileTest, APendingErrorStopsAllFiles) {
  IoChecksOff guard(io);
  TextFile bad, in, out, other;
  BindFile(io, bad, Make("bad.txt", "x1\n"));
  BindFile(io, in, Make("in.txt", "first\r\n7\r\n"));
  BindFile(io, out, Path("out.txt"));
  BindFile(io, other, Path("other.txt"));
  OpenRead(bad);
  OpenRead(in);
  OpenCreate(out);
  PutText(out, "before");
  ASSERT_EQ(LastIoError(io), 0);

  ReadNumber(bad);  // 106
  EXPECT_EQ(ReadText(in, 255), "");
  SkipLine(in);
  EXPECT_EQ(ReadChar(in), 26);
  EXPECT_EQ(ReadNumber(in), 0);
  EXPECT_FALSE(AtEnd(in));
  TextLine line;
  EXPECT_FALSE(ReadLine(in, 255, line));
  EXPECT_EQ(SkipToEnd(in), 0u);
  PutLine(out, "while");
  PutText(out, "while");
  PutNumber(out, 5);
  PutChar(out, 'c');
  EndLine(out);
  OpenCreate(other);
  CloseFile(bad);
  CloseFile(bad);  // would be 103
  EXPECT_EQ(LastIoError(io), 106);
  EXPECT_EQ(LastIoError(io), 0);

  // Nothing moved or was written meanwhile.
  EXPECT_FALSE(std::filesystem::exists(Path("other.txt")));
  EXPECT_EQ(ReadText(in, 255), "first");
  SkipLine(in);
  EXPECT_EQ(ReadNumber(in), 7);
  PutText(out, "after");
  CloseFile(out);
  CloseFile(in);
  EXPECT_EQ(LastIoError(io), 0);
  EXPECT_EQ(Contents("out.txt"), "beforeafter");
}

// Closing while an error is pending still writes out what came before it.
TEST_F(TextFileTest, CloseWhilePendingKeepsEarlierText) {
  IoChecksOff guard(io);
  TextFile out, closed;
  BindFile(io, out, Path("out.txt"));
  BindFile(io, closed, Path("none.txt"));
  OpenCreate(out);
  PutText(out, "kept");
  CloseFile(closed);  // 103
  CloseFile(out);
  EXPECT_EQ(LastIoError(io), 103);
  EXPECT_EQ(out.Mode, FileMode::Closed);
  EXPECT_EQ(Contents("out.txt"), "kept");
}

TEST_F(TextFileTest, DiskFullGives101) {
  IoChecksOff guard(io);
  TextFile f;
  BindFile(io, f, "/dev/full");
  OpenCreate(f);
  ASSERT_EQ(LastIoError(io), 0);
  PutText(f, "no room");
  CloseFile(f);
  EXPECT_EQ(LastIoError(io), 101);
  EXPECT_EQ(f.Mode, FileMode::Closed);
}

// A small file system of its own, in a private mount namespace of a child:
// full after 64 KB, or read-only.
ChildResult RunOnSmallFileSystem(const std::string& dir, const char* options,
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

// The small file system goes away with the child, so what the output kept is
// copied out by the terminal clean-up, which the stop runs after writing out
// the open files.
std::string SmallOut, SmallCopy;
void CopySmallOut() {
  std::error_code e;
  std::filesystem::copy_file(SmallOut, SmallCopy, e);
}

TEST_F(TextFileTest, FullFileSystemKeepsWhatFitAndStopsWith101) {
  std::filesystem::create_directory(Path("small"));
  SmallOut = Path("small/out.txt");
  SmallCopy = Path("copy.txt");
  std::string text;
  for (size_t i = 0; text.size() < 200 * 1024; ++i) text += Pattern(i % 90, i) + "\r\n";
  const ChildResult r = RunOnSmallFileSystem(Path("small"), "size=64k", [&] {
    IoState cio;
    TextFile f;
    BindFile(cio, f, SmallOut);
    OpenCreate(f);
    SetTerminalRestore(CopySmallOut);
    for (size_t at = 0; at < text.size(); at += 100) PutText(f, text.substr(at, 100));
    CloseFile(f);
  });
  if (r.Exited && r.Code == ChildCannotSetUp) GTEST_SKIP() << "cannot mount a small file system here";
  ASSERT_TRUE(r.Exited);
  EXPECT_EQ(r.Code, 101);
  EXPECT_EQ(r.Out.rfind("Runtime error 101 at ", 0), 0u) << r.Out;
  const std::string kept = Contents("copy.txt");
  EXPECT_GT(kept.size(), 32u * 1024);
  EXPECT_EQ(kept, text.substr(0, kept.size()));
}

TEST_F(TextFileTest, ReadOnlyFileSystemGives5) {
  std::filesystem::create_directory(Path("ro"));
  const std::string name = Path("ro/new.txt");
  const ChildResult r = RunOnSmallFileSystem(Path("ro"), "ro,size=64k", [&] {
    IoState cio;
    IoChecksOff guard(cio);
    TextFile f;
    BindFile(cio, f, name);
    OpenCreate(f);
    Report(std::to_string(LastIoError(cio)));
  });
  if (r.Exited && r.Code == ChildCannotSetUp) GTEST_SKIP() << "cannot mount a file system here";
  EXPECT_EQ(r.Out, "5");
}

// --- Syncing and telling files apart --------------------------------------------

TEST_F(TextFileTest, SyncFileWritesOutWhatIsHeldAndKeepsTheFileOpen) {
  TextFile f;
  BindFile(io, f, Path("out.txt"));
  OpenCreate(f);
  PutText(f, "held");
  EndLine(f);
  ASSERT_EQ(Contents("out.txt"), "");  // still in the buffer
  SyncFile(f);
  EXPECT_EQ(Contents("out.txt"), "held\r\n");
  PutText(f, "more");
  CloseFile(f);
  EXPECT_EQ(Contents("out.txt"), "held\r\nmore");
  EXPECT_EQ(io.Pending, 0);
}

TEST_F(TextFileTest, SyncFileErrors) {
  IoChecksOff guard(io);
  TextFile f;
  BindFile(io, f, Path("out.txt"));
  SyncFile(f);
  EXPECT_EQ(LastIoError(io), IoNotOpen);
  Make("in.txt", "x\r\n");
  BindFile(io, f, Path("in.txt"));
  OpenRead(f);
  SyncFile(f);
  EXPECT_EQ(LastIoError(io), IoNotOpenForOutput);
  BindFile(io, f, "/dev/full");
  OpenCreate(f);
  PutText(f, "no room");
  SyncFile(f);
  EXPECT_EQ(LastIoError(io), IoDiskFull);
  CloseFile(f);
  EXPECT_EQ(LastIoError(io), 0);
}

// --- Replacing a file whole ------------------------------------------------------

TEST_F(TextFileTest, AReplacementTakesTheOldNameOnlyAtTheCommit) {
  std::filesystem::create_directory(Path("sub"));
  for (const char* name : {"sub/old.txt", "sub/new.txt"}) {
    SCOPED_TRACE(name);
    const bool old = std::string(name) == "sub/old.txt";
    if (old) Make(name, "old text\r\n", 0640);
    TextFile f;
    OpenReplacement(io, f, Path(name));
    PutText(f, std::string(TextBufferSize + 10, 'x'));  // past the buffer: some of it is written already
    EndLine(f);
    // Meanwhile the text goes to a file of its own beside the old one.
    const std::string base = std::string(name).substr(4);
    const std::set<std::string> during = FolderNames(Path("sub"));
    ASSERT_EQ(during.size(), old ? 2u : 1u);
    EXPECT_EQ(during.rbegin()->rfind(base + ".", 0), 0u) << *during.rbegin();
    if (old) {
      EXPECT_EQ(Contents(name), "old text\r\n");
    }
    CommitReplacement(f);
    EXPECT_EQ(f.Mode, FileMode::Closed);
    EXPECT_EQ(Contents(name), std::string(TextBufferSize + 10, 'x') + "\r\n");
    EXPECT_EQ(FolderNames(Path("sub")), std::set<std::string>{base});
    struct stat st;
    ASSERT_EQ(stat(Path(name).c_str(), &st), 0);
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(st.st_mode & 07777, old ? 0640u : 0666u & ~mask);
    std::filesystem::remove(Path("sub/old.txt"));
  }
  EXPECT_EQ(io.Pending, 0);
}

// Closed, bound anew or gone out of scope before its commit, a replacement
// is dropped: the old file keeps its text and nothing is left beside it.
TEST_F(TextFileTest, AReplacementNotCommittedIsDropped) {
  Make("old.txt", "old text\r\n");
  const std::vector<std::function<void(TextFile&)>> drops = {
      [](TextFile& f) { CloseFile(f); },
      [&](TextFile& f) { BindFile(io, f, Path("other.txt")); },
      [](TextFile&) {},  // the file's end
  };
  for (size_t i = 0; i < drops.size(); ++i) {
    {
      TextFile f;
      OpenReplacement(io, f, Path("old.txt"));
      PutText(f, "new text");
      drops[i](f);
    }
    EXPECT_EQ(FolderNames(Dir), std::set<std::string>{"old.txt"}) << "way " << i;
    EXPECT_EQ(Contents("old.txt"), "old text\r\n") << "way " << i;
  }
  EXPECT_EQ(io.Pending, 0);
}

TEST_F(TextFileTest, CommittingAFileThatReplacesNothingGives103) {
  IoChecksOff guard(io);
  TextFile f;
  BindFile(io, f, Path("out.txt"));
  CommitReplacement(f);
  EXPECT_EQ(LastIoError(io), IoNotOpen);
  OpenCreate(f);
  CommitReplacement(f);
  EXPECT_EQ(LastIoError(io), IoNotOpen);
  EXPECT_EQ(f.Mode, FileMode::Writing);
}

// A write that fails stops nothing yet: the commit stops the program with
// its error, after it removed the temporary. The child may make files of
// 1000 bytes at most.
TEST_F(TextFileTest, AReplacementsWriteErrorStopsAtTheCommitAndKeepsTheOldFile) {
  Make("old.txt", "old text\r\n");
  const ChildResult r = RunInChild([&] {
    signal(SIGXFSZ, SIG_IGN);  // the write fails instead of killing the process
    const rlimit limit{1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
    TextFile f;
    OpenReplacement(io, f, Path("old.txt"));
    PutText(f, std::string(TextBufferSize + 10, 'x'));
    Report(io.Pending == IoDiskFull ? "pending 101; " : "nothing pending; ");
    CommitReplacement(f);
  });
  EXPECT_TRUE(r.Exited);
  EXPECT_EQ(r.Code, IoDiskFull);
  EXPECT_EQ(r.Out.rfind("pending 101; Runtime error 101 at ", 0), 0u) << r.Out;
  EXPECT_EQ(FolderNames(Dir), std::set<std::string>{"old.txt"});
  EXPECT_EQ(Contents("old.txt"), "old text\r\n");
}

// What a replacement must not change: a symbolic link stays a link and its
// target gets the text; a file keeps its owner, group and permissions and,
// where a new file could not be the same file (other hard links, an owner a
// new file cannot be given, a folder the user may not write), its inode: it
// is written in place.

// The owner the cases give the old files, where the test may (as root).
constexpr uid_t OtherUser = 1234;
constexpr gid_t OtherGroup = 5678;
constexpr uid_t Nobody = 65534;

// What a case lays out in the test's folder, as root.
struct Layout {
  std::string Dir;
  std::string Path(const std::string& name) const { return Dir + "/" + name; }
  void Own(const std::string& name, uid_t uid, gid_t gid) const {
    if (geteuid() == 0) {
      EXPECT_EQ(lchown(Path(name).c_str(), uid, gid), 0) << name;
    }
  }
  void Folder(const std::string& name, mode_t mode, uid_t uid = 0, gid_t gid = 0) const {
    std::filesystem::create_directory(Path(name));
    chmod(Path(name).c_str(), mode);
    Own(name, uid, gid);
  }
  void File(const std::string& name, mode_t mode, uid_t uid = 0, gid_t gid = 0) const {
    WriteBytes(Path(name), "old\r\n");
    chmod(Path(name).c_str(), mode);
    Own(name, uid, gid);
  }
  void Link(const std::string& to, const std::string& name) const {
    std::filesystem::create_symlink(to, Path(name));
  }
};

// Every name in a folder and the folders below it, relative to it.
std::set<std::string> NamesBelow(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
    names.insert(e.path().lexically_relative(dir).string());
  return names;
}

struct KeepCase {
  const char* Name;
  bool Unprivileged;  // replaced by user 65534 (as root nothing is refused)
  std::function<void(const Layout&)> Setup;
  const char* Named;   // the name replaced
  const char* Target;  // the file that must get the text
  bool InPlace;        // the target keeps its inode
  const char* Also = nullptr;  // another name that must show the text
};

void PrintTo(const KeepCase& c, std::ostream* os) { *os << c.Name; }

const KeepCase KeepCases[] = {
    {"a plain file is replaced whole", false,
     [](const Layout& l) {
       l.Folder("s", 0755);
       l.File("s/leaftrim.dat", 0640, OtherUser, OtherGroup);
     },
     "s/leaftrim.dat", "s/leaftrim.dat", false},
    {"a file of the user is replaced whole", true,
     [](const Layout& l) {
       l.Folder("s", 0700, Nobody, Nobody);
       l.File("s/leaftrim.dat", 0604, Nobody, Nobody);
     },
     "s/leaftrim.dat", "s/leaftrim.dat", false},
    {"a folder the user may not write gets the file written in place", true,
     [](const Layout& l) {
       l.Folder("s", 0755);
       l.File("s/leaftrim.dat", 0666);
     },
     "s/leaftrim.dat", "s/leaftrim.dat", true},
    {"a file of another user that the user may write is written in place", true,
     [](const Layout& l) {
       l.Folder("s", 0777);
       l.File("s/leaftrim.dat", 0666, OtherUser, OtherGroup);
     },
     "s/leaftrim.dat", "s/leaftrim.dat", true},
    {"a symbolic link stays and its target is replaced in its own folder", false,
     [](const Layout& l) {
       l.Folder("s", 0755);
       l.Folder("t", 0755);
       l.File("t/real.dat", 0604, OtherUser, OtherGroup);
       l.Link("../t/real.dat", "s/leaftrim.dat");
     },
     "s/leaftrim.dat", "t/real.dat", false},
    {"a chain of links, relative and absolute, leads to the file replaced", false,
     [](const Layout& l) {
       l.Folder("s", 0755);
       l.Folder("t", 0755);
       l.File("t/real.dat", 0600);
       l.Link(l.Path("t/real.dat"), "s/next.dat");
       l.Link("next.dat", "s/leaftrim.dat");
     },
     "s/leaftrim.dat", "t/real.dat", false},
    {"a link that leads nowhere gets the file it names created", false,
     [](const Layout& l) {
       l.Folder("s", 0755);
       l.Folder("t", 0755);
       l.Link("../t/new.dat", "s/leaftrim.dat");
     },
     "s/leaftrim.dat", "t/new.dat", false},
    {"a file of two names is written in place and both show the text", false,
     [](const Layout& l) {
       l.Folder("s", 0755);
       l.File("s/leaftrim.dat", 0640, OtherUser, OtherGroup);
       std::filesystem::create_hard_link(l.Path("s/leaftrim.dat"), l.Path("s/other.dat"));
     },
     "s/leaftrim.dat", "s/leaftrim.dat", true, "s/other.dat"},
};

struct ReplacementKeeps : TextFileTest, testing::WithParamInterface<KeepCase> {};

TEST_P(ReplacementKeeps, WhatTheFileIs) {
  const KeepCase& c = GetParam();
  if (c.Unprivileged && geteuid() != 0) GTEST_SKIP() << "needs root to set up files of other users";
  c.Setup(Layout{Dir});
  const std::string named = Path(c.Named), target = Path(c.Target);
  struct stat link, before;
  ASSERT_EQ(lstat(named.c_str(), &link), 0);
  const bool existed = stat(target.c_str(), &before) == 0;
  std::set<std::string> names = NamesBelow(Dir);
  names.insert(c.Target);
  const std::string text = "new settings\r\n" + std::string(100, 'n');

  const auto body = [&] {
    IoState cio;
    TextFile f;
    OpenReplacement(cio, f, named);
    PutText(f, text);
    CommitReplacement(f);
    Report("saved");
  };
  const ChildResult r = c.Unprivileged ? RunUnprivileged(body) : RunInChild(body);
  if (r.Exited && r.Code == ChildCannotSetUp) GTEST_SKIP() << "cannot run as user 65534 here";
  ASSERT_EQ(r.Code, ChildReturned) << r.Out;
  EXPECT_EQ(r.Out, "saved");

  EXPECT_EQ(Contents(c.Target), text);
  if (c.Also) {
    EXPECT_EQ(Contents(c.Also), text);
  }
  struct stat linkAfter, after;
  ASSERT_EQ(lstat(named.c_str(), &linkAfter), 0);
  EXPECT_EQ(linkAfter.st_mode & S_IFMT, link.st_mode & S_IFMT) << "the name changed its kind";
  ASSERT_EQ(stat(target.c_str(), &after), 0);
  if (existed) {
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_nlink, before.st_nlink);
    EXPECT_EQ(after.st_ino == before.st_ino, c.InPlace) << (c.InPlace ? "replaced" : "written in place");
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(after.st_mode & 07777, 0666u & ~mask);
  }
  EXPECT_EQ(NamesBelow(Dir), names) << "something was left beside the files";
}

INSTANTIATE_TEST_SUITE_P(Table, ReplacementKeeps, testing::ValuesIn(KeepCases), ByName());

// A replacement that cannot be written whole stops the program with 101.
// Replaced whole, the old text stays and nothing is left beside it; written
// in place, the file keeps what was written before the failure. The child
// may make files of 1000 bytes at most.
struct FailCase {
  const char* Name;
  std::function<void(const Layout&)> Setup;
  const char* Named;
  const char* Target;
  bool InPlace;
};

void PrintTo(const FailCase& c, std::ostream* os) { *os << c.Name; }

const FailCase FailCases[] = {
    {"a symbolic link's target keeps its old text",
     [](const Layout& l) {
       l.Folder("t", 0755);
       l.File("t/real.dat", 0644);
       l.Link("t/real.dat", "leaftrim.dat");
     },
     "leaftrim.dat", "t/real.dat", false},
    {"a file of two names is left cut", [](const Layout& l) {
       l.File("leaftrim.dat", 0644);
       std::filesystem::create_hard_link(l.Path("leaftrim.dat"), l.Path("other.dat"));
     },
     "leaftrim.dat", "leaftrim.dat", true},
};

struct FailedReplacement : TextFileTest, testing::WithParamInterface<FailCase> {};

TEST_P(FailedReplacement, StopsWith101) {
  const FailCase& c = GetParam();
  c.Setup(Layout{Dir});
  struct stat before;
  ASSERT_EQ(lstat(Path(c.Named).c_str(), &before), 0);
  const std::set<std::string> names = NamesBelow(Dir);
  const std::string text(TextBufferSize + 10, 'x');
  const ChildResult r = RunInChild([&] {
    signal(SIGXFSZ, SIG_IGN);  // the write fails instead of killing the process
    const rlimit limit{1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
    IoState cio;
    TextFile f;
    OpenReplacement(cio, f, Path(c.Named));
    PutText(f, text);
    CommitReplacement(f);
  });
  EXPECT_TRUE(r.Exited);
  EXPECT_EQ(r.Code, IoDiskFull);
  EXPECT_EQ(r.Out.rfind("Runtime error 101 at ", 0), 0u) << r.Out;
  EXPECT_EQ(Contents(c.Target), c.InPlace ? text.substr(0, 1000) : "old\r\n");
  EXPECT_EQ(NamesBelow(Dir), names);
  struct stat after;
  ASSERT_EQ(lstat(Path(c.Named).c_str(), &after), 0);
  EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
}

INSTANTIATE_TEST_SUITE_P(Table, FailedReplacement, testing::ValuesIn(FailCases), ByName());

// What the full file system holds when the stop comes, reported by the
// terminal clean-up, which the stop runs before its message: the small file
// system goes away with the child.
std::string SmallFolder;
void ReportSmallFolder() {
  for (const std::string& name : FolderNames(SmallFolder)) Report(name + " ");
  Report("[" + ReadBytes(SmallFolder + "/leaftrim.dat") + "] ");
}

TEST_F(TextFileTest, AReplacementOnAFullFileSystemKeepsTheOldFile) {
  std::filesystem::create_directory(Path("small"));
  SmallFolder = Path("small");
  const ChildResult r = RunOnSmallFileSystem(SmallFolder, "size=64k", [&] {
    WriteBytes(SmallFolder + "/leaftrim.dat", "old\r\n");
    const int fill = open((SmallFolder + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    const std::string block(4096, 'f');
    while (write(fill, block.data(), block.size()) > 0) {
    }
    close(fill);
    SetTerminalRestore(ReportSmallFolder);
    IoState cio;
    TextFile f;
    OpenReplacement(cio, f, SmallFolder + "/leaftrim.dat");
    PutText(f, "new settings");
    CommitReplacement(f);
  });
  if (r.Exited && r.Code == ChildCannotSetUp) GTEST_SKIP() << "cannot mount a small file system here";
  EXPECT_TRUE(r.Exited);
  EXPECT_EQ(r.Code, IoDiskFull);
  EXPECT_EQ(r.Out.rfind("filler leaftrim.dat [old\r\n] Runtime error 101 at ", 0), 0u) << r.Out;
}

TEST_F(TextFileTest, SameFileGoesByTheFileNotTheName) {
  Make("in.txt", "x\r\n");
  Make("other.txt", "x\r\n");
  std::filesystem::create_hard_link(Path("in.txt"), Path("hard.txt"));
  std::filesystem::create_symlink(Path("in.txt"), Path("soft.txt"));
  TextFile f;
  BindFile(io, f, Path("in.txt"));
  EXPECT_FALSE(SameFile(f, Path("in.txt")));  // not open
  OpenRead(f);
  EXPECT_TRUE(SameFile(f, Path("in.txt")));
  EXPECT_TRUE(SameFile(f, Dir + "/./in.txt"));
  EXPECT_TRUE(SameFile(f, Path("hard.txt")));
  EXPECT_TRUE(SameFile(f, Path("soft.txt")));
  EXPECT_FALSE(SameFile(f, Path("other.txt")));
  EXPECT_FALSE(SameFile(f, Path("missing.txt")));
  EXPECT_FALSE(SameFile(f, ""));
  CloseFile(f);

  // Devices are no files to lose.
  BindFile(io, f, "/dev/null");
  OpenRead(f);
  EXPECT_FALSE(SameFile(f, "/dev/null"));
  CloseFile(f);
}

TEST_F(TextFileTest, TheEmptyNameIsTheStandardOutputForSameFile) {
  const std::string in = Make("in.txt", "x\r\n");
  const ChildResult r = RunInChild([&] {
    const int fd = open(in.c_str(), O_WRONLY | O_APPEND);
    IoState cio;
    TextFile f;
    BindFile(cio, f, in);
    OpenRead(f);
    const bool before = SameFile(f, "");
    dup2(fd, STDOUT_FILENO);
    const bool after = SameFile(f, "");
    _exit(before ? 1 : after ? 0 : 2);
  });
  EXPECT_TRUE(r.Exited);
  EXPECT_EQ(r.Code, 0) << "1: the pipe counted as the file, 2: the file was not recognised";
}

// --- Looking at a line before reading it ------------------------------------------

// What PeekText gives at the start of a file, and that reading it afterwards
// still gives every line from the first.
TEST_F(TextFileTest, PeekTextGivesTheFirstLineAndLeavesItUnread) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"one\r\ntwo\r\n", "one"},
      {"only line", "only line"},
      {"\r\nsecond\r\n", ""},
      {"cr\rlf\n", "cr"},
      {"lf\nnext\n", "lf"},
      {"before\x1A" "after\r\n", "before"},
      {"\x1A", ""},
      {Pattern(300) + "\r\nx\r\n", Pattern(255)},
      {Pattern(255) + "\r\n", Pattern(255)},
  };
  for (const auto& [bytes, first] : cases) {
    const std::string p = Make("in.txt", bytes);
    TextFile f;
    BindFile(io, f, p);
    OpenRead(f);
    std::string peeked, again;
    PeekText(f, 255, peeked);
    PeekText(f, 255, again);
    EXPECT_EQ(peeked, first) << bytes.substr(0, 20);
    EXPECT_EQ(again, first) << bytes.substr(0, 20);
    Lines lines;
    while (!AtEnd(f)) {
      lines.push_back(ReadText(f, 255));
      SkipLine(f);
    }
    CloseFile(f);
    EXPECT_EQ(lines, ReadLines(bytes)) << bytes.substr(0, 20);
  }
}

// A line that runs past the end of what the buffer holds: the look reads on,
// and the lines before and after it stay as they were.
TEST_F(TextFileTest, PeekTextReadsOnPastTheBuffersEnd) {
  std::string bytes;
  Lines expected;
  while (bytes.size() < TextBufferSize - 10) {
    expected.push_back(Pattern(40, bytes.size()));
    bytes += expected.back() + "\r\n";
  }
  const std::string across = Pattern(200, 7);
  bytes += across + "\r\nafter\r\n";
  const std::string p = Make("in.txt", bytes);
  TextFile f;
  BindFile(io, f, p);
  OpenRead(f);
  for (const std::string& line : expected) {
    ASSERT_EQ(ReadText(f, 255), line);
    SkipLine(f);
  }
  std::string peeked;
  PeekText(f, 255, peeked);
  EXPECT_EQ(peeked, across);
  EXPECT_EQ(ReadText(f, 255), across);
  SkipLine(f);
  EXPECT_EQ(ReadText(f, 255), "after");
  CloseFile(f);
}

// From a pipe the first line may come in pieces: the look waits for its end.
TEST_F(TextFileTest, PeekTextWaitsForTheRestOfALineFromAPipe) {
  const std::string fifo = Path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  const int writer = open(fifo.c_str(), O_RDWR);  // does not wait for a reader
  ASSERT_GE(writer, 0);
  ASSERT_EQ(write(writer, "first ha", 8), 8);
  std::string peeked;
  std::thread reader([&] {
    TextFile f;
    BindFile(io, f, fifo);
    OpenRead(f);
    PeekText(f, 255, peeked);
    std::string line = ReadText(f, 255);
    peeked += "|" + line;
    CloseFile(f);
  });
  // Once the reader has taken the first piece, the rest follows.
  int held = -1;
  for (int i = 0; i < 500 && !(ioctl(writer, FIONREAD, &held) == 0 && held == 0); ++i) usleep(10000);
  ASSERT_EQ(held, 0);
  ASSERT_EQ(write(writer, "lf\r\nsecond\r\n", 12), 12);
  reader.join();
  close(writer);
  EXPECT_EQ(peeked, "first half|first half");
}

// --- Coming back to a place ----------------------------------------------------------

// Lines of every length across several buffers, with CR LF, LF and CR line
// ends: the offset taken before a line's read brings the same line back,
// whether the place is still buffered, behind the buffer or ahead of it.
TEST_F(TextFileTest, ASeekToAnOffsetTakenEarlierReadsTheSameLineAgain) {
  std::string bytes;
  const char* const ends[] = {"\r\n", "\n", "\r"};
  for (size_t i = 0; bytes.size() < 3 * TextBufferSize + 100; ++i)
    bytes += Pattern(i * 7 % 300, i) + ends[i % 3];
  const std::string p = Make("in.txt", bytes);
  TextFile f;
  BindFile(io, f, p);
  OpenRead(f);
  std::vector<std::pair<uint64_t, std::string>> places;
  while (!AtEnd(f)) {
    const uint64_t at = ReadOffset(f);
    places.emplace_back(at, ReadText(f, 255));
    SkipLine(f);
  }
  EXPECT_EQ(ReadOffset(f), bytes.size());
  ASSERT_GT(places.size(), 100u);
  for (size_t i = 1; i < places.size(); ++i) ASSERT_LT(places[i - 1].first, places[i].first);
  EXPECT_EQ(places[0].first, 0u);

  // Backwards over the whole file, then forwards in long jumps, then the
  // line after the one just read (still in the buffer).
  std::vector<size_t> order;
  for (size_t i = places.size(); i-- > 0;) order.push_back(i);
  for (size_t i = 0; i < places.size(); i += 97) order.push_back(i);
  for (size_t i : order) {
    SeekRead(f, places[i].first);
    EXPECT_EQ(ReadOffset(f), places[i].first) << "line " << i;
    ASSERT_EQ(ReadText(f, 255), places[i].second) << "line " << i;
    SkipLine(f);
    if (i + 1 < places.size()) {
      EXPECT_EQ(ReadOffset(f), places[i + 1].first);
      SeekRead(f, places[i + 1].first);
      ASSERT_EQ(ReadText(f, 255), places[i + 1].second) << "line " << i + 1;
    }
  }
  SeekRead(f, bytes.size());
  EXPECT_TRUE(AtEnd(f));
  SeekRead(f, 0);
  EXPECT_FALSE(AtEnd(f));
  std::string peeked;
  PeekText(f, 255, peeked);  // a look moves the buffer, not the place
  EXPECT_EQ(ReadOffset(f), 0u);
  CloseFile(f);
  EXPECT_EQ(io.Pending, 0);
}

TEST_F(TextFileTest, WhatCannotSeekHasNoOffsets) {
  const ChildResult r = RunInChild([] {
    IoState cio;
    cio.Checks = false;
    TextFile in;
    BindFile(cio, in, "");
    OpenRead(in);  // standard input: the child's pipe
    ReadOffset(in);
    const uint16_t offset = LastIoError(cio);
    SeekRead(in, 0);
    const uint16_t seek = LastIoError(cio);
    TextFile closed;
    BindFile(cio, closed, "x");
    ReadOffset(closed);
    Report(std::to_string(offset) + " " + std::to_string(seek) + " " + std::to_string(LastIoError(cio)));
  });
  EXPECT_EQ(r.Out, "100 100 103");
}

// --- Writing into memory ---------------------------------------------------------------

TEST_F(TextFileTest, AFileInMemoryHoldsWhatIsWrittenAndTouchesNoFile) {
  const auto before = FolderNames(Dir);
  std::string text = "kept: ";
  TextFile f;
  OpenInMemory(io, f, &text);
  EXPECT_EQ(f.Mode, FileMode::Writing);
  std::string expected = "kept: ";
  // More than a buffer's worth, so it is written out on the way too.
  for (int i = 0; expected.size() < 3 * TextBufferSize; ++i) {
    const std::string line = Pattern(static_cast<size_t>(i % 200), static_cast<size_t>(i));
    PutText(f, line, 150);
    EndLine(f);
    expected += std::string(line.size() < 150 ? 150 - line.size() : 0, ' ') + line + "\r\n";
  }
  PutChar(f, 12);
  expected += '\f';
  EXPECT_LT(text.size(), expected.size()) << "the last part is held until the close";
  CloseFile(f);
  EXPECT_EQ(text, expected);
  EXPECT_EQ(f.Mode, FileMode::Closed);
  EXPECT_EQ(FolderNames(Dir), before);

  // Into nothing: written, then dropped.
  OpenInMemory(io, f, nullptr);
  for (int i = 0; i < 5000; ++i) PutText(f, Pattern(100));
  CloseFile(f);
  EXPECT_EQ(text, expected);

  // It is an output, like any other.
  {
    IoChecksOff quiet(io);
    OpenInMemory(io, f, &text);
    ReadText(f, 10);
    EXPECT_EQ(LastIoError(io), IoNotOpenForInput);
    CloseFile(f);
  }
  EXPECT_EQ(io.Pending, 0);
  EXPECT_EQ(FolderNames(Dir), before);
}

// --- Creating only where nothing is -------------------------------------------------

TEST_F(TextFileTest, OpenNewCreatesOnlyWhereNothingIs) {
  TextFile f;
  BindFile(io, f, Path("new.txt"));
  OpenNew(f);
  PutText(f, "made");
  CloseFile(f);
  EXPECT_EQ(Contents("new.txt"), "made");

  Make("old.txt", "old");
  std::filesystem::create_symlink(Path("nowhere.txt"), Path("dangling"));
  IoChecksOff guard(io);
  for (const char* name : {"old.txt", "dangling", "new.txt"}) {
    BindFile(io, f, Path(name));
    OpenNew(f);
    const IoFault fault = TakeIoFault(io);
    EXPECT_EQ(fault.Code, IoAccessDenied) << name;
    EXPECT_EQ(fault.SysError, EEXIST) << name;
    EXPECT_EQ(f.Mode, FileMode::Closed) << name;
  }
  EXPECT_EQ(Contents("old.txt"), "old");
  EXPECT_EQ(Contents("new.txt"), "made");
  EXPECT_FALSE(std::filesystem::exists(Path("nowhere.txt")));
}

TEST_F(TextFileTest, NameInUseSeesAnythingAtTheName) {
  Make("file.txt", "x");
  std::filesystem::create_directory(Path("folder"));
  std::filesystem::create_symlink(Path("nowhere.txt"), Path("dangling"));
  Make("readonly.txt", "x", 0444);
  for (const char* name : {"file.txt", "folder", "dangling", "readonly.txt"}) EXPECT_TRUE(NameInUse(Path(name))) << name;
  EXPECT_FALSE(NameInUse(Path("missing.txt")));
  EXPECT_FALSE(NameInUse(Path("missing/file.txt")));
  EXPECT_FALSE(NameInUse(""));
  EXPECT_TRUE(NameInUse("/dev/null"));
}

TEST_F(TextFileTest, OnRegularFileTellsFilesFromDevicesAndPipes) {
  Make("file.txt", "x\r\n");
  TextFile f;
  BindFile(io, f, Path("file.txt"));
  EXPECT_FALSE(OnRegularFile(f));  // not open
  OpenRead(f);
  EXPECT_TRUE(OnRegularFile(f));
  BindFile(io, f, "/dev/null");
  OpenRead(f);
  EXPECT_FALSE(OnRegularFile(f));
  CloseFile(f);
  const ChildResult r = RunInChild([] {
    IoState cio;
    TextFile in;
    BindFile(cio, in, "");
    OpenRead(in);  // standard input: the child's pipe
    Report(OnRegularFile(in) ? "regular" : "not regular");
  });
  EXPECT_EQ(r.Out, "not regular");
}

// --- What a plain message of the error names -----------------------------------------

struct FaultCase {
  const char* Name;
  std::function<void(IoState&, TextFile&, const std::string& dir)> Op;
  uint16_t Code;
  std::string File;  // "DIR" stands for the test's folder
  int SysError;
};

TEST_F(TextFileTest, APendingErrorKeepsItsFileAndTheSystemsReason) {
  Make("n", "abc\n");
  const FaultCase cases[] = {
      {"open a missing file", [](IoState& io, TextFile& f, const std::string& d) { BindFile(io, f, d + "/none"); OpenRead(f); },
       IoFileNotFound, "DIR/none", ENOENT},
      {"read a folder", [](IoState& io, TextFile& f, const std::string& d) { BindFile(io, f, d); OpenRead(f); },
       IoAccessDenied, "DIR", EISDIR},
      {"write a full disk",
       [](IoState& io, TextFile& f, const std::string&) {
         BindFile(io, f, "/dev/full");
         OpenCreate(f);
         PutText(f, "x");
         CloseFile(f);
       },
       IoDiskFull, "/dev/full", ENOSPC},
      {"bad number", [](IoState& io, TextFile& f, const std::string& d) { BindFile(io, f, d + "/n"); OpenRead(f); ReadNumber(f); },
       IoBadNumber, "DIR/n", 0},
      {"read standard output",
       [](IoState& io, TextFile& f, const std::string&) {
         BindFile(io, f, "");
         OpenCreate(f);
         ReadText(f, 9);
       },
       IoNotOpenForInput, "standard output", 0},
  };
  for (const FaultCase& c : cases) {
    IoState cio;
    IoChecksOff guard(cio);
    TextFile f;
    c.Op(cio, f, Dir);
    const std::string file = c.File.rfind("DIR", 0) == 0 ? Dir + c.File.substr(3) : c.File;
    const IoFault fault = TakeIoFault(cio);
    EXPECT_EQ(fault.Code, c.Code) << c.Name;
    EXPECT_EQ(fault.File, file) << c.Name;
    EXPECT_EQ(fault.SysError, c.SysError) << c.Name;
    EXPECT_EQ(cio.Pending, 0) << c.Name;
    EXPECT_EQ(cio.PendingFile, "") << c.Name;
    EXPECT_EQ(cio.PendingSysError, 0) << c.Name;
  }
}

// --- The I/O test ----------------------------------------------------------------

struct StopCase {
  const char* Name;
  uint16_t Code;
  int Line;  // of the failing call
  void (*Op)(TextFile& f, const std::string& dir);
};

// Each failing call stops the program at once, naming its own line.
// clang-format off
const StopCase StopCases[] = {
    {"open a missing file", 2, __LINE__, [](TextFile& f, const std::string& d) { BindFile(*f.Io, f, d + "/none"); OpenRead(f); }},
    {"create in a missing folder", 3, __LINE__, [](TextFile& f, const std::string& d) { BindFile(*f.Io, f, d + "/no/x"); OpenCreate(f); }},
    {"create a directory", 5, __LINE__, [](TextFile& f, const std::string& d) { BindFile(*f.Io, f, d); OpenCreate(f); }},
    {"close a closed file", 103, __LINE__, [](TextFile& f, const std::string&) { CloseFile(f); }},
    {"read output", 104, __LINE__, [](TextFile& f, const std::string& d) { BindFile(*f.Io, f, d + "/o"); OpenCreate(f); ReadText(f, 9); }},
    {"write input", 105, __LINE__, [](TextFile& f, const std::string& d) { BindFile(*f.Io, f, d + "/n"); OpenRead(f); PutText(f, "x"); }},
    {"read a line of output", 104, __LINE__, [](TextFile& f, const std::string& d) { BindFile(*f.Io, f, d + "/o"); OpenCreate(f); TextLine l; ReadLine(f, 9, l); }},
    {"count the lines of output", 104, __LINE__, [](TextFile& f, const std::string& d) { BindFile(*f.Io, f, d + "/o"); OpenCreate(f); SkipToEnd(f); }},
    {"write a line to input", 105, __LINE__, [](TextFile& f, const std::string& d) { BindFile(*f.Io, f, d + "/n"); OpenRead(f); PutLine(f, "x"); }},
    {"bad number", 106, __LINE__, [](TextFile& f, const std::string& d) { BindFile(*f.Io, f, d + "/n"); OpenRead(f); ReadNumber(f); }},
    {"full disk", 101, __LINE__, [](TextFile& f, const std::string&) { BindFile(*f.Io, f, "/dev/full"); OpenCreate(f); PutText(f, "x"); CloseFile(f); }},
};
// clang-format on

TEST_F(TextFileTest, EachOperationRunsTheIoTest) {
  Make("n", "abc\n");
  for (const StopCase& c : StopCases) {
    const ChildResult r = RunInChild([&] {
      IoState cio;
      TextFile f;
      f.Io = &cio;
      c.Op(f, Dir);
    });
    char expected[64];
    std::snprintf(expected, sizeof expected, "Runtime error %03u at %04X:%04X.\r\n", static_cast<unsigned>(c.Code),
                  static_cast<unsigned>(SourceFileCode(__FILE__)), static_cast<unsigned>(c.Line));
    ASSERT_TRUE(r.Exited) << c.Name;
    EXPECT_EQ(r.Code, c.Code) << c.Name;
    EXPECT_EQ(r.Out, expected) << c.Name;
  }
}

TEST_F(TextFileTest, ChecksOffLeaveTheErrorForTheNextTest) {
  const ChildResult r = RunInChild([&] {
    IoState cio;
    TextFile f;
    BindFile(cio, f, Dir + "/none");
    {
      IoChecksOff guard(cio);
      OpenRead(f);
    }
    Report(std::to_string(cio.Pending) + ";");
    OpenCreate(f);  // does nothing while 2 is pending, then stops with it
    Report("not stopped");
  });
  EXPECT_EQ(r.Code, 2);
  EXPECT_EQ(r.Out.substr(0, 2), "2;");
  EXPECT_EQ(r.Out.find("not stopped"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(Dir + "/none"));
}

}  // namespace
