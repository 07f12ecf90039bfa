// Edits of one field's text at its cursor: the keys of the editing loop that
// stay within the current field.
#pragma once

#include <cstdint>

struct FieldEngine;
struct FieldRecord;

bool CursorRight(FieldRecord& f);
bool CursorLeft(FieldRecord& f);
void CursorHome(FieldRecord& f);
void DeleteAtCursor(FieldRecord& f);
void DeleteBeforeCursor(FieldRecord& f);
// Alt-D: the text emptied, the cursor placed for it.
void ClearField(FieldEngine& eng, uint8_t id);
// A printable key (32..126) typed into the current field.
void TypeCharacter(FieldEngine& eng, uint8_t key);
