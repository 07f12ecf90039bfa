/*
 * Checks the conversion of 16-bit day numbers to date text and back in six text formats, and the
 * functions that read day, month and year out of such text. Tables of chosen cases fix the
 * landmarks and odd inputs, while one test walks the day numbers 1 to 65535 there and back. Day 0
 * is 1 January 1900 when read from text, yet it shows as a blank date, so that walk starts at 1.
 */
#include "fields/dates.h"

#include <gtest/gtest.h>

#include <string>

// Day 59 is 1 March because 1900 has no 29 February; 36524 is 100 years of 365 days plus the 24
// leap days from 1904 to 1996.
TEST(DayNumberToText, Landmarks) {
  struct Case {
    uint16_t Day;
    uint8_t Format;
    const char* Text;
  };
  const Case cases[] = {
      {0, 1, "  /  /  "},       {0, 2, "  /  /    "},     {0, 3, "  /  "},        {0, 4, "  /    "},
      {0, 5, "  /  /  "},       {0, 6, "  /  /    "},     {0, 7, "  /  "},        {1, 1, "01/02/00"},
      {30, 2, "01/31/1900"},    {31, 2, "02/01/1900"},    {58, 2, "02/28/1900"},  {59, 2, "03/01/1900"},
      {36524, 1, "01/01/00"},   {36524, 2, "01/01/2000"}, {36524, 5, "01/01/00"}, {36523, 6, "31/12/1999"},
      {36583, 6, "29/02/2000"}, {65535, 6, "06/06/2079"}, {65535, 3, "06/79"},    {65535, 4, "06/2079"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DayNumberToText(c.Day, c.Format), c.Text) << "day " << c.Day << " format " << int(c.Format);
}

// Every day number shown in a full-year format reads back as itself, is a
// valid date while its year is at most 2078, and is the day after the one
// before it.
TEST(DayNumberToText, EveryDayReadsBackAsItself) {
  // A format with a two-digit year would not do here, since 1977 and 2077 both show as 77.
  for (const uint8_t format : {uint8_t{2}, uint8_t{6}}) {
    std::string previous = DayNumberToText(1, format);
    // A 16-bit counter would wrap to 0 after 65535 and the loop would not end.
    for (uint32_t n = 1; n <= 65535; ++n) {
      const std::string text = DayNumberToText(static_cast<uint16_t>(n), format);
      ASSERT_EQ(DateToDayNumber(text, format), n) << text;
      ASSERT_EQ(IsValidDate(text, format), DateYear(text, format) <= 2078) << text;
      if (n > 1) {
        const bool sameMonth = DateMonth(text, format) == DateMonth(previous, format);
        ASSERT_EQ(DateDay(text, format), sameMonth ? DateDay(previous, format) + 1 : 1) << text;
      }
      previous = text;
    }
  }
}

TEST(DateParts, TwoDigitYearsAndMissingDigits) {
  // The century turns between 77 and 78. A four-digit year below 1000 is widened too: 0999 gives
  // 999 + 1900 = 2899.
  EXPECT_EQ(DateYear("010177", 1), 2077);
  EXPECT_EQ(DateYear("010178", 1), 1978);
  EXPECT_EQ(DateYear("01010077", 2), 2077);
  EXPECT_EQ(DateYear("01010999", 2), 2899);
  EXPECT_EQ(DateYear("01011000", 2), 1000);
  // Fewer digits than the format wants: the text's last character stands in.
  EXPECT_EQ(DateMonth("1231", 1), 12);
  EXPECT_EQ(DateDay("1231", 1), 31);
  // Digits 5 and 6 are both missing, so each reads as the final 1 and the year is 11.
  EXPECT_EQ(DateYear("1231", 1), 2011);
  EXPECT_TRUE(IsValidDate("1231", 1));
  EXPECT_EQ(DateDigit("12/3", 4), '3');
  EXPECT_EQ(DateDigit("", 1), '\0');
  // No digits: everything reads as 0, and the year widens to 2000.
  EXPECT_EQ(DateDay("ab/cd", 1), 0);
  EXPECT_EQ(DateMonth("ab/cd", 1), 0);
  EXPECT_EQ(DateYear("", 2), 2000);
  EXPECT_FALSE(IsValidDate("ab/cd", 1));
  // A blank between digits does not read as a number.
  EXPECT_EQ(DateMonth("1 ", 1), 0);
  // Format 3 holds no day, so the day reads as 1.
  EXPECT_EQ(DateDay("0315", 3), 1);
}

TEST(IsValidDate, Calendar) {
  struct Case {
    const char* Text;
    uint8_t Format;
    bool Valid;
  };
  // 1 January 2079 is refused although it has a day number, because 2078 is the last valid year.
  const Case cases[] = {
      {"022900", 1, true},    {"022996", 1, true},   {"02291900", 2, false}, {"022999", 1, false},
      {"290200", 5, true},    {"043000", 1, true},   {"043100", 1, false},   {"31122078", 6, true},
      {"01012079", 2, false}, {"013100", 1, true},   {"003100", 1, false},   {"130100", 1, false},
      {"0032", 1, false},     {"1200", 3, true},     {"002000", 4, false},   {"06301977", 2, true},
      {"09312000", 2, false}, {"11302000", 2, true}, {"02282100", 2, false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidDate(c.Text, c.Format), c.Valid) << c.Text;
}

TEST(DateToDayNumber, Formats) {
  struct Case {
    const char* Text;
    uint8_t Format;
    uint16_t Day;
  };
  // Text without a day counts as the first of its month. 02/01/00 is 36524 + 31 = 36555.
  const Case cases[] = {
      {"01011900", 2, 0},     {"01021900", 2, 1},     {"02011900", 2, 31},    {"03011900", 2, 59},
      {"0100", 3, 36524},     {"012000", 4, 36524},   {"01012000", 6, 36524}, {"311299", 5, 36523},
      {"02/01/00", 1, 36555}, {"06062079", 2, 65535},
  };
  for (const Case& c : cases) EXPECT_EQ(DateToDayNumber(c.Text, c.Format), c.Day) << c.Text;
}
