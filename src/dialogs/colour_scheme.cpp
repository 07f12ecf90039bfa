/*
 * Turns the dialogs' cursor and colour requests into console calls, and fills d.Colors, which the
 * choice box reads when it draws.
 */
#include "dialogs/colour_scheme.h"

void SetCursorShape(Dialogs& d, int16_t startLine, int16_t endLine) {
  if (startLine == 0 && endLine == 0) {
    SetCursorLines(*d.Con, 32, 0);  // bit 5 of the start line: no cursor
    return;
  }
  SetCursorLines(*d.Con, static_cast<uint8_t>(startLine & 0xFF), static_cast<uint8_t>(endLine & 0xFF));
}

void SetColors(Dialogs& d, uint8_t fore, uint8_t back) {
  SetForeground(*d.Con, fore);
  SetBackground(*d.Con, back);
}

void SetChoiceColors(Dialogs& d, uint8_t box, uint8_t title, uint8_t option, uint8_t highlight) {
  ChoiceColors& c = d.Colors;
  // Starting from the defaults on each call keeps an earlier box's colours from lingering.
  if (IsMonoDisplay(d))
    c = ChoiceColors{0, 7, 0, 7, 0, 7, 15, 0};
  else
    c = ChoiceColors{14, 9, 14, 9, 14, 9, 0, 7};
  // 0 means the default, so black cannot be asked for.
  if (box != 0) {
    c.BoxFore = box;
    c.BoxBack = 0;
  }
  if (title != 0) {
    c.TitleFore = title;
    c.TitleBack = 0;
  }
  if (option != 0) {
    c.OptionFore = option;
    c.OptionBack = 0;
  }
  if (highlight != 0) {
    c.HighFore = 0;
    c.HighBack = highlight;
  }
}
