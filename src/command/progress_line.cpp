/*
 * Shows how far a job has got by redrawing one line in place, or shows nothing. Begin sets the
 * total and the starting time, Tell draws when enough time has passed, and End wipes what was
 * drawn. Both sinks look for a stop signal at each Tell.
 */
#include "command/progress_line.h"

#include <chrono>

#include "process/program_stop.h"

std::string ProgressLineText(uint64_t done, uint32_t total) {
  if (total == 0) return "leaftrim: " + std::to_string(done) + " lines";
  // More lines than counted (the file grew) stay at 100%.
  const uint64_t percent = done >= total ? 100 : done * 100 / total;
  return "leaftrim: " + std::to_string(percent) + "% (" + std::to_string(done) + " of " + std::to_string(total) +
         " lines)";
}

uint64_t SteadyMs() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

uint64_t ProgressLine::Begin(uint32_t total) {
  Total = total;
  // The start counts as a drawing, so the first line waits ProgressLineMs.
  DrawnMs = NowMs();
  Shown = 0;
  return ProgressLookLines;
}

uint64_t ProgressLine::Tell(uint64_t done) {
  ServiceStopSignal();
  const uint64_t now = NowMs();
  if (now - DrawnMs >= ProgressLineMs) {
    const std::string text = ProgressLineText(done, Total);
    // Spaces over what a longer line before left.
    const size_t pad = Shown > text.size() ? Shown - text.size() : 0;
    Write("\r" + text + std::string(pad, ' '));
    // The padding counts too, so End blanks the full width: 28 characters over 30 leave 30.
    Shown = text.size() + pad;
    SetStandardErrorLine(Shown);
    DrawnMs = now;
  }
  return NextProgressLook(done);
}

void ProgressLine::End(uint64_t) {
  if (Shown > 0) Write("\r" + std::string(Shown, ' ') + "\r");
  Shown = 0;
  SetStandardErrorLine(0);
}

uint64_t QuietProgress::Tell(uint64_t done) {
  ServiceStopSignal();
  return NextProgressLook(done);
}
