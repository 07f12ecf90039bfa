// A headless job's world: a scratch folder that is the current directory,
// the console and dialogs of DialogsTest, the program-wide I/O state with the
// job's two files (which also read and write the settings file), and the
// default settings with IN.TXT as input and OUT.TXT as output, written in
// the default format.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dialogs/notice_box.h"
#include "files/textfile.h"
#include "form/form_job.h"
#include "settings/job_settings.h"
#include "support/dialogs_fixture.h"
#include "support/scratch_dir.h"
#include "support/screen.h"

struct JobTest : DialogsTest {
  WorkIn here;
  IoState io;
  TextFile input, output;
  JobSettings s;
  PageFormat format;

  void SetUp() override {
    DialogsTest::SetUp();
    SetDefaults(s);
    s.InputFile = "IN.TXT";
    s.OutputFile = "OUT.TXT";
  }

  // Runs the job, which must close both files, leave no error pending and
  // use up the keys scripted for it.
  void Run() {
    RunJob(d, io, input, output, s, format);
    EXPECT_EQ(input.Mode, FileMode::Closed);
    EXPECT_EQ(output.Mode, FileMode::Closed);
    EXPECT_EQ(io.Pending, 0);
    EXPECT_TRUE(p.Keys.empty()) << p.Keys.size() << " keys left over";
  }

  // A row of the question asked at the first key read.
  std::string QuestionRow(int row) const {
    if (rec.KeyWaits.empty()) return "<no question asked>";
    return RowText(rec.KeyWaits.front(), row);
  }

  // The text of every notice shown: a wait of the notice's time for each of
  // the message's characters (at most 255), with the text of L characters
  // (at most NoticeMaxLength, NoticeText's) on row 11 from column 40 - L/2
  // inside a double frame at columns 37 - L/2 and 43 + L/2.
  std::vector<std::string> Notices() const {
    const uint32_t each = d.NoticeMsPerCharacter;
    std::vector<std::string> notices;
    for (const RecordingPlatform::Wait& w : rec.Waits) {
      if (w.Ms == 0 || w.Ms % each != 0 || w.Ms / each > 255) continue;
      const int len = static_cast<int>(std::min<uint64_t>(w.Ms / each, NoticeMaxLength)), h = len / 2;
      const std::string row = RowText(w.Shown, 11);
      if (row[36 - h] == '\xBA' && row[42 + h] == '\xBA') notices.push_back(row.substr(39 - h, len));
    }
    return notices;
  }
};
