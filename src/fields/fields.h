// The data-entry field engine: forms of up to 40 fields in up to 10 tables,
// each field bound to one of the caller's variables through a picture, edited
// from the keyboard (and the mouse, as key codes) with links between fields,
// hooks for the caller, validation and correction messages.
//
// Every operation works on the current table. Misuse by the calling program
// (a bad count, id or coordinate) stops the program through Field_Error with
// a numbered message on screen row 12.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/keys.h"
#include "fields/numbers.h"

constexpr uint8_t MaxInputFields = 40;
constexpr uint8_t MaxFieldTables = 10;
constexpr uint8_t MaxFieldText = 80;  // longest text, picture and message

// What error 2 reports as needed for a table and for a field record.
constexpr uint32_t TableBytes = 196;
constexpr uint32_t RecordBytes = 342;

// The kind codes a FieldRecord's Kind holds (fields/kinds.h: what each
// kind does).
enum : uint8_t {
  KindUnbound = 0,
  KindText = 1,
  KindByte = 2,
  KindWord = 3,
  KindInteger = 4,
  KindLong = 5,
  KindReal = 6,
  KindDate = 9,
};

// A set of character codes. The set holding only code 0 means "no
// restriction" (NoCharRestriction).
using CharSet = std::bitset<256>;
CharSet NoCharRestriction();
bool IsUnrestricted(const CharSet& set);

// The caller's variable a field is bound to. The field's kind alone says
// which member its bind set (a date field keeps its day number in Word);
// an unbound field has none.
union FieldVariable {
  std::string* Text = nullptr;
  uint8_t* Byte;
  uint16_t* Word;
  int16_t* Integer;
  int32_t* Long;
  double* Real;
};

// The limits by kind: byte, word, integer and long integer fields use
// Maximum/Minimum (byte and word values are never negative there); real
// fields RealMaximum/RealMinimum; date fields the format and two day numbers.
struct FieldLimits {
  int32_t Maximum = 0, Minimum = 0;
  double RealMaximum = 0, RealMinimum = 0;
  uint8_t DateFormat = 1;
  uint16_t Latest = 0, Earliest = 0;
};

// The options a field takes from the engine-wide defaults at its first bind.
struct FieldOptions {
  bool EmptyAllowed = true;      // an empty text passes validation
  bool BlankWhenZero = true;     // a zero value shows as the empty text
  bool RightAligned = false;     // the text fills the input positions from the right
  bool EraseOnFirstKey = false;  // the first character typed in a field clears it
  bool AdvanceWhenFull = false;  // typing a full field's last character moves on
  CharSet Allowed = NoCharRestriction();
  CharSet Forbidden = NoCharRestriction();
};

// The defaults are one set of options, so Apply_Defaults copies one record.
using FieldDefaults = FieldOptions;

// A field carries its options as members of its own.
struct FieldRecord : FieldOptions {
  uint8_t UpLink = 0, DownLink = 0, LeftLink = 0, RightLink = 0;  // 0 ends editing
  uint8_t Column = 0, Row = 0;                                    // 0 until Add_Field places the field
  std::string Message;
  uint8_t MessageColumn = 81;  // 0: centred when first shown; 81 and above: no message
  uint8_t MessageRow = 0;
  uint8_t CursorColumn = 0;
  uint8_t CursorPosition = 0;  // from 1; 0 only right-aligned: before the first character
  uint8_t LengthLimit = 0;     // input positions in the picture
  std::string Text;
  std::string Picture;
  uint8_t Decimals = AnyDecimals;  // real fields
  bool DefaultsApplied = false;
  uint8_t Kind = KindUnbound;
  FieldVariable Variable;
  FieldLimits Limits;
};

struct FieldEngine;

// Hooks the caller may set in a table. Field numbers and actions are in-out.
using FieldHook = std::function<void(FieldEngine&, uint8_t& field, uint8_t& action)>;
using KeyHook = std::function<void(FieldEngine&, uint8_t& key, uint8_t& field, uint8_t& action)>;
using InsertHook = std::function<void(FieldEngine&, bool insert)>;

// The default Insert_Hook: underline cursor for insert, block for overwrite.
void CursorForInsertMode(FieldEngine& eng, bool insert);

struct FieldTable {
  // Slots 0..FieldCount hold records while fields exist; slot 0 is allocated
  // with the others and used by nothing.
  std::array<std::unique_ptr<FieldRecord>, MaxInputFields + 1> Fields;

  // The settings block; the initial values are those Reset_Table restores.
  uint8_t ActiveForeground = 15, ActiveBackground = 1;
  uint8_t InactiveForeground = 2, InactiveBackground = 0;
  uint8_t MessageForeground = 14, MessageBackground = 4;
  uint8_t FieldCount = MaxInputFields;
  uint8_t CurrentField = 1;
  bool EscAllowed = true;
  bool FieldsCreated = false;
  bool Displayed = false;
  bool Bell = true;
  char FillChar = ' ';
  uint8_t MessageRow = 24;
  bool InsertMode = true;
  FieldHook Leave_Hook;  // empty: does nothing
  FieldHook Enter_Hook;
  KeyHook Key_Hook;
  InsertHook Insert_Hook = CursorForInsertMode;
  uint8_t AcceptKey = KeyF10;
};

