/*
 * Drives Edit_Fields with scripted keys and checks what the fields show, what they hold and what
 * reaches the bound variables. A test builds a table, often with Form or One, then Run queues a
 * script and edits until a key, a link of 0 or a hook action ends it. Typed text lives in the
 * field's Text and reaches the variable when it is stored, as by a move or the accept key, so the
 * two are checked apart. Field texts, cursor positions, beep counts and the watch's key numbers
 * carry over from one Run to the next.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "fields/field_fixture.h"

struct Editing : FieldFixture {
  uint8_t Byte = 7;
  std::string Text = "abc";
  int16_t Int = -5;

  // Three fields in a ring: a byte 0..200, a text and an integer -60..60.
  void Form() {
    Create_Fields(Eng, 3);
    // After the field's number come its links up, down, left and right, then column and row. Field
    // 1 goes up or left to 3 and down or right to 2.
    Add_Field(Eng, 1, 3, 2, 3, 2, 10, 3);
    Add_Field(Eng, 2, 1, 3, 1, 3, 10, 4);
    Add_Field(Eng, 3, 2, 1, 2, 1, 10, 5);
    Bind_Byte(Eng, 1, Byte, "", 0, 200);
    Bind_String(Eng, 2, Text, "*****");
    Bind_Integer(Eng, 3, Int, "", -60, 60);
  }

  // One text field at column 10 of row 3, linked to nothing.
  void One(std::string& variable, std::string_view picture, bool right = false) {
    // Set on each call, because the tables of cases run many fields through one engine and a
    // default left by the case before would otherwise apply.
    Eng.Defaults.RightAligned = right;
    Create_Fields(Eng, 1);
    Add_Field(Eng, 1, 0, 0, 0, 0, 10, 3);
    Bind_String(Eng, 1, variable, picture);
  }

  // The whole script is queued before editing starts, so it has to contain what ends editing. Keys
  // left over mean that something earlier in the script ended it.
  void Run(std::string_view script, uint8_t start = 1) {
    PushScript(Plat, script);
    Edit_Fields(Eng, start);
    EXPECT_TRUE(Plat.Keys.empty()) << "editing ended before the script did";
  }
};

TEST_F(Editing, FirstRunDrawsEveryFieldThenOnlyTheStartField) {
  Form();
  // Start field 0, like 9 below, names no field of this table and falls back to field 1.
  Run("<Esc>", 0);
  EXPECT_EQ(Table().CurrentField, 1);
  EXPECT_EQ(Row(3, 10, 3), "7  ");
  EXPECT_EQ(Row(4, 10, 5), "abc  ");
  EXPECT_EQ(Row(5, 10, 6), "-5    ");
  EXPECT_EQ(CellAttr(Con, 10, 3), 0x1F);
  EXPECT_EQ(CellAttr(Con, 10, 4), 0x02);
  EXPECT_EQ(CellAttr(Con, 10, 5), 0x02);
  EXPECT_EQ(CursorColumn(Con), 11);
  EXPECT_EQ(CursorRow(Con), 3);

  // The junk shows what a later run redraws: it survives a run that starts in field 1 and goes
  // when a run starts in field 3.
  PutStringAt(Con, 10, 5, 7, 0, "junk!!");
  Run("<Esc>", 9);
  EXPECT_EQ(Table().CurrentField, 1);
  EXPECT_EQ(Row(5, 10, 6), "junk!!");
  Run("<Esc>", 3);
  EXPECT_EQ(Row(5, 10, 6), "-5    ");
  EXPECT_EQ(CellAttr(Con, 10, 5), 0x1F);
}

TEST_F(Editing, TypingShowsAtOnce) {
  Form();
  Run("<AltD>42<Esc>");
  // The first number counts keys from 0, and the row is the screen as it stood when that key was
  // about to be read. Alt-D is key 0, so at key 2 the "4" is visible and at key 3 the "42".
  EXPECT_EQ(Watch.RowAtKey(2, 3, 10, 3), "4  ");
  EXPECT_EQ(Watch.RowAtKey(3, 3, 10, 3), "42 ");
  EXPECT_EQ(Watch.AttrAtKey(3, 11, 3), 0x1F);
  EXPECT_EQ(Byte, 7);  // Esc stores nothing
}

TEST_F(Editing, CharactersByPictureClass) {
  struct Case {
    const char* Picture;
    const char* Keys;
    const char* Text;
    int Beeps;
  };
  // "#" takes digits, signs such as "-", the point and E; "@" takes letters, space and some
  // punctuation; "*" also takes digits and "~"; "!" turns letters into capitals. The class belongs
  // to the position, so "a" is refused at the start of "#@*" but taken second. Other picture
  // characters are literals that stay out of Text: "-#-" holds just "5".
  const Case cases[] = {
      {"###", "5-.", "5-.", 0}, {"###", "Ee9", "Ee9", 0}, {"###", "x", "", 1},      {"###", " +", "", 2},
      {"@@@", "a,Z", "a,Z", 0}, {"@@@", ":; ", ":; ", 0}, {"@@@", "5", "", 1},      {"@@@", "-", "", 1},
      {"***", "~ 1", "~ 1", 0}, {"!!!", "ab", "AB", 0},   {"!!!", "1?z", "1?Z", 0}, {"#@*", "1a~", "1a~", 0},
      {"#@*", "a", "", 1},      {"-#-", "5", "5", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Picture) + " typed " + c.Keys);
    std::string v;
    One(v, c.Picture);
    const int before = Beeps();
    Run(std::string(c.Keys) + "<Esc>");
    EXPECT_EQ(F(1).Text, c.Text);
    EXPECT_EQ(Beeps() - before, c.Beeps);
  }
}

TEST_F(Editing, InsertAndOverwrite) {
  struct Case {
    const char* Picture;
    const char* Start;
    bool Right;
    bool Insert;
    const char* Keys;
    const char* Text;
    int Beeps;
  };
  // A full field refuses an insertion with a beep, except that a picture of one position replaces
  // its character. In right-aligned fields the cursor stands on a character and insertion goes
  // after it: "12" with Left and 3 gives "132". Home goes to position 0, in front of the text,
  // where overwrite mode still inserts. In an empty field 1 is therefore inserted, then 2 and 3
  // each overwrite it.
  const Case cases[] = {
      {"###", "123", false, true, "4", "123", 1},
      {"###", "", false, true, "1234", "123", 1},
      {"#", "5", false, true, "6", "6", 0},
      {"#", "5", true, true, "67", "7", 0},
      {"###", "12", false, true, "<Home>9", "912", 0},
      {"##-##", "", false, true, "1234", "1234", 0},
      {"###", "12", false, false, "3", "123", 0},
      {"###", "12", false, false, "<Home>9", "92", 0},
      {"###", "123", false, false, "<Home>98", "983", 0},
      {"###", "123", false, false, "4", "124", 0},
      {"####", "12", true, true, "3", "123", 0},
      {"####", "12", true, true, "<Left>3", "132", 0},
      {"####", "12", true, true, "<Home>3", "312", 0},
      {"####", "1234", true, true, "5", "1234", 1},
      {"####", "12", true, false, "<Home>3", "312", 0},
      {"####", "12", true, false, "<Left>98", "98", 0},
      {"####", "", true, false, "123", "3", 0},  // in front once, then over the last
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Start) + " in " + c.Picture + (c.Right ? " right" : " left") +
                 (c.Insert ? " insert " : " overwrite ") + c.Keys);
    std::string v = c.Start;
    One(v, c.Picture, c.Right);
    Table().InsertMode = c.Insert;
    const int before = Beeps();
    Run(std::string(c.Keys) + "<Esc>");
    EXPECT_EQ(F(1).Text, c.Text);
    EXPECT_EQ(Beeps() - before, c.Beeps);
  }
}

TEST_F(Editing, DeletingAtTheEdges) {
  struct Case {
    const char* Start;
    bool Right;
    const char* Keys;
    const char* Text;
  };
  // In left-aligned text backspace removes the character before the cursor and Del the one under
  // it. Right-aligned text starts with the cursor on its last character: in "abc" Del removes "c",
  // but backspace removes "b". At position 0, and for backspace at position 1, nothing is removed.
  const Case cases[] = {
      {"abc", false, "<Home><BS>", "abc"},
      {"abc", false, "<End><Del>", "abc"},
      {"abc", false, "<End><BS>", "ab"},
      {"abc", false, "<Home><Del>", "bc"},
      {"abc", false, "<Home><Right><BS>", "bc"},
      {"abc", false, "<Home><Right><Del>", "ac"},
      {"abc", true, "<BS>", "ac"},
      {"abc", true, "<Del>", "ab"},
      {"abc", true, "<Del><Del><Del><Del>", ""},
      {"abc", true, "<Home><Del>", "abc"},
      {"abc", true, "<Home><BS>", "abc"},
      {"abc", true, "<Left><Left><BS>", "abc"},
      {"abc", true, "<Left><BS>", "bc"},
      {"", false, "<BS><Del>", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Start) + (c.Right ? " right " : " left ") + c.Keys);
    std::string v = c.Start;
    One(v, "*****", c.Right);
    Run(std::string(c.Keys) + "<Esc>");
    EXPECT_EQ(F(1).Text, c.Text);
  }
}

TEST_F(Editing, CursorKeysKeepTheCursorOnItsCharacter) {
  struct Case {
    const char* Picture;
    const char* Start;
    bool Right;
    const char* Keys;
    uint8_t Position, Column;
  };
  // Left-aligned text has positions from 1 to one past its end, but no further than the last place
  // of the picture. Right-aligned "123" fills columns 12 to 14, and Home goes to position 0 in the
  // blank column 11. A full field has no such blank, so Home stops at 1. Of "1234567" five
  // characters fit, so the first one visible is number 3. Literals count as columns but not as
  // positions.
  const Case cases[] = {
      {"#####", "123", false, "", 4, 13},
      {"#####", "123", false, "<Right>", 4, 13},
      {"#####", "123", false, "<Home>", 1, 10},
      {"#####", "123", false, "<Home><Left>", 1, 10},
      {"#####", "123", false, "<Home><End>", 4, 13},
      {"#####", "12345", false, "<Right>", 5, 14},
      {"##-##", "1234", false, "<Left>", 3, 13},
      {"(###)", "123", false, "<Left>", 2, 12},
      {"#####", "123", true, "", 3, 14},
      {"#####", "123", true, "<Right>", 3, 14},
      {"#####", "123", true, "<Left>", 2, 13},
      {"#####", "123", true, "<Home>", 0, 11},
      {"#####", "12345", true, "<Home>", 1, 10},
      {"#####", "123", true, "<Home><Right>", 1, 12},
      {"##-##", "123", true, "<Left><Left>", 1, 11},
      {"#####", "1234567", true, "<Home>", 3, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Start) + " in " + c.Picture + (c.Right ? " right " : " left ") + c.Keys);
    std::string v = c.Start;
    One(v, c.Picture, c.Right);
    Run(std::string(c.Keys) + "<Esc>");
    EXPECT_EQ(F(1).CursorPosition, c.Position);
    EXPECT_EQ(F(1).CursorColumn, c.Column);
    EXPECT_EQ(CursorColumn(Con), c.Column);
  }
}

TEST_F(Editing, InsSwitchesTheModeAndTheCursorShape) {
  for (bool mono : {false, true}) {
    SCOPED_TRACE(mono ? "monochrome" : "colour");
    Con.Mono = mono;
    Form();
    std::vector<std::pair<int, int>> shapes;
    Table().Key_Hook = [&](FieldEngine&, uint8_t&, uint8_t&, uint8_t&) {
      shapes.emplace_back(Con.CursorStart, Con.CursorEnd);
    };
    Run("<Ins><Ins><Ins><Esc>");
    const int under = mono ? 12 : 6, end = mono ? 13 : 7;
    const std::vector<std::pair<int, int>> expected = {{under, end}, {0, end}, {under, end}, {0, end}};
    EXPECT_EQ(shapes, expected);
    EXPECT_FALSE(Table().InsertMode);
    Dispose_fields(Eng);
  }
}

TEST_F(Editing, EraseAllAnsweredNoChangesNothing) {
  Form();
  PutStringAt(Con, 1, 24, 7, 0, std::string(80, '.'));
  Run("<AltD>9<AltE>n<Esc>");
  // Key 3 is the answer "n", so this is the screen with the prompt up: 20 blanks, 39 characters of
  // text and 21 blanks. The dots checked below show that the row beneath the prompt is put back.
  EXPECT_EQ(Watch.RowAtKey(3, 24),
            std::string(20, ' ') + "Erase all entries!  Are you sure? (Y/N)" + std::string(21, ' '));
  EXPECT_EQ(Watch.AttrAtKey(3, 40, 24), 0x4E);
  EXPECT_EQ(Row(24), std::string(80, '.'));
  EXPECT_EQ(F(1).Text, "9");
  EXPECT_EQ(Beeps(), 1);
}

// Y empties every field and stores it, so what the form shows is what its
// variables hold: a number field's empty text is 0. Field 1 becomes current.
TEST_F(Editing, EraseAllConfirmedEmptiesAndStoresEveryFieldAndGoesToFieldOne) {
  Form();
  // The first Tab leaves field 1, the second stores "abcx" in field 2, and the "1" in field 3 is
  // not stored yet when Alt-E is answered. Both stored and unstored entries have to go.
  Run("<Tab>x<Tab><AltD>1<AltE>y<Esc>");
  EXPECT_EQ(Table().CurrentField, 1);
  EXPECT_EQ(Byte, 0);
  EXPECT_EQ(Text, "");
  EXPECT_EQ(Int, 0);
  for (uint8_t id = 1; id <= 3; ++id) EXPECT_EQ(F(id).Text, "") << "field " << int(id);
  EXPECT_EQ(Row(3, 10, 3), "   ");
  EXPECT_EQ(Row(4, 10, 5), "     ");
  EXPECT_EQ(Row(5, 10, 6), "      ");
  EXPECT_EQ(CellAttr(Con, 10, 5), 0x02);
  EXPECT_EQ(CellAttr(Con, 10, 3), 0x1F);
}

// A field that may not be empty keeps what it holds.
TEST_F(Editing, EraseAllKeepsAFieldThatRefusesTheEmptyText) {
  Form();
  F(2).EmptyAllowed = false;
  Run("<AltE>y<Esc>");
  EXPECT_EQ(Text, "abc");
  EXPECT_EQ(F(2).Text, "abc");
  EXPECT_EQ(Byte, 0);
}

TEST_F(Editing, MovesAlongTheLinks) {
  struct Case {
    const char* Key;
    uint8_t Field;
  };
  const Case cases[] = {
      {"<Tab>", 5},      {"<Enter>", 5}, {"<CtrlRight>", 5}, {"<M131>", 5}, {"<M133>", 5}, {"<ShiftTab>", 4},
      {"<CtrlLeft>", 4}, {"<M130>", 4},  {"<Up>", 2},        {"<M128>", 2}, {"<Down>", 3}, {"<M129>", 3},
  };
  // One element more than there are fields, so that a field's number serves as its index.
  std::string v[6];
  Create_Fields(Eng, 5);
  for (uint8_t id = 1; id <= 5; ++id) {
    Add_Field(Eng, id, 2, 3, 4, 5, 10, id);
    Bind_String(Eng, id, v[id], "***");
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Key);
    Run(std::string("<AltD>z") + c.Key + "<Esc>", 1);
    EXPECT_EQ(Table().CurrentField, c.Field);
    EXPECT_EQ(v[1], "z");
    // Emptied again so that the "z" checked in the next case can only come from that case's move.
    v[1].clear();
  }
}

TEST_F(Editing, ARightLinkOfZeroStoresAndEnds) {
  Form();
  // Adding a field again replaces its links but keeps its binding, since the 150 typed below still
  // reaches Byte.
  Add_Field(Eng, 1, 3, 2, 3, 0, 10, 3);
  Run("<AltD>150<Enter>");
  EXPECT_EQ(Byte, 150);
}

TEST_F(Editing, UpToItselfLeavesAndEntersAgain) {
  Form();
  Add_Field(Eng, 2, 2, 3, 1, 3, 10, 4);
  std::vector<std::string> calls;
  Table().Leave_Hook = [&](FieldEngine&, uint8_t& f, uint8_t&) { calls.push_back("leave " + std::to_string(f)); };
  Table().Enter_Hook = [&](FieldEngine&, uint8_t& f, uint8_t&) { calls.push_back("enter " + std::to_string(f)); };
  Run("q<Up><Esc>", 2);
  // Neither starting in field 2 nor ending with Esc calls a hook; the pair comes from the move
  // alone.
  EXPECT_EQ(calls, (std::vector<std::string>{"leave 2", "enter 2"}));
  EXPECT_EQ(Text, "abcq");
  EXPECT_EQ(Table().CurrentField, 2);
}

TEST_F(Editing, AdvanceWhenFullOnlyInInsertMode) {
  // Set before Form, because each field carries a flag of its own, as F(1).AdvanceWhenFull shows
  // further down.
  Eng.Defaults.AdvanceWhenFull = true;
  Form();
  Run("<AltD>12<Esc>");
  EXPECT_EQ(Table().CurrentField, 1);  // "12" does not fill "###"
  Run("<AltD>123<Esc>");
  EXPECT_EQ(Table().CurrentField, 2);
  EXPECT_EQ(Byte, 123);
  Table().InsertMode = false;
  Run("<AltD>123<Esc>", 1);
  EXPECT_EQ(Table().CurrentField, 1);
}

TEST_F(Editing, AcceptKey) {
  Form();
  Run("<AltD>150<F10>");
  EXPECT_EQ(Byte, 150);
  EXPECT_EQ(Beeps(), 0);

  // 250 is over the limit of 200, so the accept key brings up a prompt instead of ending. The
  // space dismisses it and leaves 250 to be corrected; Esc then ends editing without storing.
  Run("<AltD>250<F10> <Esc>");
  EXPECT_EQ(Byte, 150);
  EXPECT_EQ(Beeps(), 2);  // the prompt's, then the refused key's
  EXPECT_EQ(F(1).Text, "250");

  // Enter now stores and ends, where it would otherwise follow the right link.
  Table().AcceptKey = 13;
  Run("z<Enter>", 2);
  EXPECT_EQ(Text, "abcz");
}

TEST_F(Editing, EscKeepsTheVariable) {
  Form();
  Run("<AltD>99<Esc>");
  EXPECT_EQ(Byte, 7);
  EXPECT_EQ(F(1).Text, "99");
  Table().EscAllowed = false;
  // The "99" from the run before is still the field's text, since a new run does not reload it.
  // Esc and mouse code 132 are both refused with a beep, and the accept key then stores 99.
  Run("<Esc><M132><F10>");
  EXPECT_EQ(Byte, 99);
  EXPECT_EQ(Beeps(), 2);
  Table().EscAllowed = true;
  Run("<AltD>5<M132>");
  EXPECT_EQ(Byte, 99);
}

TEST_F(Editing, RefusedMoveKeepsTheUserInTheField) {
  Form();
  // Both moves are refused because 250 exceeds 200. After the first, x dismisses the prompt and
  // editing goes on. After the second, Esc at the prompt reloads 7 from the variable, and it takes
  // another Esc to end editing.
  Run("<AltD>250<Tab>x<AltD>250<Tab><Esc><Esc>");
  EXPECT_EQ(Table().CurrentField, 1);
  EXPECT_EQ(F(1).Text, "7");
  EXPECT_EQ(Byte, 7);
}

TEST_F(Editing, OtherKeysBeep) {
  Form();
  // The hex escape ends at "<". A letter from a to f or a digit right after it would be read as
  // part of the number.
  Run("<F1><PgUp>\x01<Esc>");
  EXPECT_EQ(Beeps(), 3);
  Table().Bell = false;
  Run("x<F1><Esc>");
  // Three beeps make six entries, so a beep is two tones. With Bell off the refused keys are still
  // refused, but silently.
  EXPECT_EQ(Plat.Tones.size(), 6u);  // the three beeps above, none since
}

// Characters above 126 typed into a field (an accented letter in a UTF-8
// terminal) share their numbers with mouse codes and extended keys; typed,
// they are refused like any character the picture does not admit, and the
// field keeps the letters around them.
TEST_F(Editing, TypedCharactersAbove126AreRefused) {
  const struct {
    const char* Name;
    uint8_t Char;
  } typed[] = {
      {"u umlaut, mouse moved down", 129},
      {"a umlaut, right button", 132},
      {"a acute, Alt-D", 160},
      {"e acute, mouse moved left", 130},
      {"A ring, Shift-Tab", 143},
      {"AE, Alt-E", 146},
      {"left button", 133},
      {"y umlaut", 152},
      {"no-break space", 255},
  };
  for (const auto& t : typed) {
    SCOPED_TRACE(t.Name);
    Text = "";
    Form();
    const int before = Beeps();
    // The byte goes into the script raw, as a typed character, and not as a named key in angle
    // brackets. Enter must still store "ab" and move on to field 3, which shows that the refused
    // byte did nothing else.
    Run("a" + std::string(1, static_cast<char>(t.Char)) + "b<Enter><Esc>", 2);
    EXPECT_EQ(Text, "ab");
    EXPECT_EQ(Table().CurrentField, 3);
    EXPECT_EQ(Beeps() - before, 1);
    Dispose_fields(Eng);
  }
}

// Refused characters of a paste each ring the bell, but none waits out its
// tone behind the ones still to come; a key not yet typed still waits.
TEST_F(Editing, TheBellDoesNotHoldUpKeysAlreadyTyped) {
  Form();
  Run(std::string(1000, 'x') + "<Esc>");
  EXPECT_EQ(Beeps(), 1000);
  EXPECT_EQ(Plat.Waited, 0u);
  // The x arrives 1000 ms from now and Esc another 1000 ms later. When the bell rings for x no key
  // is waiting, so its 150 ms are waited out, unlike the thousand beeps above that had keys queued
  // behind them.
  Plat.TypingAtMs = Plat.Clock + 1000;
  PushScript(Plat, "x");
  Plat.TypingAtMs += 1000;
  Run("<Esc>");
  EXPECT_EQ(Beeps(), 1001);
  EXPECT_EQ(Plat.Waited, 150u);
}

TEST_F(Editing, KeyHookChangesKeysAndFields) {
  Form();
  // A key set to 0 is dropped without a beep. Changing the field moves first and then hands the
  // key to the new field: "g" stores 5 in Byte, goes to field 3 and is refused there, and the
  // final 3 is added to "-5".
  Table().Key_Hook = [](FieldEngine&, uint8_t& key, uint8_t& field, uint8_t&) {
    if (key == 'z') key = '5';
    if (key == 'q') key = 0;
    if (key == 'g') field = 3;
    if (key == 'h') field = 9;  // no such field: ignored
  };
  Run("<AltD>zq<F1>gh3<Esc>");
  EXPECT_EQ(Byte, 5);
  EXPECT_EQ(Beeps(), 3);  // F1, and "g" and "h" typed into the integer field
  EXPECT_EQ(Table().CurrentField, 3);
  EXPECT_EQ(F(3).Text, "-53");

  Table().Key_Hook = [](FieldEngine&, uint8_t& key, uint8_t& field, uint8_t&) {
    if (key == '!') field = 0;  // like a link of 0
  };
  Run("<AltD>4!", 3);
  EXPECT_EQ(Int, 4);
}

TEST_F(Editing, HookActions) {
  Form();
  // Action 1 reloads the current field, 2 reloads all fields, 99 reloads them and ends, and 7 does
  // nothing. The key is cleared so that the letter is not typed into the field as well.
  Table().Key_Hook = [](FieldEngine&, uint8_t& key, uint8_t&, uint8_t& action) {
    if (key < 'a' || key > 'd') return;
    action = key == 'a' ? 1 : key == 'b' ? 2 : key == 'c' ? 99 : 7;
    key = 0;
  };
  // Displayed beforehand so that the run below is not the first one, which draws every field; the
  // 55 set by hand must survive a reload of field 1 alone.
  Display_Fields(Eng);
  F(3).Text = "55";
  Run("<AltD>9a<Esc>");  // reload the current field
  EXPECT_EQ(F(1).Text, "7");
  EXPECT_EQ(F(3).Text, "55");
  Run("<AltD>9d<Esc>");  // no such action
  EXPECT_EQ(F(1).Text, "9");
  Run("b<Esc>");  // reload all
  EXPECT_EQ(F(1).Text, "7");
  EXPECT_EQ(F(3).Text, "-5");
  Run("<AltD>9c");  // reload all and end: nothing stored
  EXPECT_EQ(Byte, 7);
  EXPECT_EQ(F(1).Text, "7");
}

TEST_F(Editing, EnterAndLeaveHooksRedirect) {
  Form();
  std::string seen;
  // A redirect calls the hook again for the new field: Tab to 2 gives "e2", the change to 3 gives
  // "e3". The start field gives no call, so "e1" is missing.
  Table().Enter_Hook = [&](FieldEngine&, uint8_t& f, uint8_t&) {
    seen += "e" + std::to_string(f);
    if (f == 2) f = 3;
    if (f == 1) f = 40;  // no such field: stays at 1
  };
  Run("<Tab><Esc>");
  EXPECT_EQ(Table().CurrentField, 3);
  EXPECT_EQ(seen, "e2e3");
  Run("<Tab><Esc>", 3);
  EXPECT_EQ(Table().CurrentField, 1);
  Table().Enter_Hook = nullptr;
  // Both conditions hold in one call when field 1 is left: the first sets f to 3, and the second
  // then sees 3 and asks to end. The 8 is stored by then, but the move to 3 is not made.
  Table().Leave_Hook = [](FieldEngine&, uint8_t& f, uint8_t& action) {
    if (f == 1) f = 3;
    if (f == 3) action = 99;
  };
  Run("<AltD>8<Tab>");
  EXPECT_EQ(Table().CurrentField, 1);  // the action ended editing before the move
  EXPECT_EQ(Byte, 8);
  Table().Leave_Hook = [](FieldEngine&, uint8_t& f, uint8_t&) { f = 50; };  // no such field: ignored
  Run("<Tab><Esc>");
  EXPECT_EQ(Table().CurrentField, 2);
}

TEST_F(Editing, MessagesShowWhileTheFieldIsCurrent) {
  Form();
  PutStringAt(Con, 1, 20, 7, 0, std::string(80, '.'));
  // A column of 0 centres the message: (80 - 12) / 2 = 34.
  Add_Message(Eng, 2, "Help for two", 0, 20);
  Run("<Tab>x<Tab><Esc>");
  EXPECT_EQ(F(2).MessageColumn, 34);
  EXPECT_EQ(Watch.RowAtKey(1, 20, 34, 12), "Help for two");
  EXPECT_EQ(Watch.AttrAtKey(1, 34, 20), 0x4E);
  EXPECT_EQ(Row(20), std::string(80, '.'));
  // A confirmed Alt-E makes field 1 current, so field 2's message goes.
  Run("<Tab><AltE>y<Esc>", 1);
  EXPECT_EQ(Table().CurrentField, 1);
  EXPECT_EQ(Row(20), std::string(80, '.'));
  // The current field's message stays after editing ends.
  Run("<Esc>", 2);
  EXPECT_EQ(Row(20, 34, 12), "Help for two");
}

TEST_F(Editing, AllowedAndForbiddenCharacters) {
  std::string v;
  One(v, "*****");
  // With the set emptied first, just "1" and "2" get through. It applies to extended keys too,
  // which is why Home beeps.
  F(1).Allowed.reset();
  for (char c : std::string("12")) F(1).Allowed.set(static_cast<uint8_t>(c));
  Run("1x2<Home><Left><Esc>");
  EXPECT_EQ(F(1).Text, "12");
  EXPECT_EQ(Beeps(), 2);  // "x" and Home; Left is an editing key
  EXPECT_EQ(F(1).CursorPosition, 2);

  F(1).Allowed = NoCharRestriction();
  F(1).Forbidden.set('x');
  // The cursor is still at position 2 from the run before, so 3 goes between "1" and "2". The
  // forbidden x is dropped without a beep, unlike a character that is missing from Allowed.
  Run("x3<Esc>");
  EXPECT_EQ(F(1).Text, "132");
  EXPECT_EQ(Beeps(), 2);
}

TEST_F(Editing, EraseOnFirstKey) {
  Eng.Defaults.EraseOnFirstKey = true;
  Form();
  Run("<Tab>xy<Esc>");
  EXPECT_EQ(F(2).Text, "xy");
  // Starting a run in the field arms the erasing again, so z replaces "xy". In the last run Left
  // disarms it and moves in front of "z", where q is inserted.
  Run("z<Esc>", 2);
  EXPECT_EQ(F(2).Text, "z");
  Run("<Left>q<Esc>", 2);  // a cursor key first: the text is kept
  EXPECT_EQ(F(2).Text, "qz");
}

TEST_F(Editing, NothingToEdit) {
  Edit_Fields(Eng, 1);  // no table yet
  Create_Tables(Eng, 2);
  Edit_Fields(Eng, 1);  // a table without fields
  EXPECT_EQ(Watch.Shown.size(), 0u);
  EXPECT_FALSE(Table().Displayed);
}

// A move refused with Esc at the prompt reloads the text; the screen must show
// the reloaded text before the next key, also when the move came from
// advance when full or from the Key_Hook with a key the field then drops.
TEST_F(Editing, ReloadAfterARefusedMoveShowsAtOnce) {
  Eng.Defaults.AdvanceWhenFull = true;
  Form();
  Run("<AltD>250<Esc><Esc>");
  EXPECT_EQ(F(1).Text, "7");
  EXPECT_EQ(Watch.RowAtKey(5, 3, 10, 3), "7  ");

  // With the advance off and digits alone allowed, the move can come only from the hook, and the
  // field drops the x that caused it.
  F(1).AdvanceWhenFull = false;
  F(1).Allowed.reset();
  for (char c = '0'; c <= '9'; ++c) F(1).Allowed.set(static_cast<uint8_t>(c));
  Table().Key_Hook = [](FieldEngine&, uint8_t& key, uint8_t& f, uint8_t&) {
    if (key == 'x') f = 2;
  };
  Run("<AltD>250x<Esc><Esc>");
  EXPECT_EQ(F(1).Text, "7");
  // Key numbers run on across runs: the first script had six keys, and the last Esc is number 6,
  // from 0, in the second.
  EXPECT_EQ(Watch.RowAtKey(6 + 6, 3, 10, 3), "7  ");
}
