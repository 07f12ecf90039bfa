// Field tables and their set-up, and the engine's numbered errors.
#include <cmath>

#include "fields/fields.h"
#include "process/program_stop.h"

CharSet NoCharRestriction() {
  CharSet set;
  set.set(0);
  return set;
}

bool IsUnrestricted(const CharSet& set) { return set.count() == 1 && set.test(0); }

void CursorForInsertMode(FieldEngine& eng, bool insert) {
  if (insert)
    UnderlineCursor(*eng.Con);
  else
    BlockCursor(*eng.Con);
}

void InitFieldEngine(FieldEngine& eng, Console& con) {
  eng = FieldEngine{};
  eng.Con = &con;
  eng.LastRow = WindowBottom(con);
}

FieldTable* CurrentFieldTable(FieldEngine& eng) { return eng.Tables[eng.CurrentTable].get(); }

FieldRecord& Field(FieldEngine& eng, uint8_t id) { return *CurrentFieldTable(eng)->Fields[id]; }

namespace {

// Gives the records of a table back; its settings are left alone.
void ReleaseRecords(FieldEngine& eng, FieldTable& table) {
  for (auto& slot : table.Fields) {
    if (!slot) continue;
    slot.reset();
    eng.HeapFree += RecordBytes;
  }
}

}  // namespace

void Reset_Table(FieldTable& table) {
  auto fields = std::move(table.Fields);
  table = FieldTable{};
  table.Fields = std::move(fields);
}

// A count outside 1..10 changes nothing: no table is made, no error raised,
// and the engine stays as it was (so a first Create_Fields still makes one).
void Create_Tables(FieldEngine& eng, uint8_t count) {
  if (count < 1 || count > MaxFieldTables) return;
  for (uint8_t i = 1; i <= count; ++i) {
    if (eng.Tables[i]) {
      // Making a table again replaces the old one and gives back its memory.
      ReleaseRecords(eng, *eng.Tables[i]);
      eng.Tables[i].reset();
      eng.HeapFree += TableBytes;
    }
    if (eng.HeapFree < TableBytes) Field_Error(eng, 2, TableBytes);
    eng.Tables[i] = std::make_unique<FieldTable>();
    eng.HeapFree -= TableBytes;
    Reset_Table(*eng.Tables[i]);
  }
  eng.NumberOfTables = count;
  eng.TablesCreated = true;
}

void Activate_Table(FieldEngine& eng, uint8_t table) {
  if (!eng.TablesCreated) Field_Error(eng, 12);
  if (table < 1 || table > eng.NumberOfTables) Field_Error(eng, 13);
  eng.CurrentTable = table;
}

void Create_Fields(FieldEngine& eng, uint8_t count) {
  if (!eng.TablesCreated) Create_Tables(eng, 1);
  if (count < 1 || count > MaxInputFields) Field_Error(eng, 1, count);
  FieldTable& table = *CurrentFieldTable(eng);
  // The records replaced by fresh ones are given back first.
  ReleaseRecords(eng, table);
  for (uint8_t i = 0; i <= count; ++i) {
    if (eng.HeapFree < RecordBytes) Field_Error(eng, 2, RecordBytes);
    table.Fields[i] = std::make_unique<FieldRecord>();
    eng.HeapFree -= RecordBytes;
  }
  table.FieldCount = count;
  table.FieldsCreated = true;
}

// Before the first table exists there is no table to hold fields: error 3.
void Check_Field_ID(FieldEngine& eng, uint8_t id) {
  const FieldTable* table = CurrentFieldTable(eng);
  if (!table || !table->FieldsCreated) Field_Error(eng, 3);
  if (id == 0 || id > table->FieldCount) Field_Error(eng, 4, id);
}

void Add_Field(FieldEngine& eng, uint8_t id, uint8_t up, uint8_t down, uint8_t left, uint8_t right, uint8_t column,
               uint8_t row) {
  Check_Field_ID(eng, id);
  if (column < 1 || column > ScreenCols || row < 1 || row > eng.LastRow) Field_Error(eng, 6, id);
  const uint8_t count = CurrentFieldTable(eng)->FieldCount;
  FieldRecord& f = Field(eng, id);
  if (up <= count) f.UpLink = up;
  if (down <= count) f.DownLink = down;
  if (left <= count) f.LeftLink = left;
  if (right <= count) f.RightLink = right;
  f.Column = column;
  f.Row = row;
}

// Error 7 while the field has not been placed (also before any fields
// exist), 8 for an id outside the table, 9 for a place where the message
// and the one cell Show_Message saves beyond it would not stay within
// columns 1..80, or a row off the screen.
void Add_Message(FieldEngine& eng, uint8_t id, std::string_view text, uint8_t column, uint8_t row) {
  FieldTable* table = CurrentFieldTable(eng);
  if (!table || !table->FieldsCreated) Field_Error(eng, 7);
  if (id == 0 || id > table->FieldCount) Field_Error(eng, 8, id);
  FieldRecord& f = Field(eng, id);
  if (f.Column == 0) Field_Error(eng, 7);
  const std::string_view message = text.substr(0, MaxFieldText);
  const int length = static_cast<int>(message.size());
  const int first = column == 0 ? (ScreenCols - length) / 2 : column;
  if (column > ScreenCols || first < 1 || first + length > ScreenCols || row < 1 || row > eng.LastRow)
    Field_Error(eng, 9, id);
  f.Message = message;
  f.MessageColumn = column;
  f.MessageRow = row;
}

// Before the first table exists there are no fields to release: error 10.
void Dispose_fields(FieldEngine& eng) {
  FieldTable* table = CurrentFieldTable(eng);
  if (!table || !table->FieldsCreated) Field_Error(eng, 10);
  ReleaseRecords(eng, *table);
  Reset_Table(*table);
}

std::string FieldErrorMessage(uint8_t code, double value, uint32_t heapFree) {
  const std::string v = std::to_string(std::llround(value));
  switch (code) {
    case 1:
      return "Error 1: Invalid value of " + v + " in Create_Fields with a MaxInputFields of " +
             std::to_string(MaxInputFields);
    case 2: return "Error 2 : Insufficient Memory on Heap. Available " + std::to_string(heapFree) + ". Required " + v;
    case 3: return "Error 3 : Field operation not allowed before before Create_Fields";
    case 4: return "Error 4 : Field ID: " + v + " out of range";
    case 5: return "Error 5 : cannot change fields, invalid target field ID: " + v;
    case 6: return "Error 6 : Invalid X or Y value defined in Add_Field ID: " + v;
    case 7: return "Error 7 : Cannot Add_message before calling Add_Field";
    case 8: return "Error 8 : Cannot Add_Message, invalid Field ID: " + v;
    case 9: return "Error 9 : Invalid X or Y coordinate defined in Add_Message ID: " + v;
    case 10: return "Error 10 : Cannot Dispose_fields, no fields exist";
    case 11: return "Error 11 : Cannot Create_Fields - fields already created, reset with Dispose_fields";
    case 12: return "Error 12 : Use Create_Tables before Activate_Table";
    case 13: return "Error 13 : Cannot Activate_Table - Table outside range";
    default: return "Aborting";
  }
}

void Field_Error(FieldEngine& eng, uint8_t code, double value) {
  Console& con = *eng.Con;
  PutStringAt(con, 1, 12, 0, 7, FieldErrorMessage(code, value, eng.HeapFree));
  WaitUntilKeyWaiting(con);  // the key stays queued
  StopProgram(0);
}
