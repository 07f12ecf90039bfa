/*
 * Holds the preview's keys in one table, from which come the action for a key code, the names on
 * the status row and the lines of the help. A caller looks up a code with PagerKeyOf and calls the
 * row's Act on its Pager; the result says whether the view moved, was stuck or is to be left. As
 * the texts are made from the same rows, a key added to the table shows up in the help by itself,
 * and on the status row if its Status asks for it.
 */
#include "form/pager_keys.h"

#include <algorithm>

#include "console/keys.h"

namespace {

constexpr int WheelLines = 3;
constexpr int PageJump = 10;

// The pager's functions return whether they could go; Stuck tells the caller that the key had no
// effect, as PgUp on the first page.
PagerDid MovedIf(bool moved) { return moved ? PagerDid::Moved : PagerDid::Stuck; }

PagerDid PageBefore(Pager& p) { return MovedIf(p.TurnPages(-1)); }
PagerDid NextPage(Pager& p) { return MovedIf(p.TurnPages(1)); }
PagerDid FirstPage(Pager& p) { return MovedIf(p.FirstPage()); }
PagerDid LastPage(Pager& p) { return MovedIf(p.LastPage()); }
PagerDid TenPagesBack(Pager& p) { return MovedIf(p.TurnPages(-PageJump)); }
PagerDid TenPagesOn(Pager& p) { return MovedIf(p.TurnPages(PageJump)); }
PagerDid LineDown(Pager& p) { return MovedIf(p.ScrollLines(1)); }
PagerDid LineUp(Pager& p) { return MovedIf(p.ScrollLines(-1)); }
PagerDid ColumnsRight(Pager& p) { return MovedIf(p.ScrollColumns(1)); }
PagerDid ColumnsLeft(Pager& p) { return MovedIf(p.ScrollColumns(-1)); }
// The wheel never beeps, whether or not the page could go.
PagerDid WheelDown(Pager& p) {
  p.ScrollLines(WheelLines);
  return PagerDid::Moved;
}
PagerDid WheelUp(Pager& p) {
  p.ScrollLines(-WheelLines);
  return PagerDid::Moved;
}
PagerDid Find(Pager& p) {
  p.Find();
  return PagerDid::Moved;
}
PagerDid NextMatch(Pager& p) { return MovedIf(p.FindAgain(true)); }
PagerDid MatchBefore(Pager& p) { return MovedIf(p.FindAgain(false)); }
PagerDid ShowKeys(Pager& p) {
  p.ShowKeys();
  return PagerDid::Moved;
}
PagerDid Leave(Pager&) { return PagerDid::Leave; }

// The order of the rows is the order on the status row and in the help. Rows with the same Does
// become one help entry, so the wording must match to the letter for two keys to be listed
// together.
constexpr PagerKey Keys[] = {
    {.Code = KeyPgUp, .Name = "PgUp", .Does = "the page before", .Act = PageBefore, .Status = OnStatusRow::Fewest},
    {.Code = KeyPgDn, .Name = "PgDn", .Does = "the next page", .Act = NextPage, .Status = OnStatusRow::Fewest},
    {.Code = KeyHome, .Name = "Home", .Does = "the first page", .Act = FirstPage, .Status = OnStatusRow::Screen},
    {.Code = KeyEnd, .Name = "End", .Does = "the last page", .Act = LastPage, .Status = OnStatusRow::Screen},
    {.Code = KeyCtrlPgUp, .Name = "Ctrl-PgUp", .Does = "ten pages back", .Act = TenPagesBack},
    {.Code = KeyCtrlPgDn, .Name = "Ctrl-PgDn", .Does = "ten pages on", .Act = TenPagesOn},
    {.Code = KeyDown, .Name = "Down", .Does = "a line", .Act = LineDown},
    {.Code = KeyUp, .Name = "Up", .Does = "a line", .Act = LineUp},
    {.Code = KeyRight, .Name = "Right", .Does = "eight columns", .Act = ColumnsRight},
    {.Code = KeyLeft, .Name = "Left", .Does = "eight columns", .Act = ColumnsLeft},
    {.Code = MouseWheelDown, .Name = "The mouse wheel", .Does = "three lines", .Act = WheelDown},
    {.Code = MouseWheelUp, .Name = "The mouse wheel", .Does = "three lines", .Act = WheelUp},
    // A pager's letters for the page keys.
    {.Code = ' ',
     .Name = "Space",
     .Does = "the next page",
     .Act = NextPage,
     .Status = OnStatusRow::Wide,
     .Apart = true},
    {.Code = 'b', .Name = "b", .Does = "the page before", .Act = PageBefore, .Status = OnStatusRow::Wide},
    {.Code = 'g', .Name = "g", .Does = "the first page", .Act = FirstPage, .Status = OnStatusRow::Wide},
    {.Code = 'G', .Name = "G", .Does = "the last page", .Act = LastPage, .Status = OnStatusRow::Wide},
    {.Code = '/',
     .Name = "/TEXT Enter",
     .Does = "finds TEXT from the line at the top on",
     .Act = Find,
     .Status = OnStatusRow::Wide,
     .Word = "/",
     .Apart = true},
    {.Code = 'n', .Name = "n", .Does = "the next match", .Act = NextMatch, .Status = OnStatusRow::Wide},
    {.Code = 'N', .Name = "N", .Does = "the match before", .Act = MatchBefore, .Status = OnStatusRow::Wide},
    {.Code = KeyF1,
     .Name = "F1",
     .Does = "this page",
     .Act = ShowKeys,
     .Status = OnStatusRow::Wide,
     .Word = "F1 keys",
     .Apart = true},
    {.Code = '?', .Name = "?", .Does = "this page", .Act = ShowKeys},
    {.Code = 'q', .Name = "q", .Does = "back to the form", .Act = Leave, .Status = OnStatusRow::Wide, .Apart = true},
    {.Code = KeyEsc, .Name = "Esc", .Does = "back to the form", .Act = Leave, .Status = OnStatusRow::Fewest},
    {.Code = KeyF2, .Name = "F2", .Does = "back to the form", .Act = Leave},
};

// Joins the names of the keys whose Status is at least the one asked for, so a narrower row shows
// a subset of a wider one: Fewest gives "PgUp PgDn Esc", Screen gives "PgUp PgDn Home End Esc".
// This needs the values of OnStatusRow to rise from Wide over Screen to Fewest.
std::string KeysNamed(OnStatusRow status) {
  std::string keys;
  for (const PagerKey& k : Keys) {
    if (k.Status < status) continue;
    // A key marked Apart starts a new group, set off by a second space where the row is wide
    // enough for it.
    if (!keys.empty()) keys += k.Apart && status == OnStatusRow::Wide ? "  " : " ";
    keys += k.Word.empty() ? k.Name : k.Word;
  }
  return keys;
}

// One thing the keys do: the names of its keys and its words.
struct HelpEntry {
  // Owns its text, as names are added to it; Does can be a view, since it points into the table's
  // literals.
  std::string Names;
  std::string_view Does;
};

// Groups the table by what the keys do, in the order of first appearance: PgUp and b, both "the
// page before", become "PgUp, b". names runs parallel to entries and holds the single names
// already listed.
std::vector<HelpEntry> HelpEntries() {
  std::vector<HelpEntry> entries;
  std::vector<std::vector<std::string_view>> names;
  for (const PagerKey& k : Keys) {
    const auto same =
        std::find_if(entries.begin(), entries.end(), [&](const HelpEntry& e) { return e.Does == k.Does; });
    // Equals entries.size() when nothing was found; it is used as an index just in the branch
    // where something was.
    const size_t at = static_cast<size_t>(same - entries.begin());
    if (same == entries.end()) {
      entries.push_back({std::string(k.Name), k.Does});
      // Pushed together with the entry, so that both vectors keep the same index.
      names.push_back({k.Name});
    } else if (std::find(names[at].begin(), names[at].end(), k.Name) == names[at].end()) {
      // Reached for a new name only: the wheel has two rows with the same name and words, and is
      // listed once.
      entries[at].Names += ", " + std::string(k.Name);
      names[at].push_back(k.Name);
    }
  }
  return entries;
}

// The columns of a help line: its indent, the first entry's names and
// words, the second's names, then its words.
constexpr size_t Indent = 2, NamesWidth = 18, DoesWidth = 21, SecondNamesWidth = 16, LineWidth = 80;

// Adds at least one space even when the text fills its column or is longer, so that two columns
// never run together.
std::string Padded(std::string_view text, size_t width) {
  std::string padded(text);
  padded.resize(std::max(width, text.size() + 1), ' ');
  return padded;
}

}  // namespace

