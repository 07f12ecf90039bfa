#include "dialogs/screen_save.h"

#include <gtest/gtest.h>

#include <cstring>

#include "dialogs/colour_scheme.h"
#include "dialogs/frames.h"
#include "support/case_name.h"
#include "support/dialogs_fixture.h"
#include "support/screen.h"

namespace {

using ScreenSave = DialogsTest;

// Every byte of the screen memory different, the unseen rows included.
void PaintAllBytes(Console& con, uint8_t seed) {
  // 7 shares no factor with 256, so 256 neighbouring bytes are distinct before the pattern
  // repeats. Seeds 1 and 99 give different values at each position, so a byte that is not restored
  // is noticed.
  for (int i = 0; i < ScreenBytes; ++i) con.Mem[i] = static_cast<uint8_t>(i * 7 + seed);
}

TEST_F(ScreenSave, RestoreGivesBackAllEightThousandBytesAndTheCursor) {
  PaintAllBytes(con, 1);
  ScreenSnapshot before;
  std::memcpy(before.data(), con.Mem, ScreenBytes);
  // Position 3, 4 in this window is screen column 7, row 8. The saved pair is relative, and the
  // window after the restore is the full screen, so the cursor ends at screen column 3, row 4.
  SetWindow(con, 5, 5, 60, 20);
  MoveCursor(con, 3, 4);
  SetColors(d, 2, 5);
  SetCursorShape(d, 0, 0);

  uint8_t cx = 0, cy = 0;
  SaveHandle h;
  SaveScreen(d, 1, 1, 80, 25, cx, cy, h);
  EXPECT_EQ(cx, 3);  // relative to the window current when saving
  EXPECT_EQ(cy, 4);
  EXPECT_EQ(WindowOf(con), (Win{1, 1, 80, 25}));
  EXPECT_EQ(CursorColumn(con), 1);

  // Bytes and colours change after the save, to tell what a restore brings back from what it
  // leaves.
  PaintAllBytes(con, 99);
  SetColors(d, 14, 1);
  RestoreScreen(d, cx, cy, h);

  EXPECT_EQ(std::memcmp(con.Mem, before.data(), ScreenBytes), 0);
  EXPECT_EQ(WindowOf(con), (Win{1, 1, 80, 25}));
  EXPECT_EQ(CursorColumn(con), 3);
  EXPECT_EQ(CursorRow(con), 4);
  // Colours and the cursor's shape are not part of a snapshot.
  EXPECT_EQ(con.TextAttr, 0x1E);
  EXPECT_EQ(con.CursorStart, 32);
  EXPECT_TRUE(d.Snapshots.empty());
}

TEST_F(ScreenSave, NestedSnapshotsRestoreInReverseOrder) {
  PaintAllBytes(con, 1);
  ScreenSnapshot original, middle;
  std::memcpy(original.data(), con.Mem, ScreenBytes);
  uint8_t ax, ay, bx, by;
  SaveHandle a, b;
  SaveScreen(d, 1, 1, 80, 25, ax, ay, a);
  FillRows(d, 0, 24, 'A', 0x11);
  // middle holds the screen that b must bring back before a brings back the original.
  std::memcpy(middle.data(), con.Mem, ScreenBytes);
  SaveScreen(d, 1, 1, 80, 25, bx, by, b);
  FillRows(d, 0, 24, 'B', 0x22);

  RestoreScreen(d, bx, by, b);
  EXPECT_EQ(std::memcmp(con.Mem, middle.data(), ScreenBytes), 0);
  RestoreScreen(d, ax, ay, a);
  EXPECT_EQ(std::memcmp(con.Mem, original.data(), ScreenBytes), 0);
  EXPECT_TRUE(d.Snapshots.empty());
}

TEST_F(ScreenSave, RestoringTheOlderHandleAlsoFreesTheLaterOne) {
  // Room for exactly two snapshots, so the two saves at the end would stop the program if an
  // earlier block were still held.
  d.HeapBudget = 2 * ScreenBytes;
  PaintAllBytes(con, 1);
  ScreenSnapshot original;
  std::memcpy(original.data(), con.Mem, ScreenBytes);
  uint8_t x, y;
  SaveHandle a, b;
  // Both saves share x and y, since this test does not check the cursor.
  SaveScreen(d, 1, 1, 80, 25, x, y, a);
  FillRows(d, 0, 24, 'A', 0x11);
  SaveScreen(d, 1, 1, 80, 25, x, y, b);
  FillRows(d, 0, 24, 'B', 0x22);

  RestoreScreen(d, x, y, a);
  EXPECT_EQ(std::memcmp(con.Mem, original.data(), ScreenBytes), 0);
  EXPECT_TRUE(d.Snapshots.empty());

  // b's block is gone with a's: restoring it now puts nothing back.
  FillRows(d, 0, 24, 'C', 0x33);
  RestoreScreen(d, x, y, b);
  EXPECT_EQ(RowText(con, 1), std::string(80, 'C'));

  // Both blocks are free again: the budget holds two fresh snapshots.
  SaveScreen(d, 1, 1, 80, 25, x, y, a);
  SaveScreen(d, 1, 1, 80, 25, x, y, b);
  EXPECT_EQ(d.Snapshots.size(), 2u);
}

struct RestoreWindowCase {
  const char* Name;
  Win current;  // window current when restoring
  uint8_t savedX, savedY;
  Win expectWindow;
  uint8_t expectX, expectY;
};

class RestoreWindow : public DialogsTest, public testing::WithParamInterface<RestoreWindowCase> {};

TEST_P(RestoreWindow, WindowFollowsTheBottomCurrentNow) {
  const RestoreWindowCase& c = GetParam();
  // The cursor must be placed first, since SaveScreen reads it and then moves it home.
  MoveCursor(con, c.savedX, c.savedY);
  uint8_t x, y;
  SaveHandle h;
  SaveScreen(d, 1, 1, 80, 25, x, y, h);
  SetWindow(con, c.current.X1, c.current.Y1, c.current.X2, c.current.Y2);
  RestoreScreen(d, x, y, h);
  EXPECT_EQ(WindowOf(con), c.expectWindow);
  EXPECT_EQ(CursorColumn(con), c.expectX);
  EXPECT_EQ(CursorRow(con), c.expectY);
}

INSTANTIATE_TEST_SUITE_P(
    ScreenSave, RestoreWindow,
    testing::Values(
        // The notice box's inner window on row 11 is current when it restores.
        RestoreWindowCase{"NoticeRowCursorAbove", {29, 11, 51, 11}, 30, 5, {1, 1, 80, 11}, 30, 5},
        RestoreWindowCase{"NoticeRowCursorOnIt", {29, 11, 51, 11}, 30, 11, {1, 1, 80, 11}, 30, 11},
        RestoreWindowCase{"NoticeRowCursorBelowIsIgnored", {29, 11, 51, 11}, 30, 15, {1, 1, 80, 11}, 1, 1},
        RestoreWindowCase{"FullScreen", {1, 1, 80, 25}, 30, 15, {1, 1, 80, 25}, 30, 15},
        RestoreWindowCase{"NarrowWindowKeepsItsBottom", {70, 3, 75, 20}, 78, 20, {1, 1, 80, 20}, 78, 20}),
    ByName());

// A saved screen over a console in a state of its own, which the scope then
// changes in every part: what comes back when the saved screen ends.
struct SavedCase {
  const char* Name;
  PutBack What;
  bool RestoredEarly;  // Restore() before the scope draws its last
  bool AllBack;        // the window, cursor, colours, shape, view and keys as they were
};

const SavedCase SavedCases[] = {
    {"a dialog's snapshot alone", PutBack::Snapshot, false, false},
    {"a dialog's snapshot put back early", PutBack::Snapshot, true, false},
    {"a screen of its own, all of it", PutBack::All, false, true},
    {"a screen of its own put back early, the rest at its end", PutBack::All, true, true},
};

class SavedScreens : public DialogsTest, public testing::WithParamInterface<SavedCase> {};

TEST_P(SavedScreens, GiveBackWhatTheySaved) {
  const SavedCase& c = GetParam();
  PaintAllBytes(con, 1);
  ScreenSnapshot before;
  std::memcpy(before.data(), con.Mem, ScreenBytes);
  SetWindow(con, 5, 3, 60, 20);
  MoveCursor(con, 7, 9);
  SetColors(d, 2, 5);
  SetCursorLines(con, 0, 13);
  CellView view;
  con.View = &view;
  const Console was = con;
  {
    SavedScreen saved(d, c.What);
    EXPECT_EQ(WindowOf(con), (Win{1, 1, 80, 25}));
    EXPECT_EQ(d.Snapshots.size(), 1u);
    PaintAllBytes(con, 99);
    SetWindow(con, 29, 11, 51, 11);
    SetColors(d, 14, 1);
    SetCursorShape(d, 0, 0);
    con.View = nullptr;
    con.ViewKeys = true;
    if (c.RestoredEarly) {
      saved.Restore();
      EXPECT_EQ(std::memcmp(con.Mem, before.data(), ScreenBytes), 0);
      FillRows(d, 0, 0, 'N', 0x1E);  // a notice over the screen as it was
    }
  }
  EXPECT_TRUE(d.Snapshots.empty());
  EXPECT_EQ(RowText(con, 1), c.RestoredEarly ? std::string(80, 'N') : RowText(was, 1)) << "put back once";
  EXPECT_EQ(std::memcmp(con.Mem + RowBytes, before.data() + RowBytes, ScreenBytes - RowBytes), 0);
  if (c.AllBack) {
    EXPECT_EQ(WindowOf(con), WindowOf(was));
    EXPECT_EQ(CursorColumn(con), 7);
    EXPECT_EQ(CursorRow(con), 9);
    EXPECT_EQ(con.TextAttr, was.TextAttr);
    EXPECT_EQ(ShapeOfCursor(con), ShapeOfCursor(was));
    EXPECT_EQ(con.View, &view);
    EXPECT_FALSE(con.ViewKeys);
  } else {
    // RestoreScreen's rules: the bottom of the window current at the end,
    // where the saved cursor row (9 of the old window, 11 on the screen)
    // is row 9 of the new one; the rest as the scope left it.
    EXPECT_EQ(WindowOf(con), (Win{1, 1, 80, 11}));
    EXPECT_EQ(CursorColumn(con), 7);
    EXPECT_EQ(CursorRow(con), 9);
    EXPECT_EQ(con.TextAttr, 0x1E);
    EXPECT_EQ(ShapeOfCursor(con), CursorShape::Hidden);
    EXPECT_EQ(con.View, nullptr);
    EXPECT_TRUE(con.ViewKeys);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, SavedScreens, testing::ValuesIn(SavedCases), ByName());

// Saved screens nest: each gives back the screen it found.
TEST_F(ScreenSave, SavedScreensNestAndEndInReverseOrder) {
  PaintAllBytes(con, 1);
  ScreenSnapshot original, middle;
  std::memcpy(original.data(), con.Mem, ScreenBytes);
  {
    SavedScreen outer(d, PutBack::All);
    FillRows(d, 0, 24, 'A', 0x11);
    std::memcpy(middle.data(), con.Mem, ScreenBytes);
    {
      SavedScreen inner(d, PutBack::Snapshot);
      EXPECT_EQ(d.Snapshots.size(), 2u);
      FillRows(d, 0, 24, 'B', 0x22);
    }
    EXPECT_EQ(std::memcmp(con.Mem, middle.data(), ScreenBytes), 0);
    EXPECT_EQ(d.Snapshots.size(), 1u);
  }
  EXPECT_EQ(std::memcmp(con.Mem, original.data(), ScreenBytes), 0);
  EXPECT_TRUE(d.Snapshots.empty());
}

// Two snapshots where the heap has room for one.
void SaveTwiceWithRoomForOne() {
  HeadlessPlatform p;
  Console con;
  InitConsole(con, &p);
  Dialogs d;
  InitDialogs(d, con);
  d.HeapBudget = ScreenBytes;
  uint8_t x, y;
  SaveHandle a, b;
  SaveScreen(d, 1, 1, 80, 25, x, y, a);
  SaveScreen(d, 1, 1, 80, 25, x, y, b);
}

// The pattern is anchored at both ends and so pins the whole output: the address as two groups of
// four hex digits, a full stop and CR LF.
TEST(ScreenSaveDeathTest, SnapshotBeyondTheHeapStopsWithError203) {
  EXPECT_EXIT(SaveTwiceWithRoomForOne(), testing::ExitedWithCode(203),
              "^Runtime error 203 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n$");
}

}  // namespace
