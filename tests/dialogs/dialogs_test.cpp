/*
 * Checks that the frame attribute chosen at start survives a later change of display kind, which
 * IsMonoDisplay does notice.
 */
#include "dialogs/dialogs.h"

#include <gtest/gtest.h>

#include "dialogs/colour_scheme.h"
#include "support/dialogs_fixture.h"

namespace {

TEST_F(DialogsTest, FrameAttrIsFixedAtStartWhileTheDisplayKindIsAskedAfresh) {
  EXPECT_EQ(d.FrameAttr, 30);
  EXPECT_FALSE(IsMonoDisplay(d));
  con.Mono = true;
  EXPECT_TRUE(IsMonoDisplay(d));
  EXPECT_EQ(d.FrameAttr, 30);

  // A fresh start is what moves 30 (0x1E) to 112 (0x70).
  Start(true);
  EXPECT_EQ(d.FrameAttr, 112);
}

}  // namespace
