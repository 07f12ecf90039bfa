// The whole program on a recording headless backend, in a scratch directory
// that is the current directory while a test runs (the program reads and
// writes "leaftrim.dat" and the job's files there).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "form/program.h"
#include "support/answers.h"
#include "support/key_script.h"
#include "support/recording_platform.h"
#include "support/scratch_dir.h"
#include "support/screen.h"

// Keys that leave the form with F10 and end the loop: NO, DOS.
inline std::string AcceptAndLeave() { return std::string("<F10>") + Answer::No + Answer::Dos; }

// Row 23 of the form: the hints of the preview and of leaving the form.
constexpr std::string_view FormHint = "F2 shows the pages before they are written   F10 when done";

// Tabs from field 1, where every pass starts, to field id.
inline std::string ToField(int id) {
  std::string keys;
  for (int i = 1; i < id; ++i) keys += "<Tab>";
  return keys;
}

// What a screen shown while the program waited for a key was: "form" for
// the settings screen, a choice box's title, or "?" and its first row.
inline std::string ScreenKind(const Console& shown) {
  const std::string top = RowText(shown, 1);
  if (top.rfind("LEAFTRIM - Page Formatter Version", 0) == 0) return "form";
  const std::string title = RowText(shown, 11);
  const size_t left = title.find('\xBA'), right = title.rfind('\xBA');
  if (left == std::string::npos || left == right) return "? " + top;
  const std::string inside = title.substr(left + 1, right - left - 1);
  const size_t first = inside.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return inside.substr(first, inside.find_last_not_of(' ') - first + 1);
}

struct ProgramTest : testing::Test {
  WorkIn Work;
  RecordingPlatform Rec;
  std::unique_ptr<Program> P = std::make_unique<Program>();

  void SetUp() override {
    InitConsole(P->Con, &Rec);
    StartProgram(*P);
  }

  // Runs the main loop on keys, which it must use up exactly.
  void RunLoop(std::string_view keys) {
    PushScript(Rec.Inner, keys);
    MainLoop(*P);
    EXPECT_TRUE(Rec.Inner.Keys.empty()) << Rec.Inner.Keys.size() << " keys left over";
  }
  // The main loop, then the way out: the save question and the credits.
  void RunProgram(std::string_view keys) {
    PushScript(Rec.Inner, keys);
    MainLoop(*P);
    FinishProgram(*P);
    EXPECT_TRUE(Rec.Inner.Keys.empty()) << Rec.Inner.Keys.size() << " keys left over";
  }

  // The screens the program waited on for keys, one entry for each run of
  // waits on the same screen.
  std::vector<std::string> Screens() const {
    std::vector<std::string> kinds;
    for (const Console& shown : Rec.KeyWaits) {
      std::string kind = ScreenKind(shown);
      if (kinds.empty() || kinds.back() != kind) kinds.push_back(kind);
    }
    return kinds;
  }
  // The screen at the first key wait of the n-th showing of the form (from 0).
  const Console& Form(size_t n) const {
    bool inForm = false;
    for (const Console& shown : Rec.KeyWaits) {
      const bool form = ScreenKind(shown) == "form";
      if (form && !inForm && n-- == 0) return shown;
      inForm = form;
    }
    throw std::out_of_range("the form was not shown that often");
  }
};
