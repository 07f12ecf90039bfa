/*
 * Runs a modal box that shows a title over one line of space-separated options and gives back the
 * number of the one picked. The drawn screen serves as the layout record: after drawing, the first
 * option is searched for in screen memory, and the place found is where the line is repainted and
 * the highlight search begins. Each turn of the key loop repaints the plain line, highlights the
 * current choice and then waits for a key. The colours pass between the steps through the Dialogs
 * record, so they are set before anything is drawn.
 */
#include "dialogs/choice_box.h"

#include <algorithm>
#include <optional>

#include "console/keys.h"
#include "dialogs/colour_scheme.h"
#include "dialogs/frames.h"
#include "dialogs/screen_save.h"
#include "process/program_stop.h"
#include "text/chars.h"

namespace {

std::string ShortString(std::string_view s) { return std::string(s.substr(0, ShortStringMax)); }

// The stop ends the process where it is: the screen saved goes back first.
[[noreturn]] void FirstOptionMissing(Dialogs& d, const OptionList& list, std::optional<SavedScreen>& saved) {
  Console& con = *d.Con;
  SetWindow(con, 1, 1, ScreenCols, ScreenRows);
  SetColors(d, 15, 0);
  ClearWindow(con);
  WriteText(con, std::string(OptionText(list, 1)) + " not located on screen!");
  WaitMs(con, 2500);
  if (saved) saved->Restore();
  SetCursorShape(d, 0, 13);
  StopProgram(0);
}

}  // namespace

// Options count from 1. An index outside the list gives an empty view; otherwise the view points
// into list, which must outlive it.
std::string_view OptionText(const OptionList& list, int index) {
  if (index < 1 || index > MaxOptions) return {};
  return list.Item[index - 1];
}

// Runs of spaces count as one separator: "  Yes  No " gives "Yes" and "No" with count 2. Blank
// text leaves count at 0, and entries from count on are not touched.
void SplitOptions(std::string_view text, OptionList& list, uint8_t& count) {
  std::string_view s = text.substr(0, ShortStringMax);
  count = 0;
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return;
  s = s.substr(first, s.find_last_not_of(' ') - first + 1);
  while (!s.empty()) {
    const size_t end = std::min(s.find(' '), s.size());
    // The list has room for ten; further words have no place to go.
    if (count < MaxOptions) list.Item[count++] = std::string(s.substr(0, std::min(end, OptionWidth)));
    s = s.substr(end);
    // After the last word s is empty and the search gives npos; the min turns that into 0, so
    // substr stays in range and the loop ends.
    s = s.substr(std::min(s.find_first_not_of(' '), s.size()));
  }
}

void DrawChoiceDialog(Dialogs& d, std::string_view title, std::string_view options) {
  Console& con = *d.Con;
  const ChoiceColors& c = d.Colors;
  SetWindow(con, 1, 1, ScreenCols, ScreenRows);
  const int titleLen = static_cast<int>(title.size()), optionsLen = static_cast<int>(options.size());
  const int w = std::max(titleLen, optionsLen) / 2;
  // The window is 11 + 2w columns wide. With a title of 20 and options of 11 characters w is 10,
  // so it spans columns 25 to 55, the title starts at window column 6 and the options at 11.
  SetWindow(con, 35 - w, 9, 45 + w, 16);
  SetColors(d, c.BoxFore, c.BoxBack);
  ClearWindow(con);
  // The frame leaves the window's last column free, so its corner does not
  // scroll the window.
  DoubleBox(d, 2, 1, static_cast<int16_t>(10 + 2 * w), 8);
  MoveCursor(con, (5 + w) - titleLen / 2 + 1, 3);
  SetColors(d, c.TitleFore, c.TitleBack);
  WriteText(con, title);
  MoveCursor(con, (5 + w) - optionsLen / 2 + 1, 6);
  SetColors(d, c.OptionFore, c.OptionBack);
  WriteText(con, options);
}

// Row and column count from 1. A cell takes two bytes, of which the first, the character, is
// returned; an offset outside screen memory gives 0.
uint8_t ScreenCharAt(const Dialogs& d, int16_t row, int16_t col) {
  const int off = (row - 1) * RowBytes + (col - 1) * 2;
  if (off < 0 || off >= ScreenBytes) return 0;
  return d.Con->Mem[off];
}

// On entry row is the first row to search, 0 meaning the top; on return col and row hold the first
// match, or both 0 if there is none. Text is matched within a single row, also inside a longer
// word, and an empty text matches at column 1 of the starting row.
void FindOnScreen(Dialogs& d, std::string_view text, bool exact, uint8_t& col, uint8_t& row) {
  std::string s = ShortString(text);
  if (!exact) std::transform(s.begin(), s.end(), s.begin(), UpperAscii);
  const int start = row != 0 ? row : 1;
  col = 0;
  row = 0;
  std::string line(ScreenCols, ' ');
  for (int r = start; r <= ScreenRows; ++r) {
    for (int c = 1; c <= ScreenCols; ++c) {
      const char ch = static_cast<char>(ScreenCharAt(d, static_cast<int16_t>(r), static_cast<int16_t>(c)));
      line[c - 1] = exact ? ch : UpperAscii(ch);
    }
    const size_t p = line.find(s);
    if (p != std::string::npos) {
      row = static_cast<uint8_t>(r);
      col = static_cast<uint8_t>(p + 1);
      return;
    }
  }
}

