// A fresh console on a recording headless backend, with the dialogs bound to
// it, so a test can see what a dialog showed while it waited even when the
// dialog puts the screen back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/headless.h"
#include "dialogs/dialogs.h"
#include "support/key_script.h"
#include "support/recording_platform.h"

struct DialogsTest : testing::Test {
  RecordingPlatform rec;
  HeadlessPlatform& p = rec.Inner;
  Console con;
  Dialogs d;

  void SetUp() override { Start(false); }

  void Start(bool mono) {
    InitConsole(con, &rec);
    con.Mono = mono;
    InitDialogs(d, con);
  }

  // Fills the visible screen with '.' in attribute 0x47, so untouched cells
  // stand out from anything a dialog draws.
  void PaintDots() {
    for (int r = 1; r <= ScreenRows; ++r)
      for (int c = 1; c <= ScreenCols; ++c) {
        con.Mem[CellOffset(c, r)] = '.';
        con.Mem[CellOffset(c, r) + 1] = 0x47;
      }
  }

  // Each step's keys are typed a second after the last step's, so what each
  // one sounds can be told apart.
  void Type(const std::string& keys) {
    p.TypingAtMs += 1000;
    PushScript(p, keys);
  }
  // The beeps that sounded from the moment step n's keys were typed until
  // the next step's.
  int BeepsOfStep(size_t n) const {
    int beeps = 0;
    for (const ToneRecord& t : p.Tones) beeps += t.Hertz == 750 && t.AtMs >= (n + 1) * 1000 && t.AtMs < (n + 2) * 1000;
    return beeps;
  }

  int ToneOffs() const {
    int n = 0;
    for (const ToneRecord& t : p.Tones) n += t.Hertz == 0;
    return n;
  }
};

// Windows are compared as their four corners.
struct Win {
  int X1, Y1, X2, Y2;
  bool operator==(const Win&) const = default;
};
inline Win WindowOf(const Console& con) { return {con.WinX1, con.WinY1, con.WinX2, con.WinY2}; }
inline std::ostream& operator<<(std::ostream& os, const Win& w) {
  return os << "(" << w.X1 << "," << w.Y1 << ")-(" << w.X2 << "," << w.Y2 << ")";
}
