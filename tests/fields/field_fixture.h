// A fresh headless console with a field engine on it, and the screen as it
// stood each time a key was taken, for the field engine's tests.
#pragma once

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/headless.h"
#include "fields/fields.h"
#include "support/key_script.h"
#include "support/screen.h"

// The headless backend, plus a copy of the screen as it was shown each time
// a key was taken, so a test can see what stood on the screen while the
// program waited (a prompt is gone again once its key is read).
struct ScreenAtKeys final : Platform {
  HeadlessPlatform& Inner;
  std::vector<Console> Shown;  // the screen at each key
  Console Last{};

  explicit ScreenAtKeys(HeadlessPlatform& inner) : Inner(inner) {}
  void Present(const Console& con) override {
    Last = con;
    Inner.Present(con);
  }
  bool NextEvent(KeyEvent& ev, int timeoutMs) override {
    const bool got = Inner.NextEvent(ev, timeoutMs);
    if (got) Shown.push_back(Last);
    return got;
  }
  bool InputWaiting() override { return Inner.InputWaiting(); }
  void SleepMs(uint32_t ms) override { Inner.SleepMs(ms); }
  uint64_t NowMs() override { return Inner.NowMs(); }
  void Tone(uint16_t hertz) override { Inner.Tone(hertz); }
  void ToneOff() override { Inner.ToneOff(); }
  void Bell() override { Inner.Bell(); }

  // Row text of the screen as shown when the n-th key (from 0) was taken.
  std::string RowAtKey(size_t n, int row, int col = 1, int length = ScreenCols) const {
    return RowText(Shown.at(n), row, col, length);
  }
  uint8_t AttrAtKey(size_t n, int col, int row) const { return CellAttr(Shown.at(n), col, row); }
};

struct FieldFixture : ::testing::Test {
  HeadlessPlatform Plat;
  ScreenAtKeys Watch{Plat};
  Console Con;
  FieldEngine Eng;

  FieldFixture() {
    InitConsole(Con, &Watch);
    InitFieldEngine(Eng, Con);
  }

  FieldTable& Table() { return *CurrentFieldTable(Eng); }
  FieldRecord& F(uint8_t id) { return Field(Eng, id); }
  std::string Row(int row, int col = 1, int length = ScreenCols) const { return RowText(Con, row, col, length); }
  // Number of 750 Hz tones started so far.
  int Beeps() const {
    int n = 0;
    for (const ToneRecord& t : Plat.Tones) n += t.Hertz == 750;
    return n;
  }
};
