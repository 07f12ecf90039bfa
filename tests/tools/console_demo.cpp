// A small program on the terminal backend for the real-terminal tests: draws
// a double box, shades, blocks and the glyphs of 1-31, then shows the code of
// each key read. Keys: q quits (keeping its last screen as text), r switches
// between ReadKeyCode and ReadRawKey, ! crashes with SIGSEGV. Each code
// comes with the time since the key before it was read.
//   console_demo [--write FILE] [--pages N]
// --write leaves FILE open with a line written but not flushed; --pages
// writes N lines to standard output through an unnamed text file.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/console.h"
#include "console/terminal.h"
#include "files/textfile_writer.h"
#include "process/program_stop.h"

namespace {

void DrawDemo(Console& con) {
  SetBackground(con, 1);
  SetForeground(con, 15);
  ClearWindow(con);
  PutStringAt(con, 1, 1, 14, 1, "Console demo: q quits, r switches raw keys");
  const std::string top = "\xC9" + std::string(28, '\xCD') + "\xBB";
  const std::string side = "\xBA" + std::string(28, ' ') + "\xBA";
  const std::string bottom = "\xC8" + std::string(28, '\xCD') + "\xBC";
  PutStringAt(con, 3, 3, 15, 1, top);
  for (int r = 4; r <= 6; ++r) PutStringAt(con, 3, r, 15, 1, side);
  PutStringAt(con, 3, 7, 15, 1, bottom);
  PutStringAt(con, 5, 5, 11, 1, "Double box");
  PutStringAt(con, 3, 9, 15, 1, "Shades: \xB0\xB1\xB2\xDB Blocks: \xDC\xDF\xDD\xDE");
  std::string low;
  for (int c = 1; c < 32; ++c) low += static_cast<char>(c);
  PutStringAt(con, 3, 10, 15, 1, "Glyphs: " + low + "\x7F");
  for (int fg = 0; fg < 16; ++fg) PutStringAt(con, 3 + 2 * fg, 11, static_cast<uint8_t>(fg), 0, "\xDB\xDB");
  SetWindow(con, 3, 13, 78, 23);
  SetBackground(con, 0);
  SetForeground(con, 7);
  ClearWindow(con);
}

}  // namespace

int main(int argc, char** argv) {
  IoState io;
  TextFile kept, pages;
  const char* writeName = nullptr;
  int pageLines = 0;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--write") == 0) writeName = argv[i + 1];
    if (std::strcmp(argv[i], "--pages") == 0) pageLines = std::atoi(argv[i + 1]);
  }

  Console con;
  std::string error;
  if (!StartTerminal(con, error)) {
    std::fprintf(stderr, "console_demo: %s\n", error.c_str());
    return 1;
  }
  if (writeName) {
    BindFile(io, kept, writeName);
    OpenCreate(kept);
    PutText(kept, "written before the stop");
    EndLine(kept);
  }
  if (pageLines > 0) {
    BindFile(io, pages, "");
    OpenCreate(pages);
    for (int n = 1; n <= pageLines; ++n) {
      PutText(pages, "page line ");
      PutNumber(pages, n);
      EndLine(pages);
    }
    CloseFile(pages);
  }

  DrawDemo(con);
  bool raw = false;
  uint64_t lastRead = con.Backend->NowMs();
  for (int count = 1;; ++count) {
    PutStringAt(con, 60, 1, 14, 1, raw ? "raw keys " : "key codes");
    const int code = raw ? ReadRawKey(con) : ReadKeyCode(con);
    const uint64_t now = con.Backend->NowMs();
    if (code == 'q') break;
    if (code == '!') std::raise(SIGSEGV);
    if (code == 'r') raw = !raw;
    char line[64];
    std::snprintf(line, sizeof line, "Key %d: %d after %llu ms\r\n", count, code,
                  static_cast<unsigned long long>(now - lastRead));
    WriteText(con, line);
    lastRead = now;
  }
  SetWindow(con, 1, 1, 80, 25);
  ClearWindow(con);
  WriteText(con, "Console demo ended.\r\nThree lines stay: \xC9\xCD\xBB\r\nGoodbye.");
  KeepScreenText(con);
  StopProgram(0);
}
