/*
 * Checks how Validate_Field judges the text of one field by the kind and limits bound to it, and
 * what the user sees when it refuses. Each case binds a variable, writes the field's text directly
 * and validates it. A refused text brings up a prompt on the message row that waits for a key, so
 * a key must be queued beforehand; Esc there reloads the variable, while the other keys tried
 * leave the text for correction. The last test carries accepted texts on through Store_Field and
 * Load_Field and validates them again.
 */
#include <gtest/gtest.h>

#include <functional>

#include "fields/field_fixture.h"

namespace {

// One variable for each kind of bind used here. The field keeps hold of the variable, as
// Store_Field later writes to it, so a Vars must outlive the use of its binding.
struct Vars {
  uint8_t Byte = 176;
  uint16_t Word = 7;
  int16_t Integer = 5;
  int32_t Long = 3;
  double Real = 1.5;
  uint16_t Day = 36530;
  std::string Text = "t";
};

// Centred in 80 columns, the odd space on the right.
std::string Centred(const std::string& text) {
  // Whole division puts the odd space on the right: 55 characters get 12 spaces before and 13
  // after. The text must not pass 80 characters, or the unsigned subtraction wraps.
  const size_t left = (80 - text.size()) / 2;
  return std::string(left, ' ') + text + std::string(80 - left - text.size(), ' ');
}

const std::string InvalidNumber = "Invalid number - press any key ... and make correction!";

std::string Range(const std::string& min, const std::string& max) {
  return "Error value must be in the range " + min + " to " + max + " - press any key & correct";
}

}  // namespace

struct Validation : FieldFixture {
  Vars V;
  Validation() {
    Create_Fields(Eng, 1);
    Add_Field(Eng, 1, 0, 0, 0, 0, 20, 5);
    // Dots on row 24, the default message row, let a test see that the prompt puts back what it
    // covered.
    PutStringAt(Con, 1, 24, 7, 0, std::string(80, '.'));
  }
};

