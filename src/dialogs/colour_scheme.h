// What the dialogs share about the display: the cursor's shape and the
// colour scheme.
#pragma once

#include <cstdint>

#include "dialogs/dialogs.h"

// Sets the cursor's scan lines from the low bytes; (0, 0) hides the cursor.
void SetCursorShape(Dialogs& d, int16_t startLine, int16_t endLine);

void SetColors(Dialogs& d, uint8_t fore, uint8_t back);

// Fills the choice box colours: the defaults of the display kind, then each
// non-zero argument v replaces its pair with v on black (box, title, option)
// or black on v (highlight).
void SetChoiceColors(Dialogs& d, uint8_t box, uint8_t title, uint8_t option, uint8_t highlight);
