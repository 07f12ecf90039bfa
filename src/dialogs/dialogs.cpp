#include "dialogs/dialogs.h"

#include "dialogs/colour_scheme.h"

void InitDialogs(Dialogs& d, Console& con) {
  d.Con = &con;
  d.Snapshots.clear();
  d.FrameAttr = IsMonoDisplay(d) ? 112 : 30;
  d.Colors = ChoiceColors{};
  d.Frame = FrameChars{};
}
