// A whole job composed from a scratch folder's in.txt into its out.txt.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "files/textfile.h"
#include "format/composer.h"
#include "support/scratch_dir.h"

// Composes input (already in file form) with s from dir's in.txt into its
// out.txt in format, telling progress, with the header words filled in from
// facts.
inline void ComposeIn(const ScratchDir& dir, const JobSettings& s, const std::string& input, uint32_t total,
                      ProgressSink& progress, const PageFormat& format = {}, const FieldFacts& facts = {}) {
  WriteBytes(dir.File("in.txt"), input);
  IoState io;
  TextFile in, out;
  BindFile(io, in, dir.File("in.txt"));
  OpenRead(in);
  BindFile(io, out, dir.File("out.txt"));
  OpenCreate(out);
  ComposePages(s, format, in, out, total, progress, facts);
  EXPECT_EQ(in.Mode, FileMode::Closed);
  EXPECT_EQ(out.Mode, FileMode::Closed);
  EXPECT_EQ(io.Pending, 0);
}
