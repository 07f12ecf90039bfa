/*
 * Maps a printer state to its word, empty for a value outside the enum.
 */
#include "print/print_records.h"

std::string_view PrinterStateWords(PrinterState state) {
  switch (state) {
    case PrinterState::Idle: return "idle";
    case PrinterState::Printing: return "printing";
    case PrinterState::Stopped: return "stopped";
  }
  return "";
}
