/*
 * Sets the shared dialog state to its starting values; the console is bound first because the
 * display kind is read through it.
 */
#include "dialogs/dialogs.h"

bool IsMonoDisplay(const Dialogs& d) { return d.Con->Mono; }

void InitDialogs(Dialogs& d, Console& con) {
  d.Con = &con;
  d.Snapshots.clear();
  d.FrameAttr = IsMonoDisplay(d) ? 112 : 30;
  d.Colors = ChoiceColors{};
  d.Frame = FrameChars{};
}
