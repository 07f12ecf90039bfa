// Feeds arbitrary bytes to the text-file reader: lines, characters and numbers
// read in an order the data chooses, and seeks back to a line's offset.
// Checks the reader's promises, and that a line read in one call and the
// count of what is left agree with the reads they stand for, whichever scan
// does the work.
#include <string>

#include "files/textfile_reader.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks the operations; the rest is the file.
  const uint8_t plan = data[0];
  const std::string path = ScratchFile(data + 1, size - 1);
  IoState io;
  IoChecksOff off(io);
  TextFile f;
  BindFile(io, f, path);
  OpenRead(f);
  for (int step = 0; step < 4096 && io.Pending == 0 && !AtEnd(f); ++step) {
    switch ((plan >> (2 * (step % 4))) & 3) {
      case 0: {
        const size_t max = 1 + step % 300;
        const uint64_t at = ReadOffset(f);
        std::string peeked;
        PeekText(f, max, peeked);
        const std::string line = ReadText(f, max);
        Require(peeked == line, "PeekText gives what ReadText reads next");
        if (step % 2 == 1) {
          SeekRead(f, at);
          Require(ReadText(f, max) == line, "a seek to the offset before a line reads the line again");
        }
        Require(line.size() <= max, "ReadText keeps to its maximum");
        Require(line.find_first_of(std::string("\r\n\x1a", 3)) == std::string::npos,
                "ReadText stops before a line end or 26");
        SkipLine(f);
        break;
      }
      case 1: SkipLine(f); break;
      case 2: Require(ReadChar(f) != 26 || AtEnd(f), "ReadChar gives 26 only at the end"); break;
      case 3:
        ReadNumber(f);
        LastIoError(io);  // a bad number is an answer, not the end
        break;
    }
  }
  CloseFile(f);
  LastIoError(io);

  // The same file three ways: ReadLine, ReadText and SkipLine, SkipToEnd.
  UseScan(static_cast<ScanWidth>(plan % 4));
  TextFile byLine, byText, counted;
  BindFile(io, byLine, path);
  BindFile(io, byText, path);
  BindFile(io, counted, path);
  OpenRead(byLine);
  OpenRead(byText);
  OpenRead(counted);
  const size_t max = 1 + plan % 255;
  uint64_t lines = 0;
  TextLine line;
  while (io.Pending == 0 && ReadLine(byLine, max, line)) {
    Require(!AtEnd(byText), "ReadLine gives a line where AtEnd is false");
    const std::string text = ReadText(byText, max);
    SkipLine(byText);
    Require(line.Text == text, "ReadLine gives what ReadText gives");
    Require(line.FormFeed == (text.find('\f') != std::string::npos), "ReadLine tells a form feed in its line");
    ++lines;
  }
  Require(AtEnd(byText), "ReadLine ends where AtEnd is true");
  Require(SkipToEnd(counted) == lines, "SkipToEnd counts the lines ReadLine gives");
  CloseFile(byLine);
  CloseFile(byText);
  CloseFile(counted);
  LastIoError(io);
  UseScan(WidestScan());
  return 0;
}
