// For now: the terminal with a small console demo, until the main loop lands.
#include <cstdio>
#include <string>

#include "console/console.h"
#include "console/runtime.h"
#include "console/terminal.h"

int main() {
  Console con;
  std::string error;
  if (!StartTerminal(con, error)) {
    std::fprintf(stderr, "leaftrim: %s\n", error.c_str());
    return 1;
  }
  SetBackground(con, 1);
  SetForeground(con, 15);
  ClearWindow(con);
  const std::string line(40, '\xCD');
  PutStringAt(con, 20, 10, 15, 1, "\xC9" + line + "\xBB");
  PutStringAt(con, 20, 11, 15, 1, "\xBA        LEAFTRIM console check          \xBA");
  PutStringAt(con, 20, 12, 15, 1, "\xBA  Press keys to see their codes, Esc   \xBA");
  PutStringAt(con, 20, 13, 15, 1, "\xBA  leaves.                              \xBA");
  PutStringAt(con, 20, 14, 15, 1, "\xC8" + line + "\xBC");
  for (;;) {
    const uint8_t code = ReadKeyCode(con);
    if (code == 27) break;
    char text[32];
    std::snprintf(text, sizeof text, "Key code %3u", code);
    PutStringAt(con, 34, 16, 14, 1, text);
  }
  SetBackground(con, 0);
  SetForeground(con, 7);
  ClearWindow(con);
  WriteText(con, "LEAFTRIM console check ended.");
  KeepScreenText(con);
  StopProgram(0);
}
