// A small program for the real-terminal test of the choice box: a line of
// text behind it, one question, and the answer printed on standard output
// once the terminal has been put back.
#include <cstdio>
#include <string>

#include "console/console.h"
#include "console/terminal.h"
#include "dialogs/choice_box.h"
#include "dialogs/dialogs.h"

int main() {
  Console con;
  std::string error;
  if (!StartTerminal(con, error)) {
    std::fprintf(stderr, "choice_box_demo: %s\n", error.c_str());
    return 1;
  }
  Dialogs d;
  InitDialogs(d, con);
  PutStringAt(con, 1, 1, 7, 0, "Text behind the box");
  uint8_t choice = 0;
  ChoiceBox(d, "Your pick?", "ONE   TWO   THREE", 0, 0, 0, 0, false, choice);
  StopTerminal();
  std::printf("choice %d\n", choice);
  return 0;
}
