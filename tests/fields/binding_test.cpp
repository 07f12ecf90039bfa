/*
 * Checks how a field engine ties form fields to program variables. Binding sets a field's limits,
 * picture and text from the variable, drawing merges the text into the picture, and storing
 * converts the text back into the variable; Display_Fields reloads the texts from the variables.
 * Tests write F(id).Text directly in place of typing. Defaults such as alignment and blank zeros
 * are taken at a field's first bind, so tests that change them create the fields again.
 */
#include <gtest/gtest.h>

#include "fields/dates.h"
#include "fields/field_fixture.h"

// Gives each test four unbound fields at column 10, on the row equal to their id.
struct Binding : FieldFixture {
  Binding() {
    Create_Fields(Eng, 4);
    for (uint8_t id = 1; id <= 4; ++id) Add_Field(Eng, id, 0, 0, 0, 0, 10, id);
  }
};

TEST_F(Binding, NumberLimitsAndDefaultPictures) {
  struct Case {
    const char* Name;
    std::function<void(FieldEngine&)> Bind;
    // Expected limits. A given maximum of 0 or below the minimum counts as none, and the type's
    // largest value takes its place: -60..0 becomes -60..32767, while -70..-60 stays as given.
    int32_t Minimum, Maximum;
    // An empty picture is replaced by one # for each character of the type's longest value: 3 for
    // 255, 6 for -32768, 11 for -2147483648.
    const char* Picture;
  };
  // Static, so that the lambdas can use them without a capture.
  static uint8_t b;
  static uint16_t w;
  static int16_t i;
  static int32_t l;
  const Case cases[] = {
      {"byte 33..255", [](FieldEngine& e) { Bind_Byte(e, 1, b, "", 33, 255); }, 33, 255, "###"},
      {"byte max 0", [](FieldEngine& e) { Bind_Byte(e, 1, b, "", 0, 0); }, 0, 255, "###"},
      {"byte max below min", [](FieldEngine& e) { Bind_Byte(e, 1, b, "", 50, 20); }, 50, 255, "###"},
      {"byte own picture", [](FieldEngine& e) { Bind_Byte(e, 1, b, "#-#", 1, 70); }, 1, 70, "#-#"},
      {"word 0..0", [](FieldEngine& e) { Bind_Word(e, 1, w, "", 0, 0); }, 0, 65535, "#####"},
      {"word max below min", [](FieldEngine& e) { Bind_Word(e, 1, w, "", 9, 8); }, 9, 65535, "#####"},
      {"integer -60..60", [](FieldEngine& e) { Bind_Integer(e, 1, i, "", -60, 60); }, -60, 60, "######"},
      {"integer -60..0", [](FieldEngine& e) { Bind_Integer(e, 1, i, "", -60, 0); }, -60, 32767, "######"},
      {"integer -60..-70", [](FieldEngine& e) { Bind_Integer(e, 1, i, "", -60, -70); }, -60, 32767, "######"},
      {"integer -70..-60", [](FieldEngine& e) { Bind_Integer(e, 1, i, "", -70, -60); }, -70, -60, "######"},
      {"long 0..0", [](FieldEngine& e) { Bind_Long(e, 1, l, "", 0, 0); }, 0, 2147483647, "###########"},
      {"long -9..-10", [](FieldEngine& e) { Bind_Long(e, 1, l, "", -9, -10); }, -9, 2147483647, "###########"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Bind(Eng);
    EXPECT_EQ(F(1).Limits.Minimum, c.Minimum);
    EXPECT_EQ(F(1).Limits.Maximum, c.Maximum);
    EXPECT_EQ(F(1).Picture, c.Picture);
    // The limit counts the places for typed characters and leaves out literals, so "#-#" has 2.
    EXPECT_EQ(F(1).LengthLimit, InputPositions(c.Picture));
  }
}

TEST_F(Binding, StringPicturesAndLengthLimits) {
  std::string six = "abcdef", any = "x";
  Bind_String(Eng, 1, six, "!!!");
  EXPECT_EQ(F(1).Kind, KindText);
  // Binding keeps the whole text even when the picture takes less; drawing cuts it, so the fourth
  // cell below is blank.
  EXPECT_EQ(F(1).Text, "abcdef");
  EXPECT_EQ(F(1).LengthLimit, 3);
  Draw_Field(Eng, 1, false);
  EXPECT_EQ(Row(1, 10, 4), "abc ");
  Bind_String(Eng, 2, any, "");
  EXPECT_EQ(F(2).LengthLimit, 0);
  const std::string wide(100, '*'), long_text(90, 'q');
  std::string big = long_text;
  Bind_String(Eng, 3, big, wide);
  // The picture and its text are both cut to 80 characters.
  EXPECT_EQ(F(3).Picture.size(), 80u);
  EXPECT_EQ(F(3).LengthLimit, 80);
  EXPECT_EQ(F(3).Text, std::string(80, 'q'));
  // @, #, * and ! each take a character, while the parentheses, - and x are literals, which leaves
  // 4.
  Bind_String(Eng, 4, any, "(@#*!)-x");
  EXPECT_EQ(F(4).LengthLimit, 4);
}

TEST_F(Binding, NumberTextsAndBlankWhenZero) {
  uint8_t zero = 0, seven = 7;
  int16_t negative = -60;
  Bind_Byte(Eng, 1, zero, "", 0, 0);
  Bind_Byte(Eng, 2, seven, "", 0, 0);
  Bind_Integer(Eng, 3, negative, "", -60, 60);
  EXPECT_EQ(F(1).Text, "");
  EXPECT_EQ(F(2).Text, "7");
  EXPECT_EQ(F(3).Text, "-60");
  Display_Fields(Eng);
  EXPECT_EQ(Row(1, 10, 3), "   ");
  EXPECT_EQ(Row(2, 10, 3), "7  ");
  EXPECT_EQ(Row(3, 10, 6), "-60   ");
  // A field takes the defaults at its first bind after Create_Fields only.
  Eng.Defaults.BlankWhenZero = false;
  Bind_Byte(Eng, 1, zero, "", 0, 0);
  EXPECT_EQ(F(1).Text, "");
  // The new table needs field 1 added again, and its first bind now sees BlankWhenZero off.
  Create_Fields(Eng, 4);
  Add_Field(Eng, 1, 0, 0, 0, 0, 10, 1);
  Bind_Byte(Eng, 1, zero, "", 0, 0);
  EXPECT_EQ(F(1).Text, "0");
}

TEST(MergePicture, Alignments) {
  struct Case {
    const char* Text;
    const char* Picture;
    // Left-aligned text fills the places from the left and loses its end if too long;
    // right-aligned text fills from the right and loses its start. "123456" in "###" gives 123 or
    // 456. Literals stay put: "a" right-aligned in "*x*x" goes to the second star.
    bool Right;
    const char* Shown;
  };
  const Case cases[] = {
      {"1234", "##-##", false, "12-34"}, {"1234", "##-##", true, "12-34"},
      {"12", "##-##", false, "12-__"},   {"12", "##-##", true, "__-12"},
      {"123456", "###", false, "123"},   {"123456", "###", true, "456"},
      {"ab", "--", false, "--"},         {"ab", "", true, ""},
      {"", "(@@)", false, "(__)"},       {"a", "*x*x", true, "_xax"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Merge_Picture(c.Text, c.Picture, c.Right, '_'), c.Shown) << c.Text << " " << c.Picture;
}

TEST_F(Binding, PlaceCursor) {
  struct Case {
    const char* Text;
    const char* Picture;
    bool Right;
    // Left-aligned, the cursor goes to the place after the text: "12" in "##-##" gives position 3,
    // column 13, past the dash at 12. A full text keeps the last position but the column of the
    // picture's end: "123" in "(###)" gives 3 and 14. Right-aligned, the column is that of the
    // last place and the position is the text length. An empty picture gives column 9, one before
    // the field.
    uint8_t Position, Column;
  };
  const Case cases[] = {
      {"", "###", false, 1, 10},     {"7", "###", false, 2, 11},     {"255", "###", false, 3, 12},
      {"12", "##-##", false, 3, 13}, {"123", "(###)", false, 3, 14}, {"abcdef", "!!!", false, 3, 12},
      {"", "", false, 1, 9},         {"ab", "", false, 0, 9},        {"", "###", true, 0, 12},
      {"12", "##-##", true, 2, 14},  {"12", "(##)", true, 2, 12},    {"", "", true, 0, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Text) + " in " + c.Picture);
    std::string v = c.Text;
    // Must be set before the bind below, which copies it into the new field.
    Eng.Defaults.RightAligned = c.Right;
    Create_Fields(Eng, 1);
    Add_Field(Eng, 1, 0, 0, 0, 0, 10, 1);
    Bind_String(Eng, 1, v, c.Picture);
    EXPECT_EQ(F(1).CursorPosition, c.Position);
    EXPECT_EQ(F(1).CursorColumn, c.Column);
  }
}

TEST_F(Binding, StoreWritesTheTextByKind) {
  uint8_t b = 9;
  uint16_t w = 9;
  int16_t i = 9;
  std::string s = "old";
  Bind_Byte(Eng, 1, b, "", 0, 0);
  Bind_Word(Eng, 2, w, "", 0, 0);
  Bind_Integer(Eng, 3, i, "", 0, 0);
  Bind_String(Eng, 4, s, "****");
  const struct {
    const char* Byte;
    const char* Word;
    const char* Integer;
    // Numbers too large wrap to the type's width: 300 - 256 = 44, 70000 - 65536 = 4464, 40000 -
    // 65536 = -25536. Text that is no number stores 0, $ starts a hex number, and a leading blank
    // is skipped.
    uint8_t B;
    uint16_t W;
    int16_t I;
  } cases[] = {
      {"", "", "", 0, 0, 0},
      {"300", "70000", "40000", 44, 4464, -25536},
      {"$FF", "-1", "-32768", 255, 65535, -32768},
      {"x", "1-2", " 12", 0, 0, 12},
  };
  for (const auto& c : cases) {
    F(1).Text = c.Byte;
    F(2).Text = c.Word;
    F(3).Text = c.Integer;
    // Storing does not apply the limits: the integer's are 0..32767, yet -32768 is stored.
    for (uint8_t id = 1; id <= 3; ++id) Store_Field(Eng, id);
    EXPECT_EQ(b, c.B) << c.Byte;
    EXPECT_EQ(w, c.W) << c.Word;
    EXPECT_EQ(i, c.I) << c.Integer;
  }
  F(4).Text = "new!";
  Store_Field(Eng, 4);
  EXPECT_EQ(s, "new!");
}

TEST_F(Binding, RealFields) {
  double fixed = 3.5, free = 2.25;
  // With 2 decimals the point belongs to the picture, so the text holds the digits alone and 3.5
  // becomes "350". 255 sets no fixed number of decimals, and the point is then part of the text.
  Bind_Real(Eng, 1, fixed, "", 0, 0, 2);
  Bind_Real(Eng, 2, free, "", 0, 0, 255);
  EXPECT_EQ(F(1).Picture, "##########.##");
  EXPECT_TRUE(F(1).RightAligned);
  EXPECT_EQ(F(1).Limits.RealMaximum, RealLargest);
  EXPECT_EQ(F(1).Text, "350");
  EXPECT_EQ(F(2).Text, "2.25");
  // Comes before the loop below, because field 3 is bound there to a variable that lives for one
  // pass, and displaying reads the bound variables.
  Display_Fields(Eng);
  EXPECT_EQ(Row(1, 10, 13), "         3.50");

  const struct {
    double Value;
    uint8_t Decimals;
    const char* Text;
  } loads[] = {{3, 255, "3"}, {-1.5, 2, "-150"}, {0.125, 255, "0.125"}, {2.6, 0, "3"}, {1e-12, 255, "0"}};
  for (const auto& c : loads) {
    double v = c.Value;
    Bind_Real(Eng, 3, v, "", 0, 0, c.Decimals);
    // Values are rounded to the given decimals, so 2.6 with 0 becomes "3"; without a fixed number,
    // 1e-12 is too small to show and becomes "0".
    EXPECT_EQ(F(3).Text, c.Text) << c.Value;
  }

  const struct {
    const char* Text;
    double Value;
  } stores[] = {{".5", 0.5}, {"-.5", -0.5}, {"5.", 5}, {"-2.5E1", -25}, {"", 0}, {"1-", 0}};
  // Digits may be missing on either side of the point and an exponent is accepted; an empty or
  // malformed text stores 0.
  for (const auto& c : stores) {
    F(2).Text = c.Text;
    Store_Field(Eng, 2);
    EXPECT_DOUBLE_EQ(free, c.Value) << c.Text;
  }
  F(1).Text = "12345";
  Store_Field(Eng, 1);
  // The picture puts the point back before the last two digits.
  EXPECT_DOUBLE_EQ(fixed, 123.45);
  F(1).Text = "5";  // shown as "  . 5": a blank inside the number
  Store_Field(Eng, 1);
  EXPECT_DOUBLE_EQ(fixed, 0);
}

TEST_F(Binding, DateFields) {
  uint16_t day = 36524, none = 0;
  Bind_Date(Eng, 1, day, 1, 0, 0);
  // Form 6 shows a four-digit year where form 1 shows two. The latest day 50 lies before the
  // earliest 100, so it becomes 65535.
  Bind_Date(Eng, 2, none, 6, 100, 50);
  EXPECT_EQ(F(1).Picture, "##/##/##");
  EXPECT_EQ(F(1).Text, "010100");
  EXPECT_EQ(F(2).Picture, "##/##/####");
  EXPECT_EQ(F(2).Text, "");
  EXPECT_EQ(F(2).Limits.Earliest, 100);
  EXPECT_EQ(F(2).Limits.Latest, 65535);
  Display_Fields(Eng);
  EXPECT_EQ(Row(1, 10, 8), "01/01/00");
  // Month, day and year without the slashes; the last day of 1999 is one less than 36524.
  F(1).Text = "123199";
  Store_Field(Eng, 1);
  EXPECT_EQ(day, 36523);
  F(1).Text = "";
  // An empty date stores 0, just as 0 loads as an empty text in field 2.
  Store_Field(Eng, 1);
  EXPECT_EQ(day, 0);
}

TEST_F(Binding, DisplayFieldsBringsBackTheVariablesInInactiveColours) {
  uint16_t w = 512;
  std::string s = "keep";
  Bind_Word(Eng, 1, w, "", 0, 0);
  Bind_String(Eng, 2, s, "****");
  // Stands for typed input that was not stored, so that the reload from w and s can be seen.
  F(1).Text = "9";
  F(2).Text = "typed";
  // Drawing one field in active colours does not mark the table as displayed.
  Draw_Field(Eng, 1, true);
  EXPECT_EQ(CellAttr(Con, 10, 1), 0x1F);
  EXPECT_FALSE(Table().Displayed);
  Display_Fields(Eng);
  EXPECT_TRUE(Table().Displayed);
  EXPECT_EQ(F(1).Text, "512");
  EXPECT_EQ(F(2).Text, "keep");
  EXPECT_EQ(Row(1, 10, 5), "512  ");
  EXPECT_EQ(Row(2, 10, 4), "keep");
  for (int col = 10; col < 15; ++col) EXPECT_EQ(CellAttr(Con, col, 1), 0x02);
  // The reload also places the cursor anew, after the three digits of 512.
  EXPECT_EQ(F(1).CursorPosition, 4);
  // Unbound fields show nothing and keep the empty text.
  EXPECT_EQ(F(3).Text, "");
  EXPECT_EQ(Row(3, 10, 1), " ");
}
