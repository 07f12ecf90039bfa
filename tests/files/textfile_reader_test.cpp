// The reads of a text file (files/textfile_reader.h): line ends and the end
// of the text, a line in one call and the count of what is left, characters
// and numbers, a look ahead, and places to come back to.
#include "files/textfile_reader.h"

#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "files/line_scan.h"
#include "files/textfile_fixture.h"
#include "support/child_run.h"
#include "support/pages.h"

namespace {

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
  const std::vector<size_t> lengths = {1,
                                       62,
                                       63,
                                       64,
                                       65,
                                       127,
                                       128,
                                       129,
                                       254,
                                       255,
                                       256,
                                       300,
                                       5000,
                                       TextBufferSize - 1,
                                       TextBufferSize,
                                       TextBufferSize + 1,
                                       3 * TextBufferSize + 7};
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
      {"CR LF", "\r\n"},   {"CR", "\r"},        {"LF", "\n"},           {"26", "\x1a"},
      {"CR 26", "\r\x1a"}, {"form feed", "\f"}, {"CR CR LF", "\r\r\n"}, {"LF CR", "\n\r"},
  };
  const size_t places[] = {0,
                           1,
                           62,
                           63,
                           64,
                           65,
                           127,
                           128,
                           TextBufferSize - 2,
                           TextBufferSize - 1,
                           TextBufferSize,
                           TextBufferSize + 1,
                           TextBufferSize + 2};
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
      {std::string(32, '0') + "7", 7, 0},  // the run is read whole
      {std::string(36, '0') + "65", 65, 0},
      {std::string(LineReadLimit, '0'), 0, 0},
      {std::string(LineReadLimit, '0') + "1", 0, 106},
      {std::string(100000, 'x'), 0, 106},
      {std::string(40, '1'), 0, 106},
      {std::string(LineReadLimit, ' ') + "\r\n" + std::string(LineReadLimit, ' ') + "9", 9, 0},
      {std::string(LineReadLimit + 1, '\0') + "9", 0, 100},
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

// A line that never ends is passed only so far: a settings file on a device
// or a hostile one ends in an error instead of a read for ever.
TEST_F(TextFileTest, SkipLineWithinPassesALineOfAtMostItsLimit) {
  const struct {
    size_t Length;
    uint16_t Error;
  } cases[] = {{LineReadLimit, 0}, {LineReadLimit + 1, IoDiskRead}, {10 * TextBufferSize, IoDiskRead}};
  for (const auto& c : cases) {
    IoChecksOff guard(io);
    TextFile f;
    BindFile(io, f, Make("long.txt", std::string(c.Length, 'a') + "\r\nnext\r\n"));
    OpenRead(f);
    SkipLineWithin(f, LineReadLimit);
    EXPECT_EQ(LastIoError(io), c.Error) << c.Length;
    if (c.Error == 0) {
      EXPECT_EQ(ReadText(f, 255), "next");
    }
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
      {"before\x1A"
       "after\r\n",
       "before"},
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
  for (size_t i = 0; bytes.size() < 3 * TextBufferSize + 100; ++i) bytes += Pattern(i * 7 % 300, i) + ends[i % 3];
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

// --- Standard input -----------------------------------------------------------

TEST_F(TextFileTest, EmptyNameReadsStandardInput) {
  const ChildResult r = RunInChild(
      [] {
        IoState cio;
        TextFile f;
        BindFile(cio, f, "");
        OpenRead(f);
        std::string got;
        while (!AtEnd(f)) {
          got += "[" + ReadText(f, 255) + "]";
          SkipLine(f);
        }
        CloseFile(f);
        Report(got);
      },
      "one\ntwo\r\nthree");
  EXPECT_EQ(r.Code, ChildReturned);
  EXPECT_EQ(r.Out, "[one][two][three]");
}

}  // namespace