std::span<const PagerKey> PagerKeys() { return Keys; }

// Codes are compared as they are, so 'n' and 'N' are different keys. The pointer goes into the
// static table and stays valid; a code without a row gives nullptr.
const PagerKey* PagerKeyOf(uint8_t code) {
  const auto k =
      std::find_if(std::begin(Keys), std::end(Keys), [code](const PagerKey& row) { return row.Code == code; });
  return k == std::end(Keys) ? nullptr : &*k;
}

std::string_view StatusKeys(OnStatusRow status) {
  // Built once and kept, so the views handed out stay valid. The places must follow the values of
  // OnStatusRow, with the empty string for the value 0 of keys that are not on the row.
  static const std::string Named[] = {
      {}, KeysNamed(OnStatusRow::Wide), KeysNamed(OnStatusRow::Screen), KeysNamed(OnStatusRow::Fewest)};
  return Named[static_cast<size_t>(status)];
}

// Puts two entries on a line where they fit and one where they do not. The order is kept: an entry
// is paired with the one right after it or stands alone.
std::vector<std::string> PagerKeysHelp() {
  const std::vector<HelpEntry> entries = HelpEntries();
  std::vector<std::string> lines;
  for (size_t i = 0; i < entries.size(); ++i) {
    const HelpEntry& e = entries[i];
    std::string line = std::string(Indent, ' ') + Padded(e.Names, NamesWidth);
    if (i + 1 < entries.size()) {
      const HelpEntry& next = entries[i + 1];
      // The widths are compared with <, which leaves a space after the text. For "PgUp, b" and
      // "PgDn, Space" the line is 20 + 21 + 16 + 13 = 70 characters and fits; the wheel followed
      // by "/TEXT Enter" would need 20 + 21 + 16 + 38 = 95, so the wheel gets a line to itself.
      const bool fits = e.Does.size() < DoesWidth && next.Names.size() < SecondNamesWidth &&
                        line.size() + DoesWidth + SecondNamesWidth + next.Does.size() <= LineWidth;
      if (fits) {
        lines.push_back(line + Padded(e.Does, DoesWidth) + Padded(next.Names, SecondNamesWidth) +
                        std::string(next.Does));
        // Steps over the second entry, which is already on this line.
        ++i;
        continue;
      }
    }
    lines.push_back(line + std::string(e.Does));
  }
  return lines;
}
