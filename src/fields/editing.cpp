// The editing loop: one key at a time on the current field, moves along the
// links with validation and store, the caller's hooks and field messages.
#include "console/keys.h"
#include "fields/fields.h"
#include "fields/typing.h"
#include "text/chars.h"

const CharSet EditKeys = [] {
  CharSet keys;
  for (int k : {KeyBackspace, KeyTab, KeyEnter, KeyEsc, KeyShiftTab, KeyAltE, KeyAltD, KeyUp, KeyLeft, KeyRight,
                KeyDown, KeyIns, KeyDel, KeyCtrlLeft, KeyCtrlRight})
    keys.set(k);
  return keys;
}();

namespace {

constexpr std::string_view ErasePrompt = "Erase all entries!  Are you sure? (Y/N)";

bool HasMessage(const FieldRecord& f) { return f.MessageColumn <= ScreenCols; }

// Draws the current field as current, with its message, and puts the
// cursor on it.
void ShowCurrent(FieldEngine& eng, bool withMessage) {
  const uint8_t id = CurrentFieldTable(eng)->CurrentField;
  Draw_Field(eng, id, true);
  const FieldRecord& f = Field(eng, id);
  if (withMessage && HasMessage(f)) Show_Message(eng, id);
  MoveCursor(*eng.Con, f.CursorColumn, f.Row);
}

// A field number a hook gives is followed only when it names a field of the
// table; any other number is ignored.
bool NamesField(const FieldTable& t, uint8_t f) { return f >= 1 && f <= t.FieldCount; }

void EraseAll(FieldEngine& eng) {
  FieldTable& t = *CurrentFieldTable(eng);
  const uint8_t key = Field_Prompt(eng, ErasePrompt);
  if (UpperAscii(static_cast<char>(key)) != 'Y') return;
  // Stored as well, or the redraw would load every value back: the form
  // shows what its variables hold (a number field's empty text is 0). A
  // field that refuses the empty text keeps its value.
  for (uint8_t i = 1; i <= t.FieldCount; ++i) {
    ClearField(eng, i);
    if (Field(eng, i).EmptyAllowed) Store_Field(eng, i);
  }
  Display_Fields(eng);
  // Field 1 takes over from the current field, message included.
  if (HasMessage(Field(eng, t.CurrentField))) Hide_Message(eng, t.CurrentField);
  t.CurrentField = 1;
  if (HasMessage(Field(eng, 1))) Show_Message(eng, 1);
}

void HandleKey(FieldEngine& eng, uint8_t key) {
  FieldTable& t = *CurrentFieldTable(eng);
  FieldRecord& f = Field(eng, t.CurrentField);
  switch (key) {
    case KeyBackspace: return DeleteBeforeCursor(f);
    case KeyTab:
    case KeyEnter:
    case MouseRight:
    case MouseLeftButton:
    case KeyCtrlRight: return Go_To_Field(eng, f.RightLink);
    case KeyEsc:
    case MouseRightButton:
      if (t.EscAllowed)
        eng.Done = true;
      else
        Field_Beep(eng);
      return;
    case MouseUp:
    case KeyUp: return Go_To_Field(eng, f.UpLink);
    case MouseDown:
    case KeyDown: return Go_To_Field(eng, f.DownLink);
    case MouseLeft:
    case KeyShiftTab:
    case KeyCtrlLeft: return Go_To_Field(eng, f.LeftLink);
    case KeyAltE: return EraseAll(eng);
    case KeyAltD: return ClearField(eng, t.CurrentField);
    case KeyHome: return CursorHome(f);
    case KeyLeft: CursorLeft(f); return;
    case KeyRight: CursorRight(f); return;
    case KeyEnd: return Place_Cursor(eng, t.CurrentField);
    case KeyIns:
      t.InsertMode = !t.InsertMode;
      if (t.Insert_Hook) t.Insert_Hook(eng, t.InsertMode);
      return;
    case KeyDel: return DeleteAtCursor(f);
    default:
      if (key >= 32 && key <= 126)
        TypeCharacter(eng, key);
      else
        Field_Beep(eng);
  }
}

}  // namespace

// A table without fields (or no table at all) has nothing to edit: the call
// returns at once.
void Edit_Fields(FieldEngine& eng, uint8_t start) {
  FieldTable* t = CurrentFieldTable(eng);
  if (!t || !t->FieldsCreated) return;
  if (!t->Displayed) Display_Fields(eng);
  t->CurrentField = NamesField(*t, start) ? start : 1;
  eng.MessageCells.Bytes.clear();
  ShowCurrent(eng, true);
  eng.Done = false;
  eng.JustEntered = true;
  if (t->Insert_Hook) t->Insert_Hook(eng, t->InsertMode);
  while (!eng.Done) Key_Step(eng);
}

