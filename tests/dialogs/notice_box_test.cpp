#include "dialogs/notice_box.h"

#include <gtest/gtest.h>

#include <cstring>

#include "dialogs/colour_scheme.h"
#include "support/case_name.h"
#include "support/dialogs_fixture.h"
#include "support/screen.h"

namespace {

using NoticeBoxTest = DialogsTest;

struct NoticeCase {
  const char* Name;
  bool mono;
  std::string msg;
  int bandLeft, bandRight;    // rows 8-15
  int frameLeft, frameRight;  // rows 10-12; the shadow one column left of it and one row below
  std::string shown;          // text on row 11
  int textCol;
  uint32_t ms;
};

class NoticeLayout : public DialogsTest, public testing::WithParamInterface<NoticeCase> {};

// The screen while the notice waits, checked cell by cell against the
// geometry of the case over a screen of dots in attribute 0x47.
TEST_P(NoticeLayout, BandFrameShadowAndTextWhileShown) {
  const NoticeCase& c = GetParam();
  Start(c.mono);
  PaintDots();
  SetColors(d, 7, 2);  // the band keeps this background
  NoticeBox(d, c.msg);

  ASSERT_EQ(rec.Waits.size(), c.ms > 0 ? 1u : 0u);
  if (c.ms > 0) {
    EXPECT_EQ(rec.Waits[0].Ms, c.ms);
  }
  EXPECT_EQ(p.Clock, c.ms);
  const Console& shown = rec.LastShown;

  const uint8_t frameAttr = c.mono ? 112 : 30;
  const uint8_t textAttr = c.mono ? 0x70 : 0x1E;
  const uint8_t bandAttr = 0x2D;  // light magenta over the background of entry
  for (int row = 1; row <= 25; ++row) {
    std::string chars = RowText(shown, row), attrs = RowAttrs(shown, row);
    std::string want(80, '.'), wantAttrs(80, 0x47);
    auto put = [&](int from, int to, uint8_t ch, uint8_t attr) {
      for (int col = from; col <= to; ++col) {
        want[col - 1] = static_cast<char>(ch);
        wantAttrs[col - 1] = static_cast<char>(attr);
      }
    };
    const int fl = c.frameLeft, fr = c.frameRight;
    if (row >= 8 && row <= 15) put(c.bandLeft, c.bandRight, 176, bandAttr);
    if (row == 10) {
      put(fl, fl, 201, frameAttr);
      put(fl + 1, fr - 1, 205, frameAttr);
      put(fr, fr, 187, frameAttr);
    }
    if (row == 11) {
      put(fl, fl, 186, frameAttr);
      put(fl + 1, fr - 1, ' ', textAttr);
      put(fr, fr, 186, frameAttr);
      for (size_t i = 0; i < c.shown.size(); ++i)
        put(c.textCol + static_cast<int>(i), c.textCol + static_cast<int>(i), static_cast<uint8_t>(c.shown[i]),
            textAttr);
    }
    if (row == 12) {
      put(fl, fl, 200, frameAttr);
      put(fl + 1, fr - 1, 205, frameAttr);
      put(fr, fr, 188, frameAttr);
    }
    if (row >= 11 && row <= 13) put(fl - 1, fl - 1, ' ', 0);
    if (row == 13) put(fl - 1, fr - 1, ' ', 0);
    EXPECT_EQ(chars, want) << "characters of row " << row;
    EXPECT_EQ(attrs, wantAttrs) << "attributes of row " << row;
  }
}

// 70 characters, so the message is 81 long.
const std::string Name70 = "VERY/LONG/DIRECTORY/NAMES/THAT/GO/ON/AND/ON/UNTIL/THE/FILE/OF/REPORT.T";

// 65 characters are the widest text shown, as their band already fills columns 1-79. Beyond that,
// 31 characters from each end and three dots make 65 again: a message of 81 keeps indices 0-30 and
// 50-80, yet waits 81 * 150 = 12150 ms.
INSTANTIATE_TEST_SUITE_P(
    NoticeBox, NoticeLayout,
    testing::Values(NoticeCase{"NineteenCharacters", false, "REPORT.1 NOT FOUND!", 24, 56, 28, 52,
                               "REPORT.1 NOT FOUND!", 31, 2850},
                    NoticeCase{"NineteenCharactersMono", true, "REPORT.1 NOT FOUND!", 24, 56, 28, 52,
                               "REPORT.1 NOT FOUND!", 31, 2850},
                    NoticeCase{"Empty", false, "", 33, 47, 37, 43, "", 40, 0},
                    NoticeCase{"SixtyFiveCharactersReachColumn1", false, std::string(65, 'X'), 1, 79, 5, 75,
                               std::string(65, 'X'), 8, 9750},
                    // Longer messages keep their start and end around "..." and get the
                    // layout of 65 characters, but the time of the whole message, up to
                    // the 255 characters a message holds.
                    NoticeCase{"LongerMessageShortenedInTheMiddle", false, Name70 + " NOT FOUND!", 1, 79, 5, 75,
                               Name70.substr(0, 31) + "..." + (Name70 + " NOT FOUND!").substr(50), 8, 81 * 150},
                    NoticeCase{"MessagePast255CharactersTimedBy255", false, std::string(300, 'L'), 1, 79, 5, 75,
                               std::string(31, 'L') + "..." + std::string(31, 'L'), 8, 255 * 150}),
    ByName());

TEST(NoticeText, ShortensOnlyBeyondSixtyFiveCharacters) {
  // 65 is the longest text returned unchanged; the 212 characters below lose the 150 in the
  // middle.
  EXPECT_EQ(NoticeText(std::string(65, 'a')), std::string(65, 'a'));
  const std::string t = NoticeText(std::string(31, 'a') + std::string(150, 'b') + std::string(31, 'c'));
  EXPECT_EQ(t, std::string(31, 'a') + "..." + std::string(31, 'c'));
}

// The refusals' words: the name as typed, the reason in capitals but for an
// option, and a name too long for a notice cut at its beginning so that the
// reason stays whole.
struct RefusalCase {
  const char* Name;
  std::string File, Reason, Notice;
};

const std::string Reason47 = "the first line holds character 195 in column 13";
const std::string Name16 = "ABCDEFGHIJKL.TXT";  // with ": " and the reason, 65

const RefusalCase RefusalCases[] = {
    {"the reason in capitals, the name as typed", "notes.txt", "the input is empty", "notes.txt: THE INPUT IS EMPTY"},
    {"the system's reason", "dir", "Is a directory", "dir: IS A DIRECTORY"},
    {"an option stays as typed", "data.tsv", "--encoding=utf-8 takes it", "data.tsv: --encoding=utf-8 TAKES IT"},
    {"a name that just fits", Name16, Reason47, Name16 + ": THE FIRST LINE HOLDS CHARACTER 195 IN COLUMN 13"},
    {"a longer name loses its beginning", "X" + Name16, Reason47,
     "..." + Name16.substr(3) + ": THE FIRST LINE HOLDS CHARACTER 195 IN COLUMN 13"},
};

class Refusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(Refusal, NamesTheFileAndTheReasonInCapitals) {
  const RefusalCase& c = GetParam();
  const std::string notice = RefusalNotice(c.File, c.Reason);
  EXPECT_EQ(notice, c.Notice);
  EXPECT_LE(notice.size(), NoticeMaxLength);
}

INSTANTIATE_TEST_SUITE_P(NoticeBox, Refusal, testing::ValuesIn(RefusalCases), ByName());

struct AfterCase {
  const char* Name;
  bool mono;
  uint8_t savedX, savedY;
  uint8_t expectX, expectY;
  uint8_t expectAttr;
};

class NoticeAfter : public DialogsTest, public testing::WithParamInterface<AfterCase> {};

TEST_P(NoticeAfter, ScreenBackCursorHiddenWindowRowsOneToEleven) {
  const AfterCase& c = GetParam();
  Start(c.mono);
  PaintDots();
  ScreenSnapshot before;
  std::memcpy(before.data(), con.Mem, ScreenBytes);
  MoveCursor(con, c.savedX, c.savedY);

  NoticeBox(d, "REPORT.1 NOT FOUND!");

  EXPECT_EQ(std::memcmp(con.Mem, before.data(), ScreenBytes), 0);
  EXPECT_EQ(con.CursorStart, 32);
  // The restore keeps the bottom row of the window current at that moment, the notice's inner
  // window on row 11, and widens it to columns 1-80 from row 1.
  EXPECT_EQ(WindowOf(con), (Win{1, 1, 80, 11}));
  EXPECT_EQ(CursorColumn(con), c.expectX);
  EXPECT_EQ(CursorRow(con), c.expectY);
  // The text colours remain those of the notice: 0x1E, or 0x70 on mono.
  EXPECT_EQ(con.TextAttr, c.expectAttr);
  EXPECT_TRUE(d.Snapshots.empty());
}

INSTANTIATE_TEST_SUITE_P(NoticeBox, NoticeAfter,
                         testing::Values(AfterCase{"CursorAboveRow12", false, 17, 4, 17, 4, 0x1E},
                                         AfterCase{"CursorBelowRow11GoesHome", false, 17, 20, 1, 1, 0x1E},
                                         AfterCase{"MonoColours", true, 17, 4, 17, 4, 0x70}),
                         ByName());

// The program's 150 ms a character is the record's to change.
TEST_F(NoticeBoxTest, StaysTheTimeItIsGivenForEachCharacter) {
  // 19 characters at 10 ms give the 190 below.
  d.NoticeMsPerCharacter = 10;
  NoticeBox(d, "REPORT.1 NOT FOUND!");
  ASSERT_EQ(rec.Waits.size(), 1u);
  EXPECT_EQ(rec.Waits[0].Ms, 190u);
}

// What is typed before a notice ends acts on nothing after it: Enter would
// answer the next question. A key typed once the grace is over ends the
// notice early; the mouse's moves do not.
struct TypedCase {
  const char* Name;
  uint64_t TypedAtMs;  // the notice shows from 0 to 2850
  const char* Keys;
  uint64_t EndsAtMs;
  std::string Left;  // the raw keys still there afterwards
};

const TypedCase TypedCases[] = {
    {"typed ahead", 0, "<Enter>", 2850, ""},
    {"typed within the grace", 300, "x<F10>", 2850, ""},
    {"a key after the grace ends it", 1000, "<Enter>", 1000, ""},
    {"an extended key ends it whole", 1000, "<F10>", 1000, ""},
    {"the keys typed with the one that ends it go too", 1000, "abc", 1000, ""},
    {"the mouse ends nothing", 1000, "<M128><M133>", 2850, ""},
    {"a key typed after it is kept", 2851, "x<F10>", 2850, std::string("x\0", 2) + char(ScanF10)},
};

class NoticeKeys : public DialogsTest, public testing::WithParamInterface<TypedCase> {};

TEST_P(NoticeKeys, AreTakenWhileItShows) {
  const TypedCase& c = GetParam();
  p.TypingAtMs = c.TypedAtMs;
  PushScript(p, c.Keys);
  NoticeBox(d, "GONE.TXT NOT FOUND!");
  EXPECT_EQ(p.Clock, c.EndsAtMs);
  EXPECT_TRUE(rec.KeyWaits.empty());
  std::string left;
  while (KeyWaiting(con) || !p.Keys.empty()) left += static_cast<char>(ReadRawKey(con));
  EXPECT_EQ(left, c.Left);
}

INSTANTIATE_TEST_SUITE_P(NoticeBox, NoticeKeys, testing::ValuesIn(TypedCases), ByName());

void NoticeWithoutHeap() {
  HeadlessPlatform p;
  Console con;
  InitConsole(con, &p);
  Dialogs d;
  InitDialogs(d, con);
  d.HeapBudget = ScreenBytes - 1;
  NoticeBox(d, "X");
}

TEST(NoticeBoxDeathTest, NoRoomForTheSnapshotStopsWithError203) {
  EXPECT_EXIT(NoticeWithoutHeap(), testing::ExitedWithCode(203), "^Runtime error 203 at ");
}

}  // namespace
