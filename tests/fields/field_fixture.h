// A fresh headless console with a field engine on it, and small readers of
// the screen memory for the field engine's tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/headless.h"
#include "fields/fields.h"

// Text of `length` cells of a screen row from column `col`.
inline std::string ScreenText(const Console& con, int row, int col = 1, int length = ScreenCols) {
  std::string text;
  for (int c = col; c < col + length; ++c) text += static_cast<char>(con.Mem[CellOffset(c, row)]);
  return text;
}

inline uint8_t CellAttr(const Console& con, int col, int row) { return con.Mem[CellOffset(col, row) + 1]; }

struct FieldFixture : ::testing::Test {
  HeadlessPlatform Plat;
  Console Con;
  FieldEngine Eng;

  FieldFixture() {
    InitConsole(Con, &Plat);
    InitFieldEngine(Eng, Con);
  }

  FieldTable& Table() { return *CurrentFieldTable(Eng); }
  FieldRecord& F(uint8_t id) { return Field(Eng, id); }
  std::string Row(int row, int col = 1, int length = ScreenCols) const { return ScreenText(Con, row, col, length); }
  // Number of 750 Hz tones started so far.
  int Beeps() const {
    int n = 0;
    for (const ToneRecord& t : Plat.Tones) n += t.Hertz == 750;
    return n;
  }
};
