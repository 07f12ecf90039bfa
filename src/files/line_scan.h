// The scans of a text file's reads: where each line ends in a buffer, and
// how many lines a stretch of text holds. They use the widest vectors the
// processor has, chosen at the start; each width gives the same results.
#pragma once

#include <cstddef>
#include <cstdint>

// The bytes that shape a text: its line ends, a page's end and the end of
// the text.
constexpr uint8_t CR = 13, LF = 10, FormFeed = 12, EndOfText = 26;

// The vector instructions of the scans. UseScan takes a narrower one (at
// most WidestScan), for tests of each.
enum class ScanWidth : uint8_t { Bytes, Sse2, Sse2Popcnt, Avx2 };
ScanWidth WidestScan();
void UseScan(ScanWidth width);

// Sets bit j % 64 of words[j / 64] for each CR, LF and 26 among the n bytes
// at buf (the other bits of the words it touches are cleared); true when the
// bytes hold a form feed. Lines are short and of every length, so scanning
// each one for its end stalls on a mispredicted loop exit per line; the
// marks of a whole buffer turn that into a word test.
bool MarkBreaks(const unsigned char* buf, size_t n, uint64_t* words);

// What a count of lines has seen so far: the line ends (a CR LF is one), and
// what the last byte was, for a CR LF split between two fills and a last
// line without a line end.
struct LineTally {
  uint64_t Ends = 0;
  bool LastCr = false;  // the last byte was a CR: an LF after it ends no line
  bool Open = false;    // bytes came after the last line end
};

// Adds the line ends of the n bytes at p to t, up to the first 26; gives the
// bytes taken (n, or the place of the 26).
size_t Tally(const unsigned char* p, size_t n, LineTally& t);