struct FieldEngine {
  Console* Con = nullptr;
  uint8_t CurrentTable = 1;
  bool TablesCreated = false;
  uint8_t NumberOfTables = 0;
  std::array<std::unique_ptr<FieldTable>, MaxFieldTables + 1> Tables;  // slots 1..10
  uint8_t LastRow = ScreenRows;                                        // WindowBottom when the engine started
  FieldDefaults Defaults;
  // The engine's stand-in for the largest free heap block: bytes it may still
  // take for tables (TableBytes each) and records (RecordBytes each).
  uint32_t HeapFree = 1u << 20;

  // State of a run of Edit_Fields.
  bool Done = false;
  bool JustEntered = false;
  CellBuffer MessageCells;  // what the current field's message covers
};

void InitFieldEngine(FieldEngine& eng, Console& con);

// The current table, or nullptr before the first table exists.
FieldTable* CurrentFieldTable(FieldEngine& eng);
// Field id of the current table; pre: 0 <= id <= its field count, fields exist.
FieldRecord& Field(FieldEngine& eng, uint8_t id);

// --- Tables and set-up -------------------------------------------------------
void Create_Tables(FieldEngine& eng, uint8_t count);
void Activate_Table(FieldEngine& eng, uint8_t table);
void Create_Fields(FieldEngine& eng, uint8_t count);
void Add_Field(FieldEngine& eng, uint8_t id, uint8_t up, uint8_t down, uint8_t left, uint8_t right, uint8_t column,
               uint8_t row);
// Column 0 centres the message when it is first shown.
void Add_Message(FieldEngine& eng, uint8_t id, std::string_view text, uint8_t column, uint8_t row);
void Dispose_fields(FieldEngine& eng);
void Check_Field_ID(FieldEngine& eng, uint8_t id);
void Reset_Table(FieldTable& table);
std::string FieldErrorMessage(uint8_t code, double value, uint32_t heapFree);
[[noreturn]] void Field_Error(FieldEngine& eng, uint8_t code, double value = 0);

// --- Kinds, binding, drawing -------------------------------------------------
bool IsPictureChar(char c);
uint8_t InputPositions(std::string_view picture);
// Picture position (from 1) of input position k (from 1); 0 when the picture
// has fewer than k input positions or k is below 1.
uint8_t PicturePosition(std::string_view picture, int k);
void Bind_String(FieldEngine& eng, uint8_t id, std::string& variable, std::string_view picture);
void Bind_Byte(FieldEngine& eng, uint8_t id, uint8_t& variable, std::string_view picture, uint8_t min, uint8_t max);
void Bind_Word(FieldEngine& eng, uint8_t id, uint16_t& variable, std::string_view picture, uint16_t min, uint16_t max);
void Bind_Integer(FieldEngine& eng, uint8_t id, int16_t& variable, std::string_view picture, int16_t min, int16_t max);
// Default picture eleven "#"; a maximum of 0 or below the minimum: 2147483647.
void Bind_Long(FieldEngine& eng, uint8_t id, int32_t& variable, std::string_view picture, int32_t min, int32_t max);
// AnyDecimals shows as many decimals as the value needs (default picture
// fifteen "#"); other decimals make the field right-aligned with the point
// as a literal of the picture (default picture ten "#", ".", decimals "#").
// A maximum of 0 or below the minimum: RealLargest.
constexpr double RealLargest = 1.7e38;
void Bind_Real(FieldEngine& eng, uint8_t id, double& variable, std::string_view picture, double min, double max,
               uint8_t decimals);
// The day number in one of the date formats 1-6 (others: 1); the picture is
// the format's layout with "#" for each digit. A latest day of 0 or before
// the earliest: 65535.
void Bind_Date(FieldEngine& eng, uint8_t id, uint16_t& dayNumber, uint8_t format, uint16_t earliest, uint16_t latest);
void Apply_Defaults(FieldEngine& eng, uint8_t id);
void Load_Field(FieldEngine& eng, uint8_t id);
void Store_Field(FieldEngine& eng, uint8_t id);
std::string Merge_Picture(std::string_view text, std::string_view picture, bool rightAligned, char fill);
void Draw_Field(FieldEngine& eng, uint8_t id, bool active);
void Place_Cursor(FieldEngine& eng, uint8_t id);
void Display_Fields(FieldEngine& eng);

// --- Validation --------------------------------------------------------------
enum : uint8_t { FieldAccepted = 0, FieldRefused = 1, FieldReloaded = 2 };
uint8_t Validate_Field(FieldEngine& eng, uint8_t id);
uint8_t Field_Prompt(FieldEngine& eng, std::string_view text);
// The correction prompt of a number outside min to max.
std::string RangePrompt(const std::string& min, const std::string& max);

// --- Editing -----------------------------------------------------------------
extern const CharSet EditKeys;
void Edit_Fields(FieldEngine& eng, uint8_t start);
void Key_Step(FieldEngine& eng);
void Go_To_Field(FieldEngine& eng, uint8_t target);
void Apply_Action(FieldEngine& eng, uint8_t action);
void Show_Message(FieldEngine& eng, uint8_t id);
void Hide_Message(FieldEngine& eng, uint8_t id);
void Field_Beep(FieldEngine& eng);
