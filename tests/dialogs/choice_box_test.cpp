#include "dialogs/choice_box.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "process/program_stop.h"
#include "support/case_name.h"
#include "support/dialogs_fixture.h"
#include "support/screen.h"

namespace {

using ChoiceBoxTest = DialogsTest;

// Takes the character as a byte, since the shading and frame codes (176 to 205) lie above 127 and
// would be negative in a signed char.
std::string Rep(int n, uint8_t ch) { return std::string(n, static_cast<char>(ch)); }

// One key of a script: a character, or an extended key by its scan code.
struct Key {
  // Just one of the two is set. Char decides: zero means that Scan holds the key.
  uint8_t Char = 0, Scan = 0;
};
Key Ch(char c) { return {static_cast<uint8_t>(c), 0}; }
Key Ext(uint8_t scan) { return {0, scan}; }
const Key Enter = Ch('\r'), Esc = Ch('\x1b'), Left = Ext(ScanLeft), Right = Ext(ScanRight);

// The keys typed apart, as a person types them, each a second after the one
// before: none waits while the box beeps at the one before it.
void Push(HeadlessPlatform& p, const std::vector<Key>& keys) {
  for (const Key& k : keys) {
    if (k.Char)
      PushKey(p, k.Char);
    else
      PushScan(p, k.Scan);
    // The next key comes 1000 ms later, well after the 140 ms of a beep, so each beep runs its
    // full time and the waited total can be foretold.
    p.TypingAtMs += 1000;
  }
}

struct LayoutCase {
  const char* Name;
  bool mono;
  uint8_t box, title, option, highlight;  // ChoiceBox's colour arguments
  uint8_t pattern, boxAttr, titleAttr, optionAttr, highAttr;
};

class ChoiceLayout : public DialogsTest, public testing::WithParamInterface<LayoutCase> {};

// Both texts are centred: a text of n characters starts in column (81 - n) / 2, rounded down. The
// title has 12, so it starts in column 34; the options have 15, so they start in column 33. The
// longer text also sets the width: 15 characters plus 5 columns on each side make the 25 columns
// 28-52.
TEST_P(ChoiceLayout, DoItToItBoxOverTheShadedScreen) {
  const LayoutCase& c = GetParam();
  Start(c.mono);
  PushKey(p, '\r');
  // 99 is no possible answer, so a call that left choice untouched would fail the check.
  uint8_t choice = 99;
  ChoiceBox(d, "Do it to it?", "YES   NO   EDIT", c.box, c.title, c.option, c.highlight, false, choice);
  EXPECT_EQ(choice, 1);

  const std::string shade = Rep(80, 176);
  const char pa = static_cast<char>(c.pattern), ba = static_cast<char>(c.boxAttr);
  for (int row = 1; row <= 25; ++row) {
    // The box covers these eight rows; they are compared separately below, with the shading on
    // both sides of it.
    if (row >= 9 && row <= 16) continue;
    EXPECT_EQ(RowText(con, row), shade) << "row " << row;
    EXPECT_EQ(RowAttrs(con, row), std::string(80, pa)) << "row " << row;
  }
  // Box window columns 28-52: a blank column each side of the frame (29-51).
  auto boxRow = [&](const std::string& inside) { return Rep(27, 176) + " " + inside + " " + Rep(28, 176); };
  // The numbers are line-drawing codes of the PC character set: 201 and 187 are the upper corners,
  // 200 and 188 the lower ones, 205 the horizontal and 186 the vertical double line.
  EXPECT_EQ(RowText(con, 9), boxRow(Rep(1, 201) + Rep(21, 205) + Rep(1, 187)));
  EXPECT_EQ(RowText(con, 16), boxRow(Rep(1, 200) + Rep(21, 205) + Rep(1, 188)));
  const std::string side = Rep(1, 186);
  for (int row : {10, 12, 13, 15}) EXPECT_EQ(RowText(con, row), boxRow(side + Rep(21, ' ') + side)) << row;
  EXPECT_EQ(RowText(con, 11), boxRow(side + "    Do it to it?     " + side));  // title from column 34
  EXPECT_EQ(RowText(con, 14), boxRow(side + "   YES   NO   EDIT   " + side));  // options from column 33

  for (int row = 9; row <= 16; ++row) {
    const std::string a = RowAttrs(con, row);
    // Strings count from 0 and columns from 1, so index 27 is column 28, the first of the box
    // window, and index 52 is column 53, the first shaded one to its right.
    EXPECT_EQ(a.substr(0, 27), std::string(27, pa)) << row;
    EXPECT_EQ(a.substr(52), std::string(28, pa)) << row;
    if (row == 11) {
      EXPECT_EQ(a.substr(27, 6), std::string(6, ba));
      EXPECT_EQ(a.substr(33, 12), std::string(12, static_cast<char>(c.titleAttr)));
      EXPECT_EQ(a.substr(45, 7), std::string(7, ba));
    } else if (row == 14) {
      EXPECT_EQ(a.substr(27, 5), std::string(5, ba));
      EXPECT_EQ(a.substr(32, 3), std::string(3, static_cast<char>(c.highAttr)));  // YES
      // Columns 36-47: the gaps between the options have the option colour too, as the line is
      // drawn in one piece.
      EXPECT_EQ(a.substr(35, 12), std::string(12, static_cast<char>(c.optionAttr)));
      EXPECT_EQ(a.substr(47, 5), std::string(5, ba));
    } else {
      EXPECT_EQ(a.substr(27, 25), std::string(25, ba)) << row;
    }
  }

  // Left behind: full window, cursor shown just after the highlight, 7 on 0.
  EXPECT_EQ(WindowOf(con), (Win{1, 1, 80, 25}));
  // YES fills columns 33-35, so the cursor rests in column 36.
  EXPECT_EQ(CursorColumn(con), 36);
  EXPECT_EQ(CursorRow(con), 14);
  EXPECT_EQ(con.CursorStart, 0);
  EXPECT_EQ(con.CursorEnd, 13);
  EXPECT_EQ(con.TextAttr, 7);
  // The cursor was hidden while the box waited for the key.
  ASSERT_EQ(rec.KeyWaits.size(), 1u);
  // A start line of 32 sets the bit that switches a text-mode cursor off.
  EXPECT_EQ(rec.KeyWaits[0].CursorStart, 32);
}

INSTANTIATE_TEST_SUITE_P(ChoiceBox, ChoiceLayout,
                         testing::Values(LayoutCase{"ColourDefaults", false, 0, 0, 0, 0, 12, 0x1E, 0x1E, 0x1E, 0x70},
                                         LayoutCase{"MonoDefaults", true, 0, 0, 0, 0, 7, 0x70, 0x70, 0x70, 0x0F},
                                         LayoutCase{"ColourArguments", false, 12, 10, 11, 3, 12, 0x0C, 0x0A, 0x0B,
                                                    0x30}),
                         ByName());

struct KeysCase {
  const char* Name;
  std::vector<Key> keys;
  uint8_t result;
  int highCol, highLen;  // the highlight left on row 14
  int beeps;
};

class ChoiceKeys : public DialogsTest, public testing::WithParamInterface<KeysCase> {};

// Every case asks the same question, with YES in columns 33-35, NO in 39-40 and EDIT in 44-47, so
// the expected highlight follows from the option number alone.
TEST_P(ChoiceKeys, ResultHighlightAndBeeps) {
  const KeysCase& c = GetParam();
  Push(p, c.keys);
  uint8_t choice = 99;
  ChoiceBox(d, "Do it to it?", "YES   NO   EDIT", 0, 0, 0, 0, false, choice);
  EXPECT_EQ(choice, c.result);
  // The key that ends the question is the last of the script, so a key left over means that the
  // box stopped too early.
  EXPECT_TRUE(p.Keys.empty());

  // Options at columns 33-47; only the last highlight remains.
  std::string want(15, 0x1E);
  // The string starts at column 33: for NO, column 39 and length 2, indexes 6 and 7 become 0x70.
  // An old highlight that was not put back would show up as a second patch.
  for (int i = 0; i < c.highLen; ++i) want[c.highCol - 33 + i] = 0x70;
  EXPECT_EQ(RowAttrs(con, 14).substr(32, 15), want);
  EXPECT_EQ(RowText(con, 14).substr(32, 15), "YES   NO   EDIT");

  EXPECT_EQ(ToneOffs(), c.beeps);
  // Only the pauses of the beeps count as waited, not the second between two keys: three wrong
  // keys give 420.
  EXPECT_EQ(p.Waited, 140u * c.beeps);
}

INSTANTIATE_TEST_SUITE_P(
    ChoiceBox, ChoiceKeys,
    testing::Values(KeysCase{"EnterTakesTheFirst", {Enter}, 1, 33, 3, 0},
                    KeysCase{"RightMovesOn", {Right, Enter}, 2, 39, 2, 0},
                    KeysCase{"LeftFromTheFirstWrapsToTheLast", {Left, Enter}, 3, 44, 4, 0},
                    KeysCase{"RightFromTheLastWrapsToTheFirst", {Right, Right, Right, Enter}, 1, 33, 3, 0},
                    KeysCase{"LeftAndRightCancel", {Right, Right, Left, Enter}, 2, 39, 2, 0},
                    KeysCase{"EscGivesZeroWhereverTheHighlight", {Right, Esc}, 0, 39, 2, 0},
                    KeysCase{"AltDConfirmsLikeEnter", {Right, Ext(ScanAltD)}, 2, 39, 2, 0},
                    KeysCase{
                        "LetterDigitAndSpaceBeepAndChangeNothing", {Ch('a'), Ch('7'), Ch(' '), Enter}, 1, 33, 3, 3},
                    KeysCase{"UpAndDownAreSilentAndChangeNothing", {Ext(ScanUp), Ext(ScanDown), Enter}, 1, 33, 3, 0},
                    KeysCase{"BeepsDoNotDisturbTheArrows", {Right, Ch('x'), Right, Enter}, 3, 44, 4, 1}),
    ByName());

struct OptionsCase {
  const char* Name;
  std::string title, options;
  std::vector<Key> keys;
  uint8_t result;
  int highRow, highCol;
  std::string highText;
  int optionsCol;       // where the options line stands on highRow (redrawn there)
  std::string rowText;  // what highRow reads from optionsCol on
};

class ChoiceOptions : public DialogsTest, public testing::WithParamInterface<OptionsCase> {};

// The box finds the first option on the screen and writes the whole options line again from there.
// With two leading spaces, YES is first drawn in column 37; the line rewritten from column 37
// begins with its own two spaces, so YES ends up in column 39.
TEST_P(ChoiceOptions, OptionsFoundByReadingTheScreen) {
  const OptionsCase& c = GetParam();
  Push(p, c.keys);
  uint8_t choice = 99;
  ChoiceBox(d, c.title, c.options, 0, 0, 0, 0, false, choice);
  EXPECT_EQ(choice, c.result);

  const std::string row = RowText(con, c.highRow), attrs = RowAttrs(con, c.highRow);
  EXPECT_EQ(row.substr(c.optionsCol - 1, c.rowText.size()), c.rowText);
  const int n = static_cast<int>(c.highText.size());
  EXPECT_EQ(row.substr(c.highCol - 1, n), c.highText);
  // Walks as many columns as the options text has, starting at optionsCol. For the word cut to
  // ten, columns 32-41 are lit and its eleventh letter in column 42 keeps 0x1E.
  for (int col = c.optionsCol; col < c.optionsCol + static_cast<int>(c.options.size()); ++col) {
    const bool lit = col >= c.highCol && col < c.highCol + n;
    EXPECT_EQ(CellAttr(con, col, c.highRow), lit ? 0x70 : 0x1E) << "column " << col;
  }
  EXPECT_EQ(CursorColumn(con), c.highCol + n);
  EXPECT_EQ(CursorRow(con), c.highRow);
}

INSTANTIATE_TEST_SUITE_P(
    ChoiceBox, ChoiceOptions,
    testing::Values(
        OptionsCase{"OneOptionStaysPut", "Fine?", "OK", {Left, Right, Left, Enter}, 1, 14, 39, "OK", 39, "OK"},
        // Only the first ten characters of a long word make the option.
        OptionsCase{
            "LongWordCutToTen", "Go?", "OVERWRITTEN   NO", {Enter}, 1, 14, 32, "OVERWRITTE", 32, "OVERWRITTEN   NO"},
        // ED is first found inside EDIT, so it lights up EDIT's first two letters.
        OptionsCase{
            "LaterOptionFoundEarlierInTheRow", "Go?", "EDIT   ED", {Right, Enter}, 2, 14, 36, "ED", 36, "EDIT   ED"},
        // The title holds the first option (in other case): its row becomes the
        // options row, and the options line is written over the title.
        OptionsCase{
            "TitleHoldsTheFirstOption", "Say yes now", "YES   NO", {Right, Enter}, 2, 11, 45, "NO", 35, "Say YES   NO"},
        // A later option is looked for from the options row down, not in the title above it.
        OptionsCase{"LaterOptionInTheTitleAboveIsPassedOver",
                    "No way?",
                    "YES   NO",
                    {Right, Enter},
                    2,
                    14,
                    42,
                    "NO",
                    36,
                    "YES   NO"},
        // Spaces before the first option shift the redrawn line by as many.
        OptionsCase{"LeadingSpacesShiftTheLine", "Go?", "  YES   NO", {Enter}, 1, 14, 39, "YES", 35, "    YES   NO"}),
    ByName());

// With the save flag set, the box must leave no trace: cells, window, cursor position and shape,
// and text attribute are all as before the call.
TEST_F(ChoiceBoxTest, SavedScreenComesBackWithTheCursor) {
  PaintDots();
  ScreenSnapshot before;
  std::memcpy(before.data(), con.Mem, ScreenBytes);
  MoveCursor(con, 10, 20);
  Push(p, {Right, Enter});
  uint8_t choice = 99;
  ChoiceBox(d, "Load old data?", "YES   NO", 0, 0, 0, 0, true, choice);

  EXPECT_EQ(choice, 2);
  // The box was there while the keys were read ...
  ASSERT_EQ(rec.KeyWaits.size(), 2u);
  // The second wait comes after Right was handled, so this record shows the box with NO, columns
  // 42-43, already lit.
  EXPECT_EQ(RowText(rec.KeyWaits[1], 14).substr(35, 8), "YES   NO");
  EXPECT_EQ(CellAttr(rec.KeyWaits[1], 42, 14), 0x70);
  // ... and is gone now.
  EXPECT_EQ(std::memcmp(con.Mem, before.data(), ScreenBytes), 0);
  EXPECT_EQ(WindowOf(con), (Win{1, 1, 80, 25}));
  EXPECT_EQ(CursorColumn(con), 10);
  EXPECT_EQ(CursorRow(con), 20);
  EXPECT_EQ(con.CursorStart, 0);
  EXPECT_EQ(con.CursorEnd, 13);
  EXPECT_EQ(con.TextAttr, 7);
  // The snapshot taken for the box must be released again, or each saved question would leave one
  // behind.
  EXPECT_TRUE(d.Snapshots.empty());
}

// One repeat takes 4 ms: 12000 Hz for 1 ms, 850 Hz for 1 ms and 1000 Hz for 2 ms. Ten repeats end
// at 40 ms, where the tone is switched off, and 100 ms of silence bring the total to 140.
TEST_F(ChoiceBoxTest, BeepIsTenRepeatsOfThreeTonesThenSilence) {
  uint8_t key = 0;
  PushChars(p, "q");
  // The Enter is typed only after the beep has ended; a key already waiting would take the pauses
  // out of it.
  p.TypingAtMs = 1000;
  PushChars(p, "\r");
  ReadChoiceKey(d, key);
  EXPECT_EQ(key, 13);
  ASSERT_EQ(p.Tones.size(), 31u);
  for (int i = 0; i < 10; ++i) {
    const uint64_t t = 4u * i;
    EXPECT_EQ(p.Tones[3 * i].Hertz, 12000);
    EXPECT_EQ(p.Tones[3 * i].AtMs, t);
    EXPECT_EQ(p.Tones[3 * i + 1].Hertz, 850);
    EXPECT_EQ(p.Tones[3 * i + 1].AtMs, t + 1);
    EXPECT_EQ(p.Tones[3 * i + 2].Hertz, 1000);
    EXPECT_EQ(p.Tones[3 * i + 2].AtMs, t + 2);
  }
  EXPECT_EQ(p.Tones[30].Hertz, 0);
  EXPECT_EQ(p.Tones[30].AtMs, 40u);
  EXPECT_EQ(p.Waited, 140u);
}

// Keys already typed (a paste) do not wait behind the beeps of the ones
// before them: each still beeps, but takes no time.
TEST_F(ChoiceBoxTest, BeepsDoNotWaitWhileKeysAreWaiting) {
  uint8_t key = 0;
  PushChars(p, std::string(500, 'q') + "\r");
  ReadChoiceKey(d, key);
  EXPECT_EQ(key, 13);
  EXPECT_EQ(ToneOffs(), 500);
  // Each beep still sends its 30 tones and the final tone off; only the pauses are dropped.
  EXPECT_EQ(p.Tones.size(), 500u * 31);
  EXPECT_EQ(p.Waited, 0u);
}

// An extended key comes as a zero followed by its scan code. The scan code is returned at once,
// even for a key the box has no use for, so ignoring it is left to the caller.
TEST_F(ChoiceBoxTest, ExtendedKeyGivesItsSecondCodeWithoutBeeping) {
  uint8_t key = 0;
  PushScan(p, ScanF10);
  ReadChoiceKey(d, key);
  EXPECT_EQ(key, ScanF10);
  EXPECT_TRUE(p.Tones.empty());
}

TEST_F(ChoiceBoxTest, MoreThanTwentyBurstsBecomeTwo) {
  for (auto [bursts, expect] : {std::pair{1, 1}, {20, 20}, {21, 2}, {0, 0}}) {
    // The count of tone-offs is taken from this list, so it must start empty for each number of
    // bursts.
    p.Tones.clear();
    BeepPattern(d, static_cast<int16_t>(bursts), 5, 1, 0, 440, 1, 440, 1, 440, 1);
    EXPECT_EQ(ToneOffs(), expect) << bursts << " bursts";
  }
}

struct SplitCase {
  const char* Name;
  std::string text;
  std::vector<std::string> expect;
};

class SplitOptionsTest : public testing::TestWithParam<SplitCase> {};

// Options are numbered from 1. The count is asserted first, so that the loop reads no entry that
// was not filled.
TEST_P(SplitOptionsTest, WordsBetweenSpaces) {
  const SplitCase& c = GetParam();
  OptionList list;
  uint8_t count = 99;
  SplitOptions(c.text, list, count);
  ASSERT_EQ(count, c.expect.size());
  for (size_t i = 0; i < c.expect.size(); ++i) EXPECT_EQ(OptionText(list, static_cast<int>(i) + 1), c.expect[i]);
}

INSTANTIATE_TEST_SUITE_P(ChoiceBox, SplitOptionsTest,
                         testing::Values(SplitCase{"ThreeSpacesApart", "YES   NO   EDIT", {"YES", "NO", "EDIT"}},
                                         SplitCase{"SpacesAroundAndSingle", "  A B  C  ", {"A", "B", "C"}},
                                         SplitCase{"Empty", "", {}}, SplitCase{"OnlySpaces", "    ", {}},
                                         SplitCase{"LongWordCut", "ABCDEFGHIJKLMN X", {"ABCDEFGHIJ", "X"}},
                                         // The list holds ten; an eleventh word is dropped rather than
                                         // written past its end.
                                         SplitCase{"AtMostTen",
                                                   "1 2 3 4 5 6 7 8 9 10 11 12",
                                                   {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}}),
                         ByName());

struct FindCase {
  const char* Name;
  std::string text;
  bool exact;
  uint8_t startRow;
  uint8_t col, row;
};

class FindOnScreenTest : public DialogsTest, public testing::WithParamInterface<FindCase> {};

TEST_P(FindOnScreenTest, RowByRowOverTheWholeScreen) {
  const FindCase& c = GetParam();
  PutStringAt(con, 5, 3, 7, 0, "hello World");
  PutStringAt(con, 20, 7, 7, 0, "WORLD");
  PutStringAt(con, 78, 9, 7, 0, "SPL");  // a word split over two rows
  PutStringAt(con, 1, 10, 7, 0, "IT");
  // Screen memory holds a character and its attribute in turn, so these six bytes are HID in
  // attribute 7, placed in the row just below the 25 visible ones.
  std::memcpy(con.Mem + CellOffset(1, 26), "H\7I\7D\7", 6);  // the unseen rows are not searched
  SetWindow(con, 1, 1, 10, 2);                               // nor does the window matter
  // The column is only a result; 42 makes sure that it is set to 0 when nothing is found.
  uint8_t col = 42, row = c.startRow;
  FindOnScreen(d, c.text, c.exact, col, row);
  EXPECT_EQ(col, c.col);
  EXPECT_EQ(row, c.row);
}

INSTANTIATE_TEST_SUITE_P(ChoiceBox, FindOnScreenTest,
                         testing::Values(FindCase{"IgnoringCase", "world", false, 0, 11, 3},
                                         FindCase{"ExactCase", "WORLD", true, 0, 20, 7},
                                         FindCase{"ExactCaseNotFound", "world", true, 0, 0, 0},
                                         FindCase{"FromAGivenRow", "world", false, 4, 20, 7},
                                         FindCase{"EmptyTextAtTheStartRow", "", false, 5, 1, 5},
                                         FindCase{"NotAcrossRows", "SPLIT", false, 0, 0, 0},
                                         FindCase{"NotInTheUnseenRows", "HID", false, 0, 0, 0},
                                         FindCase{"StartBelowTheScreen", "", false, 26, 0, 0}),
                         ByName());

// ScreenCharAt takes the row before the column, the reverse of PutStringAt and CellOffset. Row 26
// is below the visible screen but still in memory, so it can be read; rows 0 and 51 give 0.
TEST_F(ChoiceBoxTest, ScreenCharAtReadsAbsoluteCellsAndNothingOutsideTheMemory) {
  SetWindow(con, 10, 10, 20, 20);
  PutStringAt(con, 80, 25, 7, 0, "Z");
  con.Mem[CellOffset(1, 26)] = 'u';
  EXPECT_EQ(ScreenCharAt(d, 25, 80), 'Z');
  EXPECT_EQ(ScreenCharAt(d, 26, 1), 'u');
  EXPECT_EQ(ScreenCharAt(d, 0, 1), 0);
  EXPECT_EQ(ScreenCharAt(d, 51, 1), 0);
}

// --- The stops, in a child process --------------------------------------

// The program's last screen and the time waited, told on the way out: the
// stop runs the terminal clean-up, so that is where the child reports them.
Console* stopCon = nullptr;
// Both point at locals of ChoiceWithoutItsFirstOption. They are valid in the clean-up because the
// stop happens while that call is still running.
HeadlessPlatform* stopPlatform = nullptr;

void TellLastScreen() {
  std::string first = RowText(*stopCon, 1);
  // Cuts the trailing blanks. On an empty row the search gives npos, which plus 1 is 0, so the
  // whole string goes.
  first.erase(first.find_last_not_of(' ') + 1);
  bool restBlank = true;
  for (int row = 2; row <= 25; ++row) restBlank = restBlank && RowText(*stopCon, row) == std::string(80, ' ');
  std::fprintf(stderr, "[%s] attr %u, rest %s, waited %llu, cursor %u-%u\n", first.c_str(), CellAttr(*stopCon, 1, 1),
               restBlank ? "blank" : "kept", static_cast<unsigned long long>(stopPlatform->Waited),
               stopCon->CursorStart, stopCon->CursorEnd);
}

// The word is Y, backspace, N, but on the screen the N overwrites the Y, so the search for the
// word fails and the program stops.
void ChoiceWithoutItsFirstOption(bool saveFlag) {
  HeadlessPlatform p;
  Console con;
  InitConsole(con, &p);
  Dialogs d;
  InitDialogs(d, con);
  PutStringAt(con, 1, 1, 7, 0, "before");
  stopCon = &con;
  stopPlatform = &p;
  SetTerminalRestore(TellLastScreen);
  uint8_t choice = 0;
  // A backspace inside the option makes the drawn text differ from the word.
  ChoiceBox(d, "Pick", "Y\bN   NO", 0, 0, 0, 0, saveFlag, choice);
}

// The message contains the same word, so its Y is overwritten as well and the row reads "N not
// located on screen!". Without a saved screen, the message stands alone on a cleared one.
TEST(ChoiceBoxDeathTest, FirstOptionNotOnScreenStopsWithExitCodeZero) {
  EXPECT_EXIT(ChoiceWithoutItsFirstOption(false), testing::ExitedWithCode(0),
              "^\\[N not located on screen!\\] attr 15, rest blank, waited 2500, cursor 0-13\n$");
}

// Here the stop puts the saved screen back after the message, so the clean-up sees "before" in its
// own attribute 7.
TEST(ChoiceBoxDeathTest, FirstOptionNotOnScreenPutsASavedScreenBackFirst) {
  EXPECT_EXIT(ChoiceWithoutItsFirstOption(true), testing::ExitedWithCode(0),
              "^\\[before\\] attr 7, rest blank, waited 2500, cursor 0-13\n$");
}

void ChoiceSavingWithoutHeap() {
  HeadlessPlatform p;
  Console con;
  InitConsole(con, &p);
  Dialogs d;
  InitDialogs(d, con);
  d.HeapBudget = 0;
  uint8_t choice = 0;
  ChoiceBox(d, "Q?", "YES   NO", 0, 0, 0, 0, true, choice);
}

TEST(ChoiceBoxDeathTest, NoRoomForTheSnapshotStopsWithError203) {
  EXPECT_EXIT(ChoiceSavingWithoutHeap(), testing::ExitedWithCode(203), "^Runtime error 203 at ");
}

}  // namespace
