// The preview's keys in one table: each key's code, its name and words in
// the help, where the status row names it, and what it does. The preview
// acts on keys through it, its status row names them from it and the
// help's page on the preview is written from it: a key added is one row.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// What the keys act on: the preview (form/preview.cpp). A move is false
// where it cannot go.
struct Pager {
  // Pages on (by > 0) or back, as far as there are pages.
  virtual bool TurnPages(int by) = 0;
  // The first page; on it already, its first line.
  virtual bool FirstPage() = 0;
  virtual bool LastPage() = 0;
  // Lines down (by > 0) or up, one at a time as far as the page goes.
  virtual bool ScrollLines(int by) = 0;
  // A step of columns right (by > 0) or left.
  virtual bool ScrollColumns(int by) = 0;
  // The text to find, read on the status row, found from the top line on.
  virtual void Find() = 0;
  // The text last looked for, again; false where there is none.
  virtual bool FindAgain(bool forward) = 0;
  // The help, on its page on the preview.
  virtual void ShowKeys() = 0;

 protected:
  ~Pager() = default;
};

// What a key did.
enum class PagerDid : uint8_t {
  Moved,  // the pages are shown anew
  Stuck,  // could not: a beep
  Leave,  // back to the form
};

// Where the status row names a key. The row names the most keys it has
// room for: all named on a row wider than the screen, fewer in 80 columns,
// the fewest where the place takes more room, and none where not even
// they fit.
enum class OnStatusRow : uint8_t {
  No,
  Wide,    // on a row wider than the screen alone
  Screen,  // in 80 columns too
  Fewest,  // among the fewest too
};

struct PagerKey {
  uint8_t Code;           // as ReadKeyCode gives it
  std::string_view Name;  // in the help
  // In the help: keys with the same words share their entry.
  std::string_view Does;
  PagerDid (*Act)(Pager&);
  OnStatusRow Status = OnStatusRow::No;
  std::string_view Word = {};  // on the status row, where not its name
  bool Apart = false;          // on the wide row, two spaces before it
};

// Every key the preview acts on, in the order the status row and the help
// name them.
std::span<const PagerKey> PagerKeys();

// The row of code, or null for a key the preview does nothing with.
const PagerKey* PagerKeyOf(uint8_t code);

// The keys a status row names where it names those down to status.
std::string_view StatusKeys(OnStatusRow status);

// The help's lines on the keys: an entry for each thing they do, its keys
// and its words, two entries to a line where they fit in columns.
std::vector<std::string> PagerKeysHelp();