void Key_Step(FieldEngine& eng) {
  FieldTable& t = *CurrentFieldTable(eng);
  const uint8_t stepField = t.CurrentField;
  uint8_t key = ReadKeyCode(*eng.Con);
  uint8_t f = t.CurrentField, a = 0;
  if (t.Key_Hook) t.Key_Hook(eng, key, f, a);
  Apply_Action(eng, a);
  if (f != t.CurrentField && (f == 0 || NamesField(t, f))) Go_To_Field(eng, f);

  if (key == t.AcceptKey) {
    if (Validate_Field(eng, t.CurrentField) == FieldAccepted) {
      Store_Field(eng, t.CurrentField);
      eng.Done = true;
    }
  } else {
    const FieldRecord& cur = Field(eng, t.CurrentField);
    if (!IsUnrestricted(cur.Allowed) && !cur.Allowed.test(key) && !EditKeys.test(key)) {
      if (key != KeyNone) Field_Beep(eng);
      // The key is dropped, but what the Key_Hook's action or move did must
      // still show.
      ShowCurrent(eng, false);
      return;
    }
  }
  if (key != KeyNone && !eng.Done) HandleKey(eng, key);

  ShowCurrent(eng, false);
  const FieldRecord& cur = Field(eng, t.CurrentField);
  if (!eng.JustEntered && cur.AdvanceWhenFull && cur.CursorPosition == cur.LengthLimit &&
      cur.Text.size() == cur.LengthLimit && t.InsertMode && key >= 32 && key <= 126) {
    Go_To_Field(eng, cur.RightLink);
    // A refused move may have reloaded the text (Esc at the prompt).
    ShowCurrent(eng, false);
  }
  eng.JustEntered = t.CurrentField != stepField;
}

void Go_To_Field(FieldEngine& eng, uint8_t target) {
  FieldTable& t = *CurrentFieldTable(eng);
  const uint8_t left = t.CurrentField;
  if (Validate_Field(eng, left) != FieldAccepted) return;
  Store_Field(eng, left);
  Draw_Field(eng, left, false);
  if (HasMessage(Field(eng, left))) Hide_Message(eng, left);

  uint8_t f = left, a = 0;
  if (t.Leave_Hook) t.Leave_Hook(eng, f, a);
  if (f != t.CurrentField && (f == 0 || NamesField(t, f))) target = f;
  Apply_Action(eng, a);
  if (eng.Done) return;
  if (target == 0) {
    eng.Done = true;
    return;
  }
  if (!NamesField(t, target)) target = left;  // links never name other fields; stay put

  f = target;
  do {
    t.CurrentField = f;
    uint8_t next = f;
    a = 0;
    if (t.Enter_Hook) t.Enter_Hook(eng, next, a);
    f = NamesField(t, next) ? next : t.CurrentField;
    Apply_Action(eng, a);
    if (eng.Done) return;
  } while (f != t.CurrentField);
  ShowCurrent(eng, true);
}

void Apply_Action(FieldEngine& eng, uint8_t action) {
  const uint8_t id = CurrentFieldTable(eng)->CurrentField;
  switch (action) {
    case 1:
      Load_Field(eng, id);
      Draw_Field(eng, id, false);
      break;
    case 2: Display_Fields(eng); break;
    case 99:
      Display_Fields(eng);
      eng.Done = true;
      break;
  }
}

void Show_Message(FieldEngine& eng, uint8_t id) {
  FieldRecord& f = Field(eng, id);
  const int length = static_cast<int>(f.Message.size());
  if (f.MessageColumn == 0) f.MessageColumn = static_cast<uint8_t>((ScreenCols - length) / 2);
  const int first = f.MessageColumn, last = first + length;
  if (first < 1 || last > ScreenCols) return;  // Add_Message refuses such places
  SaveCells(*eng.Con, first, f.MessageRow, last, f.MessageRow, eng.MessageCells);
  const FieldTable& t = *CurrentFieldTable(eng);
  PutStringAt(*eng.Con, first, f.MessageRow, t.MessageForeground, t.MessageBackground, f.Message);
}

void Hide_Message(FieldEngine& eng, uint8_t id) {
  const FieldRecord& f = Field(eng, id);
  const int first = f.MessageColumn, last = first + static_cast<int>(f.Message.size());
  RestoreCells(*eng.Con, first, f.MessageRow, last, f.MessageRow, eng.MessageCells);
  eng.MessageCells.Bytes.clear();
}
