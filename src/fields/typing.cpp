/*
 * Edits the text of a field and keeps its cursor in step. TypeCharacter checks a key against the
 * picture and the field's character sets, then passes it to Insert or Overwrite. In a left-aligned
 * field the cursor may stand one past the text, where the next character goes; in a right-aligned
 * one it stops at the last character, and the text grows to the left.
 */
#include "fields/typing.h"

#include <algorithm>
#include <string_view>

#include "fields/fields.h"
#include "text/chars.h"
#include "text/number_text.h"

namespace {

bool IsNumberChar(uint8_t k) { return NumberFieldKeys.find(static_cast<char>(k)) != std::string_view::npos; }

bool IsLetterChar(uint8_t k) {
  return k == ' ' || k == ',' || k == '.' || k == ':' || k == ';' || (k >= 'A' && k <= 'Z') || (k >= 'a' && k <= 'z');
}

int Length(const FieldRecord& f) { return static_cast<int>(f.Text.size()); }

// Puts the cursor at text position pos. The column always follows from the
// position (for a right-aligned field, counted from the text's end), so the
// cursor stays on the character it stands for; a position without an input
// position in the picture is refused.
bool MoveTo(FieldRecord& f, int pos) {
  // With 5 input positions and the right-aligned text "12", position 2 is input position 5 and
  // position 0 is input position 3, just before the "1".
  const int k = f.RightAligned ? f.LengthLimit - Length(f) + pos : pos;
  const int p = PicturePosition(f.Picture, k);
  if (p == 0) return false;
  f.CursorPosition = static_cast<uint8_t>(pos);
  f.CursorColumn = static_cast<uint8_t>(f.Column - 1 + p);
  return true;
}

void Overwrite(FieldEngine& eng, FieldRecord& f, char c) {
  const int pos = f.CursorPosition;
  const bool room = Length(f) < f.LengthLimit;
  if (f.RightAligned && pos == 0) {
    if (!room) return Field_Beep(eng);
    f.Text.insert(0, 1, c);
    // The column needs no change: the text is one longer and the position one higher, which cancel
    // out in MoveTo's formula.
    f.CursorPosition = 1;
    return;
  }
  if (pos == 0) return Field_Beep(eng);
  if (pos <= Length(f))
    f.Text[pos - 1] = c;
  else if (room)
    f.Text += c;
  else
    return Field_Beep(eng);
  CursorRight(f);
}

void Insert(FieldEngine& eng, FieldRecord& f, char c) {
  const int pos = f.CursorPosition;
  if (Length(f) < f.LengthLimit) {
    if (f.RightAligned) {
      f.Text.insert(static_cast<size_t>(pos), 1, c);
      f.CursorPosition = static_cast<uint8_t>(pos + 1);
    } else {
      // The clamp keeps the index within the text, as an insert beyond its end would throw.
      f.Text.insert(static_cast<size_t>(std::min(std::max(pos - 1, 0), Length(f))), 1, c);
      CursorRight(f);
    }
  } else if (f.LengthLimit == 1) {
    // A full field of one position takes the new character in place of the old one instead of
    // beeping.
    f.Text.assign(1, c);
    if (f.RightAligned) f.CursorPosition = 1;
  } else {
    Field_Beep(eng);
  }
}

}  // namespace

bool CursorRight(FieldRecord& f) {
  const int pos = f.CursorPosition;
  const bool may = f.RightAligned ? pos < Length(f) && pos < f.LengthLimit : pos <= Length(f) && pos < f.LengthLimit;
  return may && MoveTo(f, pos + 1);
}

bool CursorLeft(FieldRecord& f) {
  const int pos = f.CursorPosition;
  // Position 0 needs a free input position before the text, so a full right-aligned field stops at
  // 1.
  const bool may = pos > 1 || (f.RightAligned && pos > 0 && Length(f) != f.LengthLimit);
  return may && MoveTo(f, pos - 1);
}

void CursorHome(FieldRecord& f) {
  while (CursorLeft(f)) {
  }
}

void DeleteAtCursor(FieldRecord& f) {
  const int pos = f.CursorPosition;
  if (pos == 0 || pos > Length(f)) return;
  f.Text.erase(static_cast<size_t>(pos - 1), 1);
  if (f.RightAligned) f.CursorPosition = static_cast<uint8_t>(pos - 1);
}

// Right-aligned, "123" with the cursor on the "3" becomes "13" at position 2, still on the "3" and
// in the same column. Left-aligned, the cursor steps back first and the character it reaches is
// removed.
void DeleteBeforeCursor(FieldRecord& f) {
  const int pos = f.CursorPosition;
  if (pos <= 1) return;
  if (f.RightAligned) {
    f.Text.erase(static_cast<size_t>(pos - 2), 1);
    f.CursorPosition = static_cast<uint8_t>(pos - 1);
  } else if (CursorLeft(f) && f.CursorPosition <= Length(f)) {
    f.Text.erase(static_cast<size_t>(f.CursorPosition - 1), 1);
  }
}

void ClearField(FieldEngine& eng, uint8_t id) {
  Field(eng, id).Text.clear();
  Place_Cursor(eng, id);
}

void TypeCharacter(FieldEngine& eng, uint8_t key) {
  FieldTable& t = *CurrentFieldTable(eng);
  FieldRecord& f = Field(eng, t.CurrentField);
  const int at = f.CursorColumn - f.Column + 1;  // picture position under the cursor
  const char c = at >= 1 && at <= static_cast<int>(f.Picture.size()) ? f.Picture[at - 1] : '\0';
  // Done before the set tests, so Allowed and Forbidden see the capital letter.
  if (c == '!') key = static_cast<uint8_t>(UpperAscii(static_cast<char>(key)));
  if (!IsUnrestricted(f.Allowed) && !f.Allowed.test(key)) return;
  if (!IsUnrestricted(f.Forbidden) && f.Forbidden.test(key)) return;
  const bool taken = (c == '#' && IsNumberChar(key)) || (c == '@' && IsLetterChar(key)) || c == '*' || c == '!';
  if (!taken) return Field_Beep(eng);
  // Reached only by an accepted key, so a refused one neither erases the text nor uses up the
  // first-key state.
  if (eng.JustEntered) {
    if (f.EraseOnFirstKey) ClearField(eng, t.CurrentField);
    eng.JustEntered = false;
  }
  if (t.InsertMode)
    Insert(eng, f, static_cast<char>(key));
  else
    Overwrite(eng, f, static_cast<char>(key));
}
