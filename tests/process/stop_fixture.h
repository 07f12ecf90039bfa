// What the tests of the program's stop share: a scratch folder for the
// files a stop writes, and a terminal clean-up that shows where in standard
// output the terminal was given back.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/child_run.h"
#include "support/scratch_dir.h"

inline void MarkRestore() { Report("<restored>"); }

class StopTest : public ::testing::Test {
 protected:
  ScratchDir Scratch;
  const std::string Dir = Scratch.Path.string();
};
