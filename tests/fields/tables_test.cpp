/*
 * Checks how the field engine makes, places, switches and disposes of its field tables, how it
 * counts their bytes in HeapFree, and how misuse ends the program. The first tests drive one
 * engine in the test process and read its state back after each call; Table() gives whichever
 * table is current, so it follows Activate_Table. The stop cases run each misuse in a child
 * process, because a stop ends the process, and judge it by what the terminal clean-up reports of
 * the screen.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "fields/field_fixture.h"
#include "process/program_stop.h"

using Tables = FieldFixture;

// Ids run from 0 to the count, so 40 fields take 41 records. By the sizes the stop cases expect,
// 196 bytes for a table and 342 for a record, that is 196 + 41 * 342 = 14218 bytes off HeapFree.
// No Create_Tables came first, so Create_Fields makes the single table itself.
TEST_F(Tables, FirstCreateFieldsMakesOneTableAndCountPlusOneRecords) {
  const uint32_t heap = Eng.HeapFree;
  Create_Fields(Eng, 40);
  EXPECT_TRUE(Eng.TablesCreated);
  EXPECT_EQ(Eng.NumberOfTables, 1);
  EXPECT_EQ(Eng.CurrentTable, 1);
  EXPECT_EQ(Eng.Tables[2], nullptr);
  for (int i = 0; i <= 40; ++i) EXPECT_NE(Table().Fields[i], nullptr) << i;
  EXPECT_EQ(Table().FieldCount, 40);
  EXPECT_TRUE(Table().FieldsCreated);
  EXPECT_EQ(Eng.HeapFree, heap - TableBytes - 41 * RecordBytes);
  EXPECT_EQ(F(7).MessageColumn, 81);
  EXPECT_EQ(F(7).Kind, KindUnbound);
}

TEST_F(Tables, SecondCreateFieldsGivesFreshRecordsAndKeepsTheSettings) {
  Create_Fields(Eng, 40);
  // Taken after the first call, so the last check sees only the swap of 41 records for 19: 22 *
  // 342 = 7524 bytes come back and no second table is charged.
  const uint32_t heap = Eng.HeapFree;
  std::string name = "abc";
  Add_Field(Eng, 2, 0, 0, 0, 0, 5, 5);
  Bind_String(Eng, 2, name, "***");
  Table().Displayed = true;
  Table().CurrentField = 9;
  Table().InsertMode = false;

  // Calling again with fields in place is no error: the records are replaced, with their bindings
  // and places, and slots above the new count are emptied. Settings of the table itself stay.
  Create_Fields(Eng, 18);
  EXPECT_EQ(Table().FieldCount, 18);
  EXPECT_EQ(F(2).Kind, KindUnbound);
  EXPECT_EQ(F(2).Text, "");
  EXPECT_EQ(F(2).Picture, "");
  EXPECT_EQ(F(2).Column, 0);
  EXPECT_FALSE(F(2).DefaultsApplied);
  EXPECT_EQ(Table().Fields[19], nullptr);
  EXPECT_TRUE(Table().Displayed);
  EXPECT_EQ(Table().CurrentField, 9);
  EXPECT_FALSE(Table().InsertMode);
  // The replaced records were given back.
  EXPECT_EQ(Eng.HeapFree, heap + (41 - 19) * RecordBytes);
}

TEST_F(Tables, AddFieldStoresOnlyLinksWithinTheFieldCount) {
  Create_Fields(Eng, 18);
  Add_Field(Eng, 3, 7, 7, 7, 7, 15, 6);
  // The links are checked one by one against the count of 18. Up link 19 is passed over and the 7
  // stays, while 4, 2 and 0 are stored; column and row are replaced in the same call.
  Add_Field(Eng, 3, 19, 4, 2, 0, 16, 25);
  EXPECT_EQ(F(3).UpLink, 7);
  EXPECT_EQ(F(3).DownLink, 4);
  EXPECT_EQ(F(3).LeftLink, 2);
  EXPECT_EQ(F(3).RightLink, 0);
  EXPECT_EQ(F(3).Column, 16);
  EXPECT_EQ(F(3).Row, 25);
  Add_Field(Eng, 3, 18, 255, 18, 18, 80, 1);
  EXPECT_EQ(F(3).UpLink, 18);
  EXPECT_EQ(F(3).DownLink, 4);
}

TEST_F(Tables, DisposeFieldsRestoresEverySetting) {
  Create_Fields(Eng, 5);
  FieldTable& t = Table();
  // Each setting gets a value other than its default, so a check below can pass only if
  // Dispose_fields wrote that setting.
  t.ActiveForeground = t.ActiveBackground = t.InactiveForeground = t.InactiveBackground = 9;
  t.MessageForeground = t.MessageBackground = 9;
  t.CurrentField = 3;
  t.EscAllowed = false;
  t.Displayed = true;
  t.Bell = false;
  t.FillChar = '_';
  t.MessageRow = 2;
  t.InsertMode = false;
  t.Leave_Hook = t.Enter_Hook = [](FieldEngine&, uint8_t&, uint8_t&) {};
  t.Key_Hook = [](FieldEngine&, uint8_t&, uint8_t&, uint8_t&) {};
  t.Insert_Hook = [](FieldEngine&, bool) {};
  t.AcceptKey = 13;
  const uint32_t heap = Eng.HeapFree;

  Dispose_fields(Eng);
  // Five fields gave six records, so 6 * 342 = 2052 bytes return. The table's own bytes stay taken
  // because the table lives on, which also keeps the reference t valid.
  EXPECT_EQ(Eng.HeapFree, heap + 6 * RecordBytes);
  for (const auto& slot : t.Fields) EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(t.ActiveForeground, 15);
  EXPECT_EQ(t.ActiveBackground, 1);
  EXPECT_EQ(t.InactiveForeground, 2);
  EXPECT_EQ(t.InactiveBackground, 0);
  EXPECT_EQ(t.MessageForeground, 14);
  EXPECT_EQ(t.MessageBackground, 4);
  // The count goes back to 40 with no record behind it; FieldsCreated, not FieldCount, tells
  // whether there are fields.
  EXPECT_EQ(t.FieldCount, 40);
  EXPECT_EQ(t.CurrentField, 1);
  EXPECT_TRUE(t.EscAllowed);
  EXPECT_FALSE(t.FieldsCreated);
  EXPECT_FALSE(t.Displayed);
  EXPECT_TRUE(t.Bell);
  EXPECT_EQ(t.FillChar, ' ');
  EXPECT_EQ(t.MessageRow, 24);
  EXPECT_TRUE(t.InsertMode);
  EXPECT_FALSE(t.Leave_Hook);
  EXPECT_FALSE(t.Enter_Hook);
  EXPECT_FALSE(t.Key_Hook);
  using InsertFn = void (*)(FieldEngine&, bool);
  // std::function::target gives null unless the hook holds exactly this function pointer type, so
  // the assert must come before the dereference. Unlike the other hooks, this one goes back to a
  // working function instead of to empty.
  ASSERT_NE(t.Insert_Hook.target<InsertFn>(), nullptr);
  EXPECT_EQ(*t.Insert_Hook.target<InsertFn>(), &CursorForInsertMode);
  EXPECT_EQ(t.AcceptKey, 196);
  // The table itself stays, and so does the current table.
  EXPECT_EQ(CurrentFieldTable(Eng), &t);
}

// A bad count is ignored without a stop, and the engine stays without a table. Create_Fields
// afterwards makes the one table it needs.
TEST_F(Tables, CountsOutsideOneToTenMakeNoTables) {
  Create_Tables(Eng, 0);
  Create_Tables(Eng, 11);
  EXPECT_FALSE(Eng.TablesCreated);
  EXPECT_EQ(CurrentFieldTable(Eng), nullptr);
  Create_Fields(Eng, 2);
  EXPECT_EQ(Eng.NumberOfTables, 1);
  EXPECT_NE(CurrentFieldTable(Eng), nullptr);
}

TEST_F(Tables, EachTableKeepsItsOwnFields) {
  Create_Tables(Eng, 3);
  EXPECT_EQ(Eng.CurrentTable, 1);
  Create_Fields(Eng, 4);
  Activate_Table(Eng, 3);
  Create_Fields(Eng, 9);
  EXPECT_EQ(Table().FieldCount, 9);
  Activate_Table(Eng, 1);
  EXPECT_EQ(Table().FieldCount, 4);
  Activate_Table(Eng, 2);
  EXPECT_FALSE(Table().FieldsCreated);
}

TEST_F(Tables, AddMessageKeepsTheTextAndPlace) {
  Create_Fields(Eng, 2);
  Add_Field(Eng, 1, 0, 0, 0, 0, 1, 1);
  // Column 0 is stored as it is. It takes at most 78 characters: the stop cases show 79 refused.
  Add_Message(Eng, 1, std::string(78, 'm'), 0, 25);
  EXPECT_EQ(F(1).Message, std::string(78, 'm'));
  EXPECT_EQ(F(1).MessageColumn, 0);
  EXPECT_EQ(F(1).MessageRow, 25);
  Add_Message(Eng, 1, "help", 76, 3);  // 76..79 and the spare cell 80
  EXPECT_EQ(F(1).MessageColumn, 76);
}

// The third argument, 300, shows up only in the text for code 2, as the heap still available.
// Codes outside 1 to 13, here 0 and 14, give the plain "Aborting". Values come as double, but
// whole ones print without decimals, as 41 and -7 do.
TEST(FieldErrorMessage, Texts) {
  struct Case {
    uint8_t Code;
    double Value;
    const char* Text;
  };
  const Case cases[] = {
      {1, 41, "Error 1: Invalid value of 41 in Create_Fields with a MaxInputFields of 40"},
      {2, 342, "Error 2 : Insufficient Memory on Heap. Available 300. Required 342"},
      {3, 0, "Error 3 : Field operation not allowed before before Create_Fields"},
      {4, 0, "Error 4 : Field ID: 0 out of range"},
      {5, -7, "Error 5 : cannot change fields, invalid target field ID: -7"},
      {6, 12, "Error 6 : Invalid X or Y value defined in Add_Field ID: 12"},
      {7, 0, "Error 7 : Cannot Add_message before calling Add_Field"},
      {8, 41, "Error 8 : Cannot Add_Message, invalid Field ID: 41"},
      {9, 3, "Error 9 : Invalid X or Y coordinate defined in Add_Message ID: 3"},
      {10, 0, "Error 10 : Cannot Dispose_fields, no fields exist"},
      {11, 0, "Error 11 : Cannot Create_Fields - fields already created, reset with Dispose_fields"},
      {12, 0, "Error 12 : Use Create_Tables before Activate_Table"},
      {13, 0, "Error 13 : Cannot Activate_Table - Table outside range"},
      {0, 0, "Aborting"},
      {14, 0, "Aborting"},
  };
  for (const Case& c : cases) EXPECT_EQ(FieldErrorMessage(c.Code, c.Value, 300), c.Text);
}

// --- The stops ---------------------------------------------------------------

namespace {

// The child's console, reported from the terminal clean-up that the stop runs
// before the process ends: what row 12 shows, its colours, and the key still
// waiting to be read.
Console* StoppedConsole = nullptr;

// SetTerminalRestore gets this function, which has no arguments, so the console reaches it through
// StoppedConsole, and that must be set before the stop. It writes to standard error because that
// is the stream a death test matches.
void ReportAtStop() {
  const Console& con = *StoppedConsole;
  std::fprintf(stderr, "row12=[%s] attr=%d queued=%c\n", RowText(con, 12).c_str(), CellAttr(con, 1, 12),
               con.HasAhead ? con.Ahead.Char : '-');
}

// EXPECT_EXIT matches a regular expression, so brackets, points and the like in the expected line
// are escaped: a[1]. becomes a\[1\]\. and then stands for itself.
std::string RegexQuoted(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

struct StopCase {
  const char* Name;
  std::function<void(FieldEngine&)> Misuse;
  std::string Message;
};

}  // namespace

using TablesDeathTest = FieldFixture;

TEST_F(TablesDeathTest, MisuseStopsWithTheNumberedMessageAfterAKey) {
  // Gives a set-up step that makes the fields and places field 1. Add_Message needs a placed
  // field, so the cases for errors 8 and 9 start here to get past error 7.
  const auto fields = [](uint8_t count) {
    return [count](FieldEngine& e) {
      Create_Fields(e, count);
      Add_Field(e, 1, 0, 0, 0, 0, 1, 1);
    };
  };
  const StopCase cases[] = {
      {"count 0", [](FieldEngine& e) { Create_Fields(e, 0); },
       "Error 1: Invalid value of 0 in Create_Fields with a MaxInputFields of 40"},
      {"count 41", [](FieldEngine& e) { Create_Fields(e, 41); },
       "Error 1: Invalid value of 41 in Create_Fields with a MaxInputFields of 40"},
      {"no room for a table",
       [](FieldEngine& e) {
         // One byte short of the 196 a table takes.
         e.HeapFree = 195;
         Create_Tables(e, 1);
       },
       "Error 2 : Insufficient Memory on Heap. Available 195. Required 196"},
      {"no room for the records",
       [](FieldEngine& e) {
         // Two fields need three records, ids 0 to 2. The table and two records fit; the third
         // finds 100 bytes where 342 are needed.
         e.HeapFree = TableBytes + 2 * RecordBytes + 100;
         Create_Fields(e, 2);
       },
       "Error 2 : Insufficient Memory on Heap. Available 100. Required 342"},
      {"bind before any table",
       [](FieldEngine& e) {
         uint8_t v = 0;
         Bind_Byte(e, 1, v, "", 0, 0);
       },
       "Error 3 : Field operation not allowed before before Create_Fields"},
      {"place after dispose",
       [](FieldEngine& e) {
         Create_Fields(e, 3);
         Dispose_fields(e);
         Add_Field(e, 1, 0, 0, 0, 0, 1, 1);
       },
       "Error 3 : Field operation not allowed before before Create_Fields"},
      {"display before fields", [](FieldEngine& e) { Display_Fields(e); },
       "Error 3 : Field operation not allowed before before Create_Fields"},
      {"place id 0",
       [](FieldEngine& e) {
         Create_Fields(e, 3);
         Add_Field(e, 0, 0, 0, 0, 0, 1, 1);
       },
       "Error 4 : Field ID: 0 out of range"},
      {"bind id above count",
       [](FieldEngine& e) {
         std::string s;
         Create_Fields(e, 18);
         Bind_String(e, 19, s, "");
       },
       "Error 4 : Field ID: 19 out of range"},
      {"column 0",
       [](FieldEngine& e) {
         Create_Fields(e, 3);
         Add_Field(e, 2, 0, 0, 0, 0, 0, 5);
       },
       "Error 6 : Invalid X or Y value defined in Add_Field ID: 2"},
      {"column 81",
       [](FieldEngine& e) {
         Create_Fields(e, 3);
         Add_Field(e, 3, 0, 0, 0, 0, 81, 5);
       },
       "Error 6 : Invalid X or Y value defined in Add_Field ID: 3"},
      {"row below the screen",
       [](FieldEngine& e) {
         Create_Fields(e, 3);
         Add_Field(e, 1, 0, 0, 0, 0, 1, 26);
       },
       "Error 6 : Invalid X or Y value defined in Add_Field ID: 1"},
      {"row below the window at start",
       [](FieldEngine& e) {
         // The engine takes its lowest row from the window at InitFieldEngine. It starts again
         // here under a 20-row window, and row 21 stays refused though the window is 25 rows high
         // when the field is placed.
         SetWindow(*e.Con, 1, 1, 80, 20);
         InitFieldEngine(e, *e.Con);
         SetWindow(*e.Con, 1, 1, 80, 25);
         Create_Fields(e, 3);
         Add_Field(e, 1, 0, 0, 0, 0, 1, 21);
       },
       "Error 6 : Invalid X or Y value defined in Add_Field ID: 1"},
      {"message before any fields", [](FieldEngine& e) { Add_Message(e, 1, "m", 1, 1); },
       "Error 7 : Cannot Add_message before calling Add_Field"},
      {"message on an unplaced field",
       [](FieldEngine& e) {
         Create_Fields(e, 3);
         Add_Message(e, 2, "m", 1, 1);
       },
       "Error 7 : Cannot Add_message before calling Add_Field"},
      {"message id 4 of 3",
       [fields](FieldEngine& e) {
         fields(3)(e);
         Add_Message(e, 4, "m", 1, 1);
       },
       "Error 8 : Cannot Add_Message, invalid Field ID: 4"},
      {"message without the spare cell",
       [fields](FieldEngine& e) {
         fields(3)(e);
         // The text would fill columns 77 to 80 exactly, with no spare cell after it; 76 is the
         // last column that works for four characters.
         Add_Message(e, 1, "help", 77, 1);
       },
       "Error 9 : Invalid X or Y coordinate defined in Add_Message ID: 1"},
      {"centred message of 79",
       [fields](FieldEngine& e) {
         fields(3)(e);
         Add_Message(e, 1, std::string(79, 'm'), 0, 1);
       },
       "Error 9 : Invalid X or Y coordinate defined in Add_Message ID: 1"},
      {"message row 0",
       [fields](FieldEngine& e) {
         fields(3)(e);
         Add_Message(e, 1, "m", 1, 0);
       },
       "Error 9 : Invalid X or Y coordinate defined in Add_Message ID: 1"},
      {"message column 81",
       [fields](FieldEngine& e) {
         fields(3)(e);
         Add_Message(e, 1, "", 81, 1);
       },
       "Error 9 : Invalid X or Y coordinate defined in Add_Message ID: 1"},
      {"dispose before any table", [](FieldEngine& e) { Dispose_fields(e); },
       "Error 10 : Cannot Dispose_fields, no fields exist"},
      {"dispose twice",
       [](FieldEngine& e) {
         Create_Fields(e, 3);
         Dispose_fields(e);
         // The first call kept the table, yet the second stops just as it would with no table at
         // all.
         Dispose_fields(e);
       },
       "Error 10 : Cannot Dispose_fields, no fields exist"},
      {"activate before tables", [](FieldEngine& e) { Activate_Table(e, 1); },
       "Error 12 : Use Create_Tables before Activate_Table"},
      {"activate table 3 of 2",
       [](FieldEngine& e) {
         Create_Tables(e, 2);
         Activate_Table(e, 3);
       },
       "Error 13 : Cannot Activate_Table - Table outside range"},
      {"activate table 0",
       [](FieldEngine& e) {
         Create_Tables(e, 2);
         Activate_Table(e, 0);
       },
       "Error 13 : Cannot Activate_Table - Table outside range"},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The message is put over 80 x's, and those after it must survive: a message of 35 characters
    // leaves 45. A message longer than 80 would make substr throw.
    std::string row = c.Message + std::string(80, 'x').substr(c.Message.size());
    // The statement runs in a child process, so the parent's engine and console stay untouched and
    // each case starts fresh. A misuse that doesn't stop reaches _Exit(3) and fails the check for
    // exit code 0. Attribute 112 is 7 * 16 + 0, the reverse of the 7 on 0 the x's were drawn in,
    // and the pushed k must still be queued at the clean-up.
    EXPECT_EXIT(
        {
          StoppedConsole = &Con;
          SetTerminalRestore(ReportAtStop);
          PutStringAt(Con, 1, 12, 7, 0, std::string(80, 'x'));
          PushChars(Plat, "k");
          c.Misuse(Eng);
          std::fprintf(stderr, "no stop\n");
          std::_Exit(3);
        },
        ::testing::ExitedWithCode(0), RegexQuoted("row12=[" + row + "] attr=112 queued=k"));
  }
}
