// leaftrim-preview [--terminal] SETTINGS_FILE [PAGE_KEYS]: times the preview.
//
// Loads the settings as the form does and opens the form's preview of the
// job (ShowPreview, as F2 does) on a console with no terminal behind it, or
// with --terminal on the program's real terminal backend (run it in an
// 80x25 pane). The keys come from a script as fast as the preview takes
// them, which is the worst case for it: nothing is indexed between keys.
// The script: End at once after the first page, then PAGE_KEYS times PgUp
// (default 200), as many PgDn, Home, End again, Home, /TEXT Enter (TEXT
// from FIND_TEXT, by default 1000000: the last line of bench/preview.sh's
// input) and Esc. The screens shown
// while End indexes the job show page 1 still; End counts until the last
// page is shown.
//
// Reports on standard output, in milliseconds from the key (or from the
// call, for the first page) to the screen that shows its page being handed
// to the backend: the first page, End, the median and the slowest PgUp and
// PgDn, the search from Enter to the screen that shows the match, and the
// process's peak memory.
//
// Exit codes: 0 timed; 1 no terminal, or the preview showed no page; 64
// wrong arguments.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/headless.h"
#include "console/keys.h"
#include "console/platform.h"
#include "console/terminal.h"
#include "dialogs/dialogs.h"
#include "files/textfile.h"
#include "form/preview.h"
#include "settings/job_settings.h"
#include "settings/settings_file.h"

namespace {

double ClockMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Shows through the real backend, takes keys from the script, and notes
// when each key was taken and each screen shown, with its status row.
struct TimingPlatform final : Platform {
  Platform& Shows;
  std::deque<KeyEvent> Keys;
  struct Shown {
    double AtMs;
    std::string Status;
  };
  std::vector<Shown> Screens;
  std::vector<double> KeyMs;  // when each key was taken

  explicit TimingPlatform(Platform& shows) : Shows(shows) {}
  void Present(const Console& con) override {
    Shows.Present(con);
    std::string status(ScreenCols, ' ');
    for (int c = 1; c <= ScreenCols; ++c) status[c - 1] = static_cast<char>(con.Mem[CellOffset(c, 1)]);
    Screens.push_back({ClockMs(), status});
  }
  bool NextEvent(KeyEvent& ev, int) override {
    if (Keys.empty()) return false;
    ev = Keys.front();
    Keys.pop_front();
    KeyMs.push_back(ClockMs());
    return true;
  }
  bool InputWaiting() override { return !Keys.empty(); }
  void SleepMs(uint32_t ms) override { Shows.SleepMs(ms); }
  // The real time, also where the backend's clock is virtual (headless), so
  // that the console shows frames when they are due; the backend is still
  // asked, for what it does then (the terminal looks for signals).
  uint64_t NowMs() override {
    Shows.NowMs();
    return static_cast<uint64_t>(ClockMs());
  }
  void Tone(uint16_t hertz) override { Shows.Tone(hertz); }
  void ToneOff() override { Shows.ToneOff(); }
  void Bell() override { Shows.Bell(); }
  void ViewSize(int& cols, int& rows) override { Shows.ViewSize(cols, rows); }
  bool ShowsUnicode() override { return Shows.ShowsUnicode(); }
};

// The time from fromMs to the first screen shown whose status row holds
// text, or -1.
double ShownAfter(const TimingPlatform& t, double fromMs, const std::string& text) {
  for (const TimingPlatform::Shown& s : t.Screens)
    if (s.AtMs >= fromMs && s.Status.find(text) != std::string::npos) return s.AtMs - fromMs;
  return -1;
}

// The times from each of count keys, from key first on, to the next screen
// shown, sorted.
std::vector<double> KeyTimes(const TimingPlatform& t, size_t first, size_t count) {
  std::vector<double> times;
  for (size_t k = first; k < first + count && k < t.KeyMs.size(); ++k) {
    for (const TimingPlatform::Shown& s : t.Screens)
      if (s.AtMs >= t.KeyMs[k]) {
        times.push_back(s.AtMs - t.KeyMs[k]);
        break;
      }
  }
  std::sort(times.begin(), times.end());
  return times;
}

}  // namespace

