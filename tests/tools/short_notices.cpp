// The settings screen's program as leaftrim runs it, with the one difference
// that a notice stays 10 ms a character instead of 150, for the terminal
// tests that wait for a notice to go.
//   short_notices
#include <memory>

#include "form/program.h"
#include "process/program_stop.h"
#include "process/standard_streams.h"

int main() {
  GuardStandardStreams();
  auto program = std::make_unique<Program>();
  program->Dlg.NoticeMsPerCharacter = 10;
  return RunOnTerminal(*program);
}