TEST_F(Validation, RefusedTextsGetTheirPromptCentredOnTheMessageRow) {
  struct Case {
    const char* Name;
    std::function<void(FieldEngine&, Vars&)> Bind;
    const char* Text;
    std::string Prompt;  // empty: accepted without a prompt
  };
  // Limits of 0 and 0 leave a word its whole range, so $10000 is told 0 to 65535. With 2 fixed
  // decimals the last two digits are the fraction: 12345 reads as 123.45, above 100, -050 as
  // -0.50, and 5 alone is too short to read. A text that can't be read gets the invalid number
  // prompt whatever the limits, as 2147483648 does for a long. The long range prompt has 63 + 11 +
  // 10 = 84 characters and loses its last four.
  const Case cases[] = {
      {"byte in range", [](FieldEngine& e, Vars& v) { Bind_Byte(e, 1, v.Byte, "", 33, 255); }, "255", ""},
      {"byte below", [](FieldEngine& e, Vars& v) { Bind_Byte(e, 1, v.Byte, "", 33, 255); }, "20", Range("33", "255")},
      {"byte above", [](FieldEngine& e, Vars& v) { Bind_Byte(e, 1, v.Byte, "", 33, 255); }, "256", Range("33", "255")},
      {"integer above", [](FieldEngine& e, Vars& v) { Bind_Integer(e, 1, v.Integer, "", -60, 60); }, "61",
       Range("-60", "60")},
      {"integer below", [](FieldEngine& e, Vars& v) { Bind_Integer(e, 1, v.Integer, "", -60, 60); }, "-61",
       Range("-60", "60")},
      {"integer at minimum", [](FieldEngine& e, Vars& v) { Bind_Integer(e, 1, v.Integer, "", -60, 60); }, "-60", ""},
      {"word with a minus inside", [](FieldEngine& e, Vars& v) { Bind_Word(e, 1, v.Word, "", 0, 0); }, "1-2",
       InvalidNumber},
      {"word in hex", [](FieldEngine& e, Vars& v) { Bind_Word(e, 1, v.Word, "*****", 0, 0); }, "$FFFF", ""},
      {"word in hex above", [](FieldEngine& e, Vars& v) { Bind_Word(e, 1, v.Word, "******", 0, 0); }, "$10000",
       Range("0", "65535")},
      {"word with leading spaces", [](FieldEngine& e, Vars& v) { Bind_Word(e, 1, v.Word, "*****", 0, 0); }, "  +12",
       ""},
      {"word with a trailing space", [](FieldEngine& e, Vars& v) { Bind_Word(e, 1, v.Word, "*****", 0, 0); }, "12 ",
       InvalidNumber},
      {"sign alone", [](FieldEngine& e, Vars& v) { Bind_Word(e, 1, v.Word, "*****", 0, 0); }, "-", InvalidNumber},
      {"long at its largest", [](FieldEngine& e, Vars& v) { Bind_Long(e, 1, v.Long, "", 0, 0); }, "2147483647", ""},
      {"long too large to read", [](FieldEngine& e, Vars& v) { Bind_Long(e, 1, v.Long, "", 0, 0); }, "2147483648",
       InvalidNumber},
      {"long too small to read", [](FieldEngine& e, Vars& v) { Bind_Long(e, 1, v.Long, "", -5, 0); }, "-2147483648",
       InvalidNumber},
      {"long range cut to 80", [](FieldEngine& e, Vars& v) { Bind_Long(e, 1, v.Long, "", -2147483647, 2147483646); },
       "2147483647", Range("-2147483647", "2147483646").substr(0, 80)},
      {"text", [](FieldEngine& e, Vars& v) { Bind_String(e, 1, v.Text, "****"); }, "1-2", ""},
      {"real in range", [](FieldEngine& e, Vars& v) { Bind_Real(e, 1, v.Real, "", 0, 100, 255); }, "50.5", ""},
      {"real above", [](FieldEngine& e, Vars& v) { Bind_Real(e, 1, v.Real, "", 0, 100, 255); }, "1e3",
       Range("0", "100")},
      {"real with two points", [](FieldEngine& e, Vars& v) { Bind_Real(e, 1, v.Real, "", 0, 100, 255); }, "1.2.3",
       InvalidNumber},
      {"real fixed above", [](FieldEngine& e, Vars& v) { Bind_Real(e, 1, v.Real, "", -1, 100, 2); }, "12345",
       Range("-1.00", "100.00")},
      {"real fixed in range", [](FieldEngine& e, Vars& v) { Bind_Real(e, 1, v.Real, "", -1, 100, 2); }, "-050", ""},
      {"real fixed too few digits", [](FieldEngine& e, Vars& v) { Bind_Real(e, 1, v.Real, "", 0, 100, 2); }, "5",
       InvalidNumber},
      {"date in range", [](FieldEngine& e, Vars& v) { Bind_Date(e, 1, v.Day, 1, 36524, 36889); }, "070400", ""},
      {"date before", [](FieldEngine& e, Vars& v) { Bind_Date(e, 1, v.Day, 1, 36524, 36889); }, "123199",
       Range("01/01/00", "12/31/00")},
      {"date invalid", [](FieldEngine& e, Vars& v) { Bind_Date(e, 1, v.Day, 1, 36524, 36889); }, "023000",
       "Error format is MM/DD/YY  - press any key ... and make correction!"},
      {"date invalid, full years", [](FieldEngine& e, Vars& v) { Bind_Date(e, 1, v.Day, 6, 0, 0); }, "3104",
       "Error format is DD/MM/YYYY  - press any key ... and make correction!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Vars vars;
    c.Bind(Eng, vars);
    F(1).Text = c.Text;
    const uint8_t position = F(1).CursorPosition, column = F(1).CursorColumn;
    // Keys and beeps add up over the cases, so each case counts from where the one before left
    // off.
    const size_t keys = Watch.Shown.size();
    const int beeps = Beeps();
    PushChars(Plat, " ");
    const uint8_t result = Validate_Field(Eng, 1);
    if (c.Prompt.empty()) {
      EXPECT_EQ(result, FieldAccepted);
      EXPECT_EQ(Beeps(), beeps);
      // An accepted text asks for no key, so the queued space is dropped before the next case
      // could read it.
      Plat.Keys.clear();
      continue;
    }
    EXPECT_EQ(result, FieldRefused);
    EXPECT_EQ(Beeps(), beeps + 1);
    ASSERT_EQ(Watch.Shown.size(), keys + 1);
    EXPECT_EQ(Watch.RowAtKey(keys, 24), Centred(c.Prompt));
    // 0x4E is colour 14 on 4, the table's default message colours; checking both ends shows that
    // the padding is coloured too.
    EXPECT_EQ(Watch.AttrAtKey(keys, 1, 24), 0x4E);
    EXPECT_EQ(Watch.AttrAtKey(keys, 80, 24), 0x4E);
    EXPECT_EQ(Row(24), std::string(80, '.'));
    EXPECT_EQ(F(1).Text, c.Text);
    EXPECT_EQ(F(1).CursorPosition, position);
    EXPECT_EQ(F(1).CursorColumn, column);
  }
}

TEST_F(Validation, EscAtThePromptReloadsTheVariable) {
  Bind_Byte(Eng, 1, V.Byte, "", 33, 255);
  F(1).Text = "20";
  // Set away from where reloading must leave it: on the last of the three characters, position 3,
  // which is column 20 + 3 - 1 = 22.
  F(1).CursorPosition = 1;
  PushKey(Plat, 27);
  EXPECT_EQ(Validate_Field(Eng, 1), FieldReloaded);
  EXPECT_EQ(F(1).Text, "176");
  EXPECT_EQ(F(1).CursorPosition, 3);
  EXPECT_EQ(F(1).CursorColumn, 22);
  EXPECT_EQ(V.Byte, 176);
}

TEST_F(Validation, EmptyTextsPassOnlyWhileEmptyIsAllowed) {
  Bind_Word(Eng, 1, V.Word, "", 5, 9);
  F(1).Text = "";
  // No key is queued here: an empty number passes without a prompt, although the limits are 5 to
  // 9.
  EXPECT_EQ(Validate_Field(Eng, 1), FieldAccepted);
  F(1).EmptyAllowed = false;
  PushChars(Plat, "x");
  EXPECT_EQ(Validate_Field(Eng, 1), FieldRefused);
  EXPECT_EQ(Watch.RowAtKey(0, 24), Centred(InvalidNumber));
  Bind_String(Eng, 1, V.Text, "***");
  F(1).Text = "";
  // Refusing empty texts has an effect on the number above but not on a string, which still
  // passes.
  F(1).EmptyAllowed = false;
  EXPECT_EQ(Validate_Field(Eng, 1), FieldAccepted);
}

TEST_F(Validation, PromptFollowsTheTableSettings) {
  Table().Bell = false;
  Table().MessageRow = 3;
  Table().MessageForeground = 0;
  Table().MessageBackground = 7;
  PushMouse(Plat, MouseLeftButton);
  EXPECT_EQ(Field_Prompt(Eng, "odd"), MouseLeftButton);
  EXPECT_EQ(Beeps(), 0);
  EXPECT_TRUE(Plat.Tones.empty());
  EXPECT_EQ(Watch.RowAtKey(0, 3), std::string(38, ' ') + "odd" + std::string(39, ' '));
  EXPECT_EQ(Watch.AttrAtKey(0, 1, 3), 0x70);

  Table().Bell = true;
  // 85 characters are 5 too many. Centring drops 2 on the left and 3 on the right, which leaves
  // just the 80 m's.
  const std::string wide = "ab" + std::string(80, 'm') + "xyz";
  Plat.TypingAtMs = Plat.Clock + 1000;  // typed once the prompt is there
  PushChars(Plat, "y");
  EXPECT_EQ(Field_Prompt(Eng, wide), 'y');
  EXPECT_EQ(Watch.RowAtKey(1, 3), wide.substr(2, 80));
  // The beep is two entries, 750 Hz and then 0 for off; the platform's clock puts 150 ms between
  // them.
  ASSERT_EQ(Plat.Tones.size(), 2u);
  EXPECT_EQ(Plat.Tones[0].Hertz, 750);
  EXPECT_EQ(Plat.Tones[1].Hertz, 0);
  EXPECT_EQ(Plat.Tones[1].AtMs - Plat.Tones[0].AtMs, 150u);
}

// A text that passes is stored as the value validation read it as, in every
// spelling validation takes, and shows again as a text that passes.
TEST_F(Validation, WhatPassesIsStoredAsItWasRead) {
  struct Case {
    const char* Name;
    std::function<void(FieldEngine&, Vars&)> Bind;
    const char* Text;
    // Reads the bound variable back as a double, which holds each of these integer kinds exactly,
    // so one table serves them all.
    std::function<double(const Vars&)> Stored;
    double Value;
  };
  const auto byte = [](const Vars& v) { return double(v.Byte); };
  const auto word = [](const Vars& v) { return double(v.Word); };
  const auto integer = [](const Vars& v) { return double(v.Integer); };
  const auto whole = [](const Vars& v) { return double(v.Long); };
  const auto real = [](const Vars& v) { return v.Real; };
  const auto day = [](const Vars& v) { return double(v.Day); };
  // -$3C is hex for -60, and -050 with 2 decimals is -0.50. The date 070400 is 4 July 2000, 185
  // days after 36524, which the range prompt above shows as 01/01/00: 36709.
  const Case cases[] = {
      {"byte with leading zeros", [](FieldEngine& e, Vars& v) { Bind_Byte(e, 1, v.Byte, "", 1, 70); }, "007", byte, 7},
      {"word after spaces", [](FieldEngine& e, Vars& v) { Bind_Word(e, 1, v.Word, "*****", 0, 0); }, "  +12", word, 12},
      {"word in hex", [](FieldEngine& e, Vars& v) { Bind_Word(e, 1, v.Word, "*****", 0, 0); }, "$FFFF", word, 65535},
      {"integer in negative hex", [](FieldEngine& e, Vars& v) { Bind_Integer(e, 1, v.Integer, "****", -60, 60); },
       "-$3C", integer, -60},
      {"long at its smallest", [](FieldEngine& e, Vars& v) { Bind_Long(e, 1, v.Long, "", -2147483647, 0); },
       "-2147483647", whole, -2147483647},
      {"real without a leading digit", [](FieldEngine& e, Vars& v) { Bind_Real(e, 1, v.Real, "", -9, 9, 255); }, "-.5",
       real, -0.5},
      {"real with a trailing point", [](FieldEngine& e, Vars& v) { Bind_Real(e, 1, v.Real, "", 0, 9, 255); }, "5.",
       real, 5},
      {"real with an exponent", [](FieldEngine& e, Vars& v) { Bind_Real(e, 1, v.Real, "", -100, 0, 255); }, "-2.5E1",
       real, -25},
      {"real with fixed decimals", [](FieldEngine& e, Vars& v) { Bind_Real(e, 1, v.Real, "", -1, 100, 2); }, "-050",
       real, -0.5},
      {"date", [](FieldEngine& e, Vars& v) { Bind_Date(e, 1, v.Day, 1, 36524, 36889); }, "070400", day, 36709},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Vars vars;
    c.Bind(Eng, vars);
    F(1).Text = c.Text;
    // Storing is meant for an accepted text, so a refusal ends the test here instead of going on
    // to compare a value that was never validated.
    ASSERT_EQ(Validate_Field(Eng, 1), FieldAccepted);
    Store_Field(Eng, 1);
    EXPECT_DOUBLE_EQ(c.Stored(vars), c.Value);
    // Load_Field writes the text afresh from the variable, so its spelling can differ from the one
    // typed; that text must pass too.
    Load_Field(Eng, 1);
    EXPECT_EQ(Validate_Field(Eng, 1), FieldAccepted) << F(1).Text;
    EXPECT_TRUE(Plat.Keys.empty());
    EXPECT_EQ(Beeps(), 0);
  }
}
