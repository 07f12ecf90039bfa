// Settings files that no save wrote: numbers past 32 bits and long runs of
// digits, bytes of every kind, mixed line ends, files cut in a line, and
// files of ten megabytes. Loading takes what the reading rules give, stops
// with error 106 where a number does not read and with 100 at a line past
// 64 KB, and never does anything else.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <random>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "files/textfile_reader.h"
#include "settings/settings_record.h"
#include "settings/settings_table.h"
#include "support/case_name.h"
#include "support/child_run.h"
#include "support/scratch_dir.h"
#include "support/settings_fixture.h"

namespace {

// A record as text, in the order of the file's lines: each text with its
// length, each number and letter as a number. Comparing two of them shows
// which setting differs.
std::string Described(const JobSettings& s) {
  std::string out;
  for (const SettingEntry& e : SettingsTable())
    std::visit(
        [&](auto m) {
          if constexpr (std::is_same_v<decltype(m), std::string JobSettings::*>)
            out += std::to_string((s.*m).size()) + ":" + s.*m + "\n";
          else
            out += std::to_string(int{s.*m}) + " ";
        },
        e.Member);
  return out;
}

// Reads bytes as the settings file into a record that starts as the
// defaults, in a child process, since a bad number stops the program. The
// child reports what report makes of the record.
ChildResult Load(const std::string& bytes, const std::function<std::string(const JobSettings&)>& report = Described) {
  ScratchDir dir;
  WriteBytes(dir.File("leaftrim.dat"), bytes);
  return RunInChild([&] {
    IoState io;
    TextFile f;
    JobSettings s = Defaults();
    BindFile(io, f, dir.File("leaftrim.dat"));
    OpenRead(f);
    ReadSettingsRecord(f, s);
    CloseFile(f);
    Report(report(s));
  });
}

Lines WithLine(size_t index, const std::string& text) {
  Lines f = DefaultFile;
  f[index] = text;
  return f;
}

const std::string TenMegabytes(10u << 20, 'm');

struct FileCase {
  const char* Name;
  std::string Bytes;
  // What the record holds afterwards, from the defaults; empty: the load
  // stops with Error.
  std::function<void(JobSettings&)> Expect;
  uint16_t Error = IoBadNumber;
};

const FileCase FileCases[] = {
    // Numbers at and past the 32-bit limits.
    {"largest number", Join(WithLine(11, "2147483647")), [](JobSettings& s) { s.PageStart = 0xFFFF; }},
    {"smallest number", Join(WithLine(10, "-2147483648")), [](JobSettings& s) { s.LeftControl = 0; }},
    {"one past the largest", Join(WithLine(11, "2147483648")), nullptr},
    {"one past the smallest", Join(WithLine(10, "-2147483649")), nullptr},
    {"twenty digits", Join(WithLine(5, "99999999999999999999")), nullptr},
    {"largest hex", Join(WithLine(16, "$FFFFFFFF")), [](JobSettings& s) { s.FootDivider = 255; }},
    {"hex past 32 bits", Join(WithLine(16, "$100000000")), nullptr},
    // A run is read whole.
    {"zeros past the 32nd character", Join(WithLine(9, std::string(32, '0') + "42")),
     [](JobSettings& s) { s.BodyLength = 42; }},
    {"36 zeros then 65", Join(WithLine(9, std::string(36, '0') + "65")), [](JobSettings& s) { s.BodyLength = 65; }},
    {"a 33-digit number", Join(WithLine(9, "1" + std::string(32, '0'))), nullptr},
    {"a bad character past the 32nd", Join(WithLine(9, std::string(31, '0') + "7x")), nullptr},
    {"a long run that is no number", Join(WithLine(9, std::string(1000, '7') + "x")), nullptr},
    // Bytes of every kind.
    {"control characters before a number", Join(WithLine(5, "\x01\x02\t\x7 12")),
     [](JobSettings& s) { s.HeaderRows = 12; }},
    {"a high byte in a number", Join(WithLine(5, "12\xFF")), nullptr},
    {"a nul in a number",
     Join(WithLine(5, std::string("1\0"
                                  "2",
                                  3))),
     [](JobSettings& s) { s.HeaderRows = 1; }},
    {"binary texts and letters",
     [] {
       Lines f = DefaultFile;
       f[0] = std::string("\x00\x80\xFF\x7F\x1B[2J", 8);
       f[7] = std::string("\x00\x01", 2);
       f[13] = "\xB0";
       return Join(f);
     }(),
     [](JobSettings& s) {
       s.InputFile = std::string("\x00\x80\xFF\x7F\x1B[2J", 8);
       s.OddJustify = std::string("\x00\x01", 2);
       s.OddNumberJustify = 0xB0;
     }},
    {"the end mark in a text line", "IN.TXT\r\nOUT\x1A.TXT\r\n176\r\n",
     [](JobSettings& s) {
       s = JobSettings{};
       s.InputFile = "IN.TXT";
       s.OutputFile = "OUT";
       s.OddJustify = "L";
       s.EvenJustify = "R";
       s.OddNumberJustify = s.EvenNumberJustify = 26;
     }},
    // Line ends of every kind in one file.
    {"mixed line ends",
     [] {
       std::string bytes;
       const char* ends[] = {"\r\n", "\n", "\r"};
       for (size_t i = 0; i < DefaultFile.size(); ++i) bytes += (i == 0 ? "IN.TXT" : DefaultFile[i]) + ends[i % 3];
       return bytes;
     }(),
     [](JobSettings& s) { s.InputFile = "IN.TXT"; }},
    // Cut short in the middle of a line.
    {"cut in the last number", Join(DefaultFile).substr(0, Join(DefaultFile).size() - 3),
     [](JobSettings& s) { s.LinesPerPage = 6; }},
    {"cut in the body length", Join(DefaultFile).substr(0, Join(DefaultFile).find("\r\n50\r\n") + 3),
     [](JobSettings& s) {
       s.BodyLength = 5;
       s.LeftControl = 0;
       s.PageStart = 0;
       s.OddNumberJustify = s.EvenNumberJustify = 26;
       s.FootDivider = s.LinesPerPage = 0;
     }},
    // Ten megabytes.
    {"a text line of 10 MB", Join(WithLine(2, TenMegabytes)), nullptr, IoDiskRead},
    {"a text line of 64 KB", Join(WithLine(2, std::string(LineReadLimit + 255, 'm'))),
     [](JobSettings& s) { s.TopHeader = std::string(255, 'm'); }},
    {"10 MB after the 18 lines", Join(DefaultFile) + TenMegabytes + "\r\n" + TenMegabytes, [](JobSettings&) {}},
    {"10 MB of line ends where a number belongs",
     [] {
       Lines f = DefaultFile;
       f.insert(f.begin() + 16, std::string(10u << 20, '\n'));
       return Join(f);
     }(),
     [](JobSettings&) {}},
    {"a number of 10 MB", Join(WithLine(9, std::string(10u << 20, '7'))), nullptr},
    {"10 MB without a line end", TenMegabytes, nullptr, IoDiskRead},
    {"10 MB of nuls where a number belongs", Join(WithLine(5, std::string(10u << 20, '\0'))), nullptr, IoDiskRead},
};

class HostileSettingsFile : public testing::TestWithParam<FileCase> {};

TEST_P(HostileSettingsFile, LoadsAsTheReadingRulesSay) {
  const FileCase& c = GetParam();
  const ChildResult r = Load(c.Bytes);
  ASSERT_TRUE(r.Exited) << "the load ended with a signal";
  if (!c.Expect) {
    EXPECT_EQ(r.Code, c.Error);
    EXPECT_EQ(r.Err.rfind("Runtime error " + std::to_string(c.Error) + " at ", 0), 0u) << r.Err.substr(0, 200);
    return;
  }
  ASSERT_EQ(r.Code, ChildReturned) << r.Out.substr(0, 200);
  JobSettings expected = Defaults();
  c.Expect(expected);
  EXPECT_EQ(r.Out, Described(expected));
}

INSTANTIATE_TEST_SUITE_P(Table, HostileSettingsFile, testing::ValuesIn(FileCases), ByName());

// Noise of many sizes: a load either reads a record whose texts and letters
// keep to their lengths, or stops with 106; never a crash or another stop.
// Half the noise is digits, signs and line ends, so that many loads get past
// every number line.
TEST(NoiseSettingsFile, LoadsOrStopsWith106) {
  std::mt19937 rng(1805);
  static constexpr char numberish[] = "0123456789-+$  \r\n\n";
  for (size_t size : {1u, 17u, 200u, 4096u, 70000u, 1u << 20}) {
    for (int round = 0; round < 8; ++round) {
      std::string bytes(size, '\0');
      for (char& ch : bytes)
        ch = rng() % 2 ? numberish[rng() % (sizeof numberish - 1)] : static_cast<char>(rng() & 0xFF);
      // The child checks the lengths itself: the record may hold anything.
      const ChildResult r = Load(bytes, [](const JobSettings& s) {
        bool ok = s.OddJustify.size() <= 2 && s.EvenJustify.size() <= 2;
        for (const std::string* t :
             {&s.InputFile, &s.OutputFile, &s.TopHeader, &s.SubHeader, &s.PagePrefix, &s.BotHeader})
          ok = ok && t->size() <= 255;
        return std::string(ok ? "lengths kept" : "too long");
      });
      SCOPED_TRACE(std::to_string(size) + " bytes, round " + std::to_string(round));
      ASSERT_TRUE(r.Exited);
      if (r.Code == 106) continue;
      EXPECT_EQ(r.Code, ChildReturned) << r.Out.substr(0, 200);
      EXPECT_EQ(r.Out, "lengths kept");
    }
  }
}

}  // namespace
