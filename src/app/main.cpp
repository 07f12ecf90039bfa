// LEAFTRIM: the settings screen, its questions and the page-formatting job,
// on the terminal. The program takes no arguments.
#include <cstdio>
#include <memory>
#include <string>

#include "app/program.h"
#include "files/program_stop.h"
#include "console/terminal.h"

int main() {
  auto program = std::make_unique<Program>();
  Program& p = *program;
  std::string error;
  if (!StartTerminal(p.Con, error)) {
    std::fprintf(stderr, "leaftrim: %s\n", error.c_str());
    return 1;
  }
  StartProgram(p);
  MainLoop(p);
  FinishProgram(p);
  // The credits stay in the terminal below the user's command.
  KeepScreenText(p.Con);
  StopProgram(0);
}
