// The preview's table of keys: what each key asks of the pages, what it
// did when they could or could not move, that each key has one row, and
// that the help names every key beside what it does.
#include "form/pager_keys.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "console/keys.h"
#include "form/help_screen.h"
#include "support/case_name.h"

namespace {

// Pages that note what they were asked and move where Can says.
struct AskedPager final : Pager {
  bool Can = true;
  std::string Asked;

  bool TurnPages(int by) override { return Ask("TurnPages(" + std::to_string(by) + ")"); }
  bool FirstPage() override { return Ask("FirstPage"); }
  bool LastPage() override { return Ask("LastPage"); }
  bool ScrollLines(int by) override { return Ask("ScrollLines(" + std::to_string(by) + ")"); }
  bool ScrollColumns(int by) override { return Ask("ScrollColumns(" + std::to_string(by) + ")"); }
  void Find() override { Ask("Find"); }
  bool FindAgain(bool forward) override { return Ask(forward ? "FindAgain(on)" : "FindAgain(back)"); }
  void ShowKeys() override { Ask("ShowKeys"); }

  bool Ask(const std::string& what) {
    Asked += what;
    return Can;
  }
};

struct KeyCase {
  const char* Name;
  uint8_t Code;
  bool Can;           // whether the pages can move as asked
  const char* Asked;  // of the pages
  PagerDid Did;
};

const KeyCase KeyCases[] = {
    {"PgDn a page on", KeyPgDn, true, "TurnPages(1)", PagerDid::Moved},
    {"PgDn on the last page beeps", KeyPgDn, false, "TurnPages(1)", PagerDid::Stuck},
    {"Space as PgDn", ' ', true, "TurnPages(1)", PagerDid::Moved},
    {"PgUp a page back", KeyPgUp, true, "TurnPages(-1)", PagerDid::Moved},
    {"b as PgUp", 'b', false, "TurnPages(-1)", PagerDid::Stuck},
    {"Ctrl-PgDn ten pages on", KeyCtrlPgDn, true, "TurnPages(10)", PagerDid::Moved},
    {"Ctrl-PgUp ten pages back", KeyCtrlPgUp, true, "TurnPages(-10)", PagerDid::Moved},
    {"Home the first page", KeyHome, true, "FirstPage", PagerDid::Moved},
    {"g as Home", 'g', false, "FirstPage", PagerDid::Stuck},
    {"End the last page", KeyEnd, true, "LastPage", PagerDid::Moved},
    {"G as End", 'G', true, "LastPage", PagerDid::Moved},
    {"Down a line", KeyDown, true, "ScrollLines(1)", PagerDid::Moved},
    {"Up at the top beeps", KeyUp, false, "ScrollLines(-1)", PagerDid::Stuck},
    {"Right eight columns", KeyRight, true, "ScrollColumns(1)", PagerDid::Moved},
    {"Left at the first column beeps", KeyLeft, false, "ScrollColumns(-1)", PagerDid::Stuck},
    {"the wheel down three lines", MouseWheelDown, true, "ScrollLines(3)", PagerDid::Moved},
    {"the wheel up never beeps", MouseWheelUp, false, "ScrollLines(-3)", PagerDid::Moved},
    {"slash finds", '/', false, "Find", PagerDid::Moved},
    {"n the next match", 'n', true, "FindAgain(on)", PagerDid::Moved},
    {"N with nothing looked for beeps", 'N', false, "FindAgain(back)", PagerDid::Stuck},
    {"F1 the keys", KeyF1, true, "ShowKeys", PagerDid::Moved},
    {"question mark the keys", '?', true, "ShowKeys", PagerDid::Moved},
    {"Esc leaves", KeyEsc, true, "", PagerDid::Leave},
    {"q leaves", 'q', true, "", PagerDid::Leave},
    {"F2 leaves", KeyF2, true, "", PagerDid::Leave},
};

class PagerKeyActs : public testing::TestWithParam<KeyCase> {};

TEST_P(PagerKeyActs, AsksThePagesAndSaysWhatItDid) {
  const KeyCase& c = GetParam();
  const PagerKey* key = PagerKeyOf(c.Code);
  ASSERT_NE(key, nullptr);
  AskedPager pages;
  pages.Can = c.Can;
  EXPECT_EQ(key->Act(pages), c.Did);
  EXPECT_EQ(pages.Asked, c.Asked);
}

INSTANTIATE_TEST_SUITE_P(Table, PagerKeyActs, testing::ValuesIn(KeyCases), ByName());

TEST(PagerKeys, KeysOfTheFormAndOthersAreNotThePagers) {
  for (const uint8_t code : {uint8_t{'x'}, uint8_t{KeyEnter}, uint8_t{KeyF10}, uint8_t{MouseLeftButton},
                             uint8_t{TerminalResized}, uint8_t{KeyNone}})
    EXPECT_EQ(PagerKeyOf(code), nullptr) << int{code};
}

// A second row for a key would never be reached.
TEST(PagerKeys, EachKeyHasOneRow) {
  std::set<uint8_t> codes;
  for (const PagerKey& k : PagerKeys()) EXPECT_TRUE(codes.insert(k.Code).second) << k.Name;
}

// Where name stands in line as a name of its own (after a space, before a
// comma or a space), npos where it does not.
size_t NameAt(const std::string& line, std::string_view name) {
  for (size_t at = line.find(name); at != std::string::npos; at = line.find(name, at + 1)) {
    const size_t end = at + name.size();
    if (at > 0 && line[at - 1] == ' ' && end < line.size() && (line[end] == ',' || line[end] == ' ')) return at;
  }
  return std::string::npos;
}

// Every key is in the help's page on the preview, on a line with what it
// does, its name before the words.
TEST(PagerKeys, TheHelpNamesEachKeyBesideWhatItDoes) {
  const std::vector<std::string>& page = HelpPages()[HelpPageOf(HelpTopic::Preview)];
  for (const PagerKey& k : PagerKeys()) {
    bool named = false;
    for (const std::string& line : page) {
      const size_t name = NameAt(line, k.Name), does = line.find(std::string(k.Does));
      named |= name != std::string::npos && does != std::string::npos && name < does;
    }
    EXPECT_TRUE(named) << k.Name << ": " << k.Does;
  }
}

}  // namespace
