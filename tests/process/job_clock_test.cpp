// SOURCE_DATE_EPOCH read as reproducible builds read it: a plain number of
// seconds from 0 to the last second of 9999, anything else refused.
#include "process/job_clock.h"

#include <gtest/gtest.h>

#include <string>

#include "support/case_name.h"

namespace {

// Passes each row's text to ReadSourceDate and compares the Set, Seconds and Problem it returns. A
// row has one of three outcomes: no date given (null or empty text, not a refusal), a date taken,
// or a refusal that leaves Set false and Seconds 0. The last test pins the exact wording of a
// refusal.
struct SourceDateCase {
  const char* Name;
  const char* Text;
  bool Set;
  int64_t Seconds;
  bool Refused;
};

const SourceDateCase SourceDateCases[] = {
    {"unset", nullptr, false, 0, false},
    {"empty", "", false, 0, false},
    {"zero", "0", true, 0, false},
    {"a day", "86400", true, 86400, false},
    {"leading zeros", "007", true, 7, false},
    {"the last second of 9999", "253402300799", true, 253402300799, false},
    {"a second past 9999", "253402300800", false, 0, true},
    {"a sign", "-1", false, 0, true},
    {"a plus", "+5", false, 0, true},
    {"letters after", "5x", false, 0, true},
    {"a space before", " 5", false, 0, true},
    {"a space after", "5 ", false, 0, true},
    {"hexadecimal", "0x10", false, 0, true},
    {"a fraction", "5.0", false, 0, true},
    {"past 64 bits", "99999999999999999999", false, 0, true},
    {"a word", "soon", false, 0, true},
};

class SourceDates : public testing::TestWithParam<SourceDateCase> {};

TEST_P(SourceDates, AreAPlainNumberOfSecondsOrRefused) {
  const SourceDateCase& c = GetParam();
  const SourceDate date = ReadSourceDate(c.Text);
  EXPECT_EQ(date.Set, c.Set);
  EXPECT_EQ(date.Seconds, c.Seconds);
  // Problem must be empty exactly when the row is not refused, so "unset" expects no message
  // although Set is false.
  EXPECT_EQ(date.Problem.empty(), !c.Refused) << date.Problem;
}

INSTANTIATE_TEST_SUITE_P(Table, SourceDates, testing::ValuesIn(SourceDateCases), ByName());

TEST(SourceDateRefusal, ShowsTheValueAndTheRange) {
  EXPECT_EQ(ReadSourceDate("5x").Problem, "'5x' is not a number of seconds from 0 to 253402300799");
  // The hex escape ends at '[', so the text is 1, an ESC byte and [2J; the message must show that
  // byte as \x1B.
  EXPECT_EQ(ReadSourceDate("1\x1b[2J").Problem, "'1\\x1B[2J' is not a number of seconds from 0 to 253402300799");
}

}  // namespace
