// A headless backend that keeps a copy of the console each time the screen
// is shown before a wait or a key read, so a test can see what stood on the
// screen while the program waited, even when it was put back afterwards.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "console/console.h"
#include "console/headless.h"

struct RecordingPlatform final : Platform {
  HeadlessPlatform Inner;
  Console LastShown{};
  CellView LastView{};  // the cell view shown with LastShown, empty when none
  struct Wait {
    uint32_t Ms;
    Console Shown;
  };
  std::vector<Wait> Waits;         // every WaitMs and timed wait for a key, with the screen shown for it
  std::vector<Console> KeyWaits;   // the screen shown at every key the program waited for
  std::vector<CellView> KeyViews;  // and the cell view shown then, empty when none
  // Called whenever the program asks the time, as it does while it works
  // (a job's bar, to show its progress), for a test that changes the world
  // meanwhile.
  std::function<void()> OnClock;

  void Present(const Console& con) override {
    LastShown = con;
    LastView = con.View ? *con.View : CellView{};
    Inner.Present(con);
  }
  bool NextEvent(KeyEvent& ev, int timeoutMs) override {
    if (timeoutMs < 0) {
      KeyWaits.push_back(LastShown);
      KeyViews.push_back(LastView);
    } else if (timeoutMs > 0) {
      Waits.push_back({static_cast<uint32_t>(timeoutMs), LastShown});  // a wait that a key may end
    }
    return Inner.NextEvent(ev, timeoutMs);
  }
  bool InputWaiting() override { return Inner.InputWaiting(); }
  void SleepMs(uint32_t ms) override {
    Waits.push_back({ms, LastShown});
    Inner.SleepMs(ms);
  }
  uint64_t NowMs() override {
    if (OnClock) OnClock();
    return Inner.NowMs();
  }
  void Tone(uint16_t hertz) override { Inner.Tone(hertz); }
  void ToneOff() override { Inner.ToneOff(); }
  void Bell() override { Inner.Bell(); }
  void ViewSize(int& cols, int& rows) override { Inner.ViewSize(cols, rows); }
  bool ShowsUnicode() override { return Inner.ShowsUnicode(); }
};
