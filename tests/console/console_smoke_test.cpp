/*
 * Checks that written characters land in every second byte and the cursor follows them.
 */
#include <gtest/gtest.h>

#include "console/console.h"
#include "console/headless.h"

TEST(ConsoleSmoke, WriteTextLandsInScreenMemory) {
  HeadlessPlatform p;
  Console con;
  InitConsole(con, &p);
  WriteText(con, "AB");
  EXPECT_EQ(con.Mem[0], 'A');
  EXPECT_EQ(con.Mem[2], 'B');
  EXPECT_EQ(CursorColumn(con), 3);
}