int main(int argc, char** argv) {
  int arg = 1;
  const bool terminal = argc > 1 && std::strcmp(argv[1], "--terminal") == 0;
  if (terminal) ++arg;
  if (argc - arg < 1 || argc - arg > 2) {
    std::fprintf(stderr, "usage: leaftrim-preview [--terminal] SETTINGS_FILE [PAGE_KEYS]\n");
    return 64;
  }
  const size_t pageKeys = argc - arg == 2 ? std::strtoul(argv[arg + 1], nullptr, 10) : 200;
  const char* const findText = std::getenv("FIND_TEXT") ? std::getenv("FIND_TEXT") : "1000000";
  IoState io;
  TextFile input;
  JobSettings s;
  SetDefaults(s);
  ReadSettingsFile(io, input, argv[arg], s);

  HeadlessPlatform headless;
  Console con;
  if (terminal) {
    std::string error;
    if (!StartTerminal(con, error)) {
      std::fprintf(stderr, "leaftrim-preview: %s\n", error.c_str());
      return 1;
    }
  } else {
    InitConsole(con, &headless);
  }
  TimingPlatform timing(*con.Backend);
  con.Backend = &timing;
  con.LastPresentMs = 0;  // the form was shown long before F2
  Dialogs d;
  InitDialogs(d, con);

  timing.Keys.push_back(ScanEvent(ScanEnd));
  for (size_t i = 0; i < pageKeys; ++i) timing.Keys.push_back(ScanEvent(ScanPgUp));
  for (size_t i = 0; i < pageKeys; ++i) timing.Keys.push_back(ScanEvent(ScanPgDn));
  timing.Keys.push_back(ScanEvent(ScanHome));
  timing.Keys.push_back(ScanEvent(ScanEnd));
  // Then from the first page, /TEXT Enter finding the text of the input's
  // last line.
  timing.Keys.push_back(ScanEvent(ScanHome));
  for (const char ch : std::string("/") + findText) timing.Keys.push_back(CharEvent(static_cast<uint8_t>(ch)));
  const size_t enterKey = timing.Keys.size();
  timing.Keys.push_back(CharEvent(KeyEnter));
  timing.Keys.push_back(CharEvent(KeyEsc));

  const double start = ClockMs();
  ShowPreview(d, io, s, PageFormat{});
  if (terminal) StopTerminal();

  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  const double first = ShownAfter(timing, start, "page 1 of");
  if (first < 0 || timing.KeyMs.empty()) {
    std::fprintf(stderr, "leaftrim-preview: the preview showed no page\n");
    return 1;
  }
  // The screens shown while End indexes still show page 1.
  double end = -1;
  for (const TimingPlatform::Shown& shown : timing.Screens)
    if (shown.AtMs >= timing.KeyMs[0] && shown.Status.find("page 1 of") == std::string::npos) {
      end = shown.AtMs - timing.KeyMs[0];
      break;
    }
  const std::vector<double> up = KeyTimes(timing, 1, pageKeys), down = KeyTimes(timing, 1 + pageKeys, pageKeys);
  // The search's time, from Enter to the screen that shows the match (its
  // page the last), or -1 when it was not found.
  double find = -1;
  if (enterKey < timing.KeyMs.size())
    for (const TimingPlatform::Shown& shown : timing.Screens)
      if (shown.AtMs >= timing.KeyMs[enterKey]) {
        if (shown.Status.find("not found") == std::string::npos) find = shown.AtMs - timing.KeyMs[enterKey];
        break;
      }
  const auto median = [](const std::vector<double>& v) { return v.empty() ? -1.0 : v[v.size() / 2]; };
  const auto slowest = [](const std::vector<double>& v) { return v.empty() ? -1.0 : v.back(); };
  std::printf(
      "first page %.2f ms, End %.2f ms, PgUp median %.3f ms slowest %.3f ms, PgDn median %.3f ms slowest %.3f ms"
      " (%zu each), find %.2f ms, peak memory %ld KB\n",
      first, end, median(up), slowest(up), median(down), slowest(down), up.size(), find, usage.ru_maxrss);
  return 0;
}
