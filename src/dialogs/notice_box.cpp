/*
 * Words refusals and file errors as one line of text and shows such a line in a timed box.
 * FaultNotice takes its wording from RefusalNotice, which shortens only the name. NoticeBox passes
 * its message through NoticeText, so the box never outgrows the screen.
 */
#include "dialogs/notice_box.h"

#include <algorithm>

#include "dialogs/colour_scheme.h"
#include "dialogs/frames.h"
#include "dialogs/screen_save.h"
#include "text/chars.h"

std::string NoticeText(std::string_view msg) {
  msg = msg.substr(0, ShortStringMax);
  if (msg.size() <= NoticeMaxLength) return std::string(msg);
  constexpr std::string_view cut = "...";
  // 65 less the 3 dots leaves 62: 31 characters from each end.
  const size_t head = (NoticeMaxLength - cut.size()) / 2;
  const size_t tail = NoticeMaxLength - cut.size() - head;
  std::string text(msg.substr(0, head));
  text += cut;
  text += msg.substr(msg.size() - tail);
  return text;
}

std::string RefusalNotice(std::string_view name, std::string_view reason) {
  std::string capitals(reason);
  bool option = false;
  for (size_t i = 0; i < capitals.size(); ++i) {
    // Decided anew at each word's start and kept up to the next space.
    if (i == 0 || capitals[i - 1] == ' ') option = capitals.compare(i, 2, "--") == 0;
    if (!option) capitals[i] = UpperAscii(capitals[i]);
  }
  std::string shown(name);
  constexpr std::string_view cut = "...";
  // The second test keeps at least one character of the name; a 20-character reason leaves it 40.
  if (name.size() + 2 + capitals.size() > NoticeMaxLength && capitals.size() + 2 + cut.size() < NoticeMaxLength) {
    const size_t keep = NoticeMaxLength - 2 - capitals.size() - cut.size();
    shown = std::string(cut) + std::string(name.substr(name.size() - keep));
  }
  return shown + ": " + capitals;
}

std::string FaultNotice(const IoFault& fault) {
  return RefusalNotice(fault.File,
                       fault.Reason.empty() ? RunTimeErrorReason(fault.Code, fault.SysError) : fault.Reason);
}

void NoticeBox(Dialogs& d, std::string_view msg) {
  Console& con = *d.Con;
  const std::string text = NoticeText(msg);
  const int h = static_cast<int>(text.size()) / 2;

  SetCursorShape(d, 0, 0);
  // Taken before anything is drawn; its destructor puts the screen back after the wait.
  const SavedScreen saved(d, PutBack::Snapshot);

  // At 65 characters h is 32: frame columns 5 to 75, band 1 to 79.
  const int x1 = 37 - h, x2 = 43 + h;
  FillArea(d, 8, static_cast<uint8_t>(x1 - 4), 15, static_cast<uint8_t>(x2 + 4), LightShade, 13);
  FramedWindow(d, 10, static_cast<uint8_t>(x1), 12, static_cast<uint8_t>(x2), 2);
  if (IsMonoDisplay(d))
    SetColors(d, 0, 7);
  else
    SetColors(d, 14, 9);
  // FramedWindow cleared the inside in the frame's colours, so it is cleared again in the
  // message's.
  ClearWindow(con);
  MoveCursor(con, 3, 1);
  WriteText(con, text);
  // Timed by the whole message, also where only its ends are shown.
  const size_t length = std::min(msg.size(), ShortStringMax);
  WaitTakingKeys(con, static_cast<uint32_t>(length) * d.NoticeMsPerCharacter, d.NoticeGraceMs);
}