// Repainting the whole line in the plain option colours is what removes the previous highlight.
// The full-screen window set here also lets HighlightOption use screen coordinates.
void ShowOptionsLine(Dialogs& d, std::string_view options, uint8_t col, uint8_t row) {
  Console& con = *d.Con;
  SetWindow(con, 1, 1, ScreenCols, ScreenRows);
  SetColors(d, d.Colors.OptionFore, d.Colors.OptionBack);
  MoveCursor(con, col, row);
  WriteText(con, options);
}

void HighlightOption(Dialogs& d, OptionList list, uint8_t row, uint8_t index) {
  Console& con = *d.Con;
  uint8_t c = 0, r = row;
  const std::string_view text = OptionText(list, index);
  FindOnScreen(d, text, false, c, r);
  MoveCursor(con, c, r);
  SetColors(d, d.Colors.HighFore, d.Colors.HighBack);
  WriteText(con, text);
}

void BeepPattern(Dialogs& d, int16_t bursts, int16_t pause, int16_t repeats, int16_t gap, int16_t freq1, int16_t dur1,
                 int16_t freq2, int16_t dur2, int16_t freq3, int16_t dur3) {
  Console& con = *d.Con;
  // More than 20 bursts are played as 2; zero or fewer play nothing.
  if (bursts > 20) bursts = 2;
  for (int b = 1; b <= bursts; ++b) {
    for (int i = 1; i <= repeats; ++i) {
      ToneOn(con, static_cast<uint16_t>(freq1));
      SoundWaitMs(con, static_cast<uint16_t>(dur1));
      ToneOn(con, static_cast<uint16_t>(freq2));
      SoundWaitMs(con, static_cast<uint16_t>(dur2));
      ToneOn(con, static_cast<uint16_t>(freq3));
      SoundWaitMs(con, static_cast<uint16_t>(dur3));
      SoundWaitMs(con, static_cast<uint16_t>(gap));  // the third tone still sounding
    }
    ToneOff(con);
    SoundWaitMs(con, static_cast<uint16_t>(pause));
  }
}

// An extended key arrives as two reads, the prefix and then its scan code, and only the scan code
// is passed on. Any extended key returns, so the caller must ignore those it has no use for; other
// characters beep and the wait goes on.
void ReadChoiceKey(Dialogs& d, uint8_t& key) {
  Console& con = *d.Con;
  for (;;) {
    const uint8_t k = ReadRawKey(con);
    if (k == KeyExtended) {
      key = ReadRawKey(con);
      return;
    }
    if (k == KeyEnter || k == KeyEsc) {
      key = k;
      return;
    }
    // One burst of ten rounds, each 1 + 1 + 1 ms of tones and a 1 ms gap: about 40 ms of sound,
    // then 100 ms of silence.
    BeepPattern(d, 1, 100, 10, 1, 12000, 1, 850, 1, 1000, 1);
  }
}

void ChoiceBox(Dialogs& d, std::string_view title, std::string_view options, uint8_t boxColor, uint8_t titleColor,
               uint8_t optionColor, uint8_t highlightColor, bool saveFlag, uint8_t& choice) {
  const std::string titleText = ShortString(title), optionsText = ShortString(options);
  // Put back as the box returns; neither the cursor's shape nor the colours
  // set below are part of it.
  std::optional<SavedScreen> saved;
  if (saveFlag) saved.emplace(d, PutBack::Snapshot);

  OptionList list;
  uint8_t count = 0;
  SplitOptions(optionsText, list, count);
  SetCursorShape(d, 0, 0);
  FillRows(d, 0, 99, LightShade, IsMonoDisplay(d) ? 7 : 12);
  SetChoiceColors(d, boxColor, titleColor, optionColor, highlightColor);
  DrawChoiceDialog(d, titleText, optionsText);

  uint8_t col = 0, row = 0;
  FindOnScreen(d, OptionText(list, 1), false, col, row);
  if (row == 0) FirstOptionMissing(d, list, saved);

  choice = 1;
  // Enter and Esc, as characters, or the scan code of an extended key. Alt+D's
  // equals the space bar's character, but the space bar never gets here.
  uint8_t key = KeyNone;
  do {
    ShowOptionsLine(d, optionsText, col, row);
    HighlightOption(d, list, row, choice);
    ReadChoiceKey(d, key);
    if (key == ScanLeft) --choice;
    if (key == ScanRight) ++choice;
    // The ends wrap around: with three options, Left from 1 gives 0 and so 3, Right from 3 gives 4
    // and so 1.
    if (choice < 1) choice = count;
    if (choice > count) choice = 1;
  } while (key != KeyEnter && key != KeyEsc && key != ScanAltD);

  SetCursorShape(d, 0, 13);
  // Zero tells the caller that the box was cancelled; Enter and Alt+D both keep the highlighted
  // option. It is set after the loop, where the wrap can no longer turn it into count.
  if (key == KeyEsc) choice = 0;
  SetColors(d, 7, 0);
}
