// The program itself, src/app/main.cpp linked in unchanged, with the stop
// signals' alarm set to a fraction of a second before main runs: for the
// tests of a stop signal that finds the program stuck in a system call,
// which would otherwise wait out the program's own StopGraceMs. No main of
// its own (see CMakeLists.txt).
#include "process/stop_signals.h"

namespace {

constexpr unsigned QuickStopGraceMs = 100;

// Runs with the other initialisations of static objects, all before main.
struct QuickStop {
  QuickStop() { SetStopGrace(QuickStopGraceMs); }
} quickStop;

}  // namespace
