// The header words in a job run from the command line: the name as given,
// the times from the clock or SOURCE_DATE_EPOCH and from the input, the page
// count of standard input (kept for a second read), and names in the
// locale's encoding.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "settings/job_settings.h"
#include "support/case_name.h"
#include "support/program_run.h"
#include "support/scratch_dir.h"
#include "support/settings_fixture.h"

namespace {

namespace fs = std::filesystem;

// With n = 3 the text fits one page; with 20000 it comes to 228894 bytes. It holds no '#', which
// the tests use to find the header.
std::string Numbered(int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

// The environment of the program, for a scope; null unsets.
struct Environment {
  // Copies of the old values, since the pointer getenv returns may not outlast a later setenv.
  std::vector<std::pair<std::string, std::string>> Was;
  // Names that had no value before. They are kept apart because setting them back to an empty text
  // would not be the same as having none.
  std::vector<std::string> Unset;
  explicit Environment(const std::vector<std::pair<std::string, const char*>>& vars) {
    for (const auto& [name, value] : vars) {
      // The old value has to be read before the lines below replace it.
      if (const char* old = std::getenv(name.c_str()))
        Was.emplace_back(name, old);
      else
        Unset.push_back(name);
      // An empty text still sets the variable, and only null removes it. The cases with an empty
      // and with no SOURCE_DATE_EPOCH depend on the difference.
      if (value)
        setenv(name.c_str(), value, 1);
      else
        unsetenv(name.c_str());
    }
  }
  ~Environment() {
    for (const auto& [name, value] : Was) setenv(name.c_str(), value.c_str(), 1);
    for (const std::string& name : Unset) unsetenv(name.c_str());
  }
};

// The lines of pages that hold what a header makes of its words.
std::vector<std::string> LinesHolding(const std::string& pages, const std::string& mark) {
  // Gives the matching lines in page order without the spaces around them, so "   #1/1  " is
  // returned as "#1/1" and the header's alignment does not matter.
  std::vector<std::string> found;
  for (size_t from = 0; from < pages.size();) {
    size_t end = pages.find("\r\n", from);
    // A last line without an ending runs to the end of the text. The step of 2 below then goes
    // past the size, which ends the loop.
    if (end == std::string::npos) end = pages.size();
    const std::string line = pages.substr(from, end - from);
    if (line.find(mark) != std::string::npos) {
      // The mark must hold something other than a space; then the line does too, and both searches
      // find a place.
      const size_t first = line.find_first_not_of(' '), last = line.find_last_not_of(' ');
      found.push_back(line.substr(first, last - first + 1));
    }
    from = end + 2;
  }
  return found;
}

// Uses local time, so it has to be called while the case's Environment is still in force.
std::string Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

struct RunCase {
  const char* Name;
  std::string TopHeader;
  std::vector<std::pair<std::string, const char*>> Env;
  std::vector<std::string> Args;          // after -r layout.dat
  // A function and not a text, because today's date must be worked out when the test runs, not
  // when the table is built.
  std::function<std::string()> Expected;  // the top header's text on page 1, spaces trimmed
  bool FromStandardInput = false;
};

// 86400 seconds are one day, so now becomes 1970-01-02 00:00 UTC, a Friday. That is far from the
// input's own time in 2001, and mixing up the two would show.
const std::vector<std::pair<std::string, const char*>> Utc = {{"TZ", "UTC"}, {"SOURCE_DATE_EPOCH", "86400"}};

// In a TZ value the sign is reversed: XYZ-5 is five hours ahead of UTC, which turns 00:00 into
// 05:00. In the name with an accent, the UTF-8 bytes C3 A9 are one letter, 0x82 in code page 437;
// in the C locale they stay two bytes.
const RunCase RunCases[] = {
    {"the name as given, and without folders",
     "#{file} {name}",
     Utc,
     {"-i", "sub/IN.TXT"},
     [] { return std::string("#sub/IN.TXT IN.TXT"); }},
    {"standard input is a dash", "#{file} {name}", Utc, {"-i", "-"}, [] { return std::string("#- -"); }, true},
    {"standard input by the name given it",
     "#{file} {name}",
     Utc,
     {"-i", "-", "--stdin-name=logs/today.log"},
     [] { return std::string("#logs/today.log today.log"); },
     true},
    {"one file: the job's page and pages are the file's",
     "#{page}/{pages} {jobpage}/{jobpages}",
     Utc,
     {"-i", "sub/IN.TXT"},
     [] { return std::string("#1/1 1/1"); }},
    {"SOURCE_DATE_EPOCH stands for now",
     "#{date} {date:%H:%M %A}",
     Utc,
     {"-i", "sub/IN.TXT"},
     [] { return std::string("#1970-01-02 00:00 Friday"); }},
    {"in local time",
     "#{date:%d %H:%M}",
     {{"TZ", "XYZ-5"}, {"SOURCE_DATE_EPOCH", "86400"}},
     {"-i", "sub/IN.TXT"},
     [] { return std::string("#02 05:00"); }},
    {"without SOURCE_DATE_EPOCH the clock",
     "#{date}",
     {{"SOURCE_DATE_EPOCH", nullptr}},
     {"-i", "sub/IN.TXT"},
     [] { return "#" + Today(); }},
    {"an empty SOURCE_DATE_EPOCH is none",
     "#{date}",
     {{"SOURCE_DATE_EPOCH", ""}},
     {"-i", "sub/IN.TXT"},
     [] { return "#" + Today(); }},
    {"the input's modification time",
     "#{mtime} {mtime:%H:%M:%S}",
     Utc,
     {"-i", "sub/IN.TXT"},
     [] { return std::string("#2001-02-03 04:05:06"); }},
    {"a UTF-8 locale's name in code page 437",
     "#{name}",
     {{"LC_ALL", "C.UTF-8"}},
     {"-i", "caf\xC3\xA9.txt"},
     [] { return std::string("#caf\x82.txt"); }},
    {"the C locale's name as its bytes",
     "#{name}",
     {{"LC_ALL", "C"}},
     {"-i", "caf\xC3\xA9.txt"},
     [] { return std::string("#caf\xC3\xA9.txt"); }},
};

class RunFields : public testing::TestWithParam<RunCase> {
 protected:
  WorkIn here;
};

TEST_P(RunFields, FillInTheTopHeader) {
  const RunCase& c = GetParam();
  // Lives to the end of the test, so the program inherits these variables and c.Expected() sees
  // the same time zone.
  Environment env(c.Env);
  fs::create_directory("sub");
  WriteBytes("sub/IN.TXT", Numbered(3));
  WriteBytes("caf\xC3\xA9.txt", Numbered(3));
  const utimbuf times{981173106, 981173106};  // 2001-02-03 04:05:06 UTC
  // Has to follow the writing of the file, which would set the time anew.
  ASSERT_EQ(utime("sub/IN.TXT", &times), 0);
  JobSettings s = Defaults();
  s.TopHeader = c.TopHeader;
  WriteSettingsFile(s, "layout.dat");
  std::vector<std::string> args = {"-r", "layout.dat", "-o", "-"};
  args.insert(args.end(), c.Args.begin(), c.Args.end());
  const ProgramResult r = RunProgram(args, c.FromStandardInput ? Numbered(3) : "");
  EXPECT_EQ(r.Code, 0) << r.Err;
  // Comparing the whole list also checks that the header appears once, as it should on a single
  // page.
  EXPECT_EQ(LinesHolding(r.Out, "#"), std::vector<std::string>{c.Expected()});
}

INSTANTIATE_TEST_SUITE_P(Table, RunFields, testing::ValuesIn(RunCases), ByName());

// The page count of standard input, larger than a pipe and the read buffer,
// needs it read twice: the pages are those of the same text from a file, and
// no temporary is left behind.
TEST(RunFieldsOfStandardInput, CountThePagesOfStandardInput) {
  WorkIn here;
  const std::string tmp = fs::absolute("tmp").string();
  // The folder starts empty and TMPDIR points to it, so a temporary the program left there would
  // be found at the end.
  fs::create_directory(tmp);
  Environment env(std::vector<std::pair<std::string, const char*>>{{"TMPDIR", tmp.c_str()}});
  const std::string text = Numbered(20000);
  WriteBytes("IN.TXT", text);
  JobSettings s = Defaults();
  // Both this and the subheader need the total on page 1, before the rest of the input has been
  // laid out.
  s.PagePrefix = "Page {page} of {pages}";
  s.SubHeader = "{pages} pages";
  WriteSettingsFile(s, "layout.dat");
  // Neither header uses the file's name, so the two runs have no reason to differ.
  const ProgramResult piped = RunProgram({"-r", "layout.dat", "-i", "-", "-o", "-"}, text);
  const ProgramResult named = RunProgram({"-r", "layout.dat", "-i", "IN.TXT", "-o", "-"});
  EXPECT_EQ(piped.Code, 0) << piped.Err;
  EXPECT_EQ(named.Code, 0) << named.Err;
  EXPECT_TRUE(piped.Out == named.Out) << piped.Out.size() << " bytes against " << named.Out.size();
  const std::vector<std::string> numbers = LinesHolding(named.Out, "Page ");
  // 20000 lines on 400 pages are 50 to a page.
  ASSERT_EQ(numbers.size(), 400u);
  EXPECT_EQ(numbers.front(), "Page 1 of 400");
  EXPECT_EQ(numbers.back(), "Page 400 of 400");
  // The space and the small p keep "Page 1 of 400" out of this search.
  EXPECT_EQ(LinesHolding(named.Out, " pages").front(), "400 pages");
  EXPECT_TRUE(fs::is_empty(tmp));
}

}  // namespace
