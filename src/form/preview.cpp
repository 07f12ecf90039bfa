#include "form/preview.h"

#include <algorithm>
#include <vector>

#include "console/console.h"
#include "console/keys.h"
#include "dialogs/colour_scheme.h"
#include "dialogs/notice_box.h"
#include "dialogs/screen_save.h"
#include "form/form_job.h"
#include "form/help_screen.h"
#include "form/preview_internal.h"
#include "form/preview_search.h"
#include "form/progress_bar.h"
#include "format/composer.h"
#include "format/page_index.h"
#include "text/chars.h"
#include "text/code_page.h"
#include "text/utf8.h"

namespace {

constexpr int WheelLines = 3;
constexpr std::string_view NotFound = "not found";
constexpr std::string_view SearchStopped = "search stopped";
constexpr std::string_view CountCaption = "Counting the pages... (Esc: back to the form)";
constexpr uint64_t PageJump = 10;
// Pages indexed between two looks for a key: a few milliseconds' work.
constexpr uint64_t IndexStep = 256;

// The keys on the status row, and the fewest of them where that is too long.
constexpr std::string_view KeysText = "PgUp PgDn Home End Esc";
// Where the row is wider than the screen, the pager's keys as well (never
// in 80 columns: the place alone takes 44).
constexpr std::string_view LongKeysText = "PgUp PgDn Home End  Space b g G  / n N  F1 keys  q Esc";
constexpr std::string_view ShortKeysText = "PgUp PgDn Esc";
// The shortest cut name: ".." and a few characters of its end.
constexpr size_t ShortestName = 8;

// No key of the user's: nothing to beep at.
bool IsMouse(uint8_t key) {
  return (key >= MouseUp && key <= MouseLeftButton) || key == MouseWheelUp || key == MouseWheelDown ||
         key == TerminalResized;
}

// Shows page from its first line, at the column shown before as far as the
// page is wide.
void LoadPage(PageIndex& idx, PreviewView& v, uint64_t page) {
  // An input that has shrunk has fewer pages than counted: its last one.
  while (!ComposePage(idx, page, v.Text)) {
    if (idx.Ended == 0) {
      v.Text = PageText{};
      break;
    }
    page = std::min(page, idx.Ended - 1);
  }
  v.Page = page;
  v.Line = 0;
  v.Cells.clear();
  v.Widest = 0;
  v.Characters.clear();
  v.Marks.clear();
  for (size_t i = 0; i < v.Text.Lines.size(); ++i) {
    v.Cells.push_back(LineCells(v.Text.Line(i), idx.Format.Encoding));
    if (v.Real) {
      v.Marks.emplace_back();
      v.Characters.push_back(LineCharacters(v.Text.Line(i), idx.Format.Encoding, &v.Marks.back()));
    }
    v.Widest = std::max(v.Widest, v.Cells.back().size());
  }
  v.Column = std::min(v.Column, LastColumn(v));
}

// The text to find, typed on the status row after "/": Enter takes it, Esc
// (or Backspace on nothing) gives up. False when given up or empty.
bool ReadFindText(Console& con, CellView& view, const PreviewView& v, std::string& text) {
  text.clear();
  for (;;) {
    DrawStatusText(con, view, v, "/" + text);
    const uint8_t key = ReadKeyCode(con);
    if (key == KeyEnter) return !text.empty();
    if (key == KeyEsc || (key == KeyBackspace && text.empty())) return false;
    if (key == KeyBackspace)
      text.pop_back();
    else if (key >= ' ' && key <= LastPlainCharacter && text.size() + 2 <= size_t(v.Cols))
      text.push_back(static_cast<char>(key));
    else if (!IsMouse(key))
      Beep(con);
  }
}

// Shows a match: its page, its line as near the top as the page allows,
// its first cell within the columns shown.
void ShowMatch(PageIndex& idx, PreviewView& v, const PagePlace& match) {
  if (match.Page != v.Page) LoadPage(idx, v, match.Page);
  const size_t rows = size_t(BodyRows(v));
  const size_t lastTop = v.Cells.size() > rows ? v.Cells.size() - rows : 0;
  v.Line = static_cast<uint32_t>(std::min<size_t>(match.Line, lastTop));
  if (match.Cell < v.Column || match.Cell + v.Find.size() > size_t{v.Column} + size_t(v.Cols))
    v.Column = std::min(static_cast<uint32_t>(match.Cell / ScrollColumns * ScrollColumns), LastColumn(v));
  v.Match = match;
  v.HasMatch = true;
}

// Finds v.Find forwards from from, or backwards; "not found" where it is
// not. While it looks, the status row says which page it has got to, and
// keys typed meanwhile are read and dropped (they were typed at a screen
// that had not yet come): Esc among them stops the search where it is.
void FindAndShow(Console& con, CellView& view, std::string_view name, PageIndex& idx, PreviewView& v,
                 const PagePlace& from, bool forward) {
  bool stopped = false;
  const auto goesOn = [&](uint64_t page) {
    v.Note = "searching page " + std::to_string(page + 1) + ", Esc stops";
    DrawStatus(con, view, name, idx, v);
    v.Note.clear();
    while (!stopped && KeyWaiting(con)) stopped = ReadKeyCode(con) == KeyEsc;
    return !stopped;
  };
  PagePlace found;
  if (forward ? FindForward(idx, v.Find, from, found, goesOn) : FindBackward(idx, v.Find, from, found, goesOn))
    ShowMatch(idx, v, found);
  else
    v.Note = stopped ? SearchStopped : NotFound;
}

// Indexes up to pages pages (as far as there are), a step at a time with the
// console's chance between steps, so that the screen keeps up with a resize
// and a signal ends the program, as during a job.
void IndexUpTo(Console& con, PageIndex& idx, uint64_t pages) {
  while (!idx.Complete && idx.Ended < pages) {
    IndexPages(idx, std::min(pages, idx.Ended + IndexStep));
    PresentIfDue(con);
  }
}

// The page a page key asks for, or the page shown for any other key.
uint64_t PageAskedFor(Console& con, PageIndex& idx, const PreviewView& v, uint8_t key) {
  uint64_t page = v.Page;
  switch (key) {
    case KeyPgDn: page = v.Page + 1; break;
    case KeyCtrlPgDn: page = v.Page + PageJump; break;
    case KeyEnd: page = UINT64_MAX - 1; break;
    case KeyPgUp: return v.Page > 0 ? v.Page - 1 : 0;
    case KeyCtrlPgUp: return v.Page > PageJump ? v.Page - PageJump : 0;
    case KeyHome: return 0;
    default: return v.Page;
  }
  // Forwards, as far as there are pages.
  IndexUpTo(con, idx, page + 1);
  return idx.Ended > 0 ? std::min(page, idx.Ended - 1) : 0;
}

// Acts on key; false when it cannot move.
bool MoveBy(Console& con, PageIndex& idx, PreviewView& v, uint8_t key) {
  switch (key) {
    case KeyDown:
      if (size_t{v.Line} + size_t(BodyRows(v)) >= v.Cells.size()) return false;
      ++v.Line;
      return true;
    case KeyUp:
      if (v.Line == 0) return false;
      --v.Line;
      return true;
    case KeyRight:
      if (v.Column >= LastColumn(v)) return false;
      v.Column += ScrollColumns;
      return true;
    case KeyLeft:
      if (v.Column == 0) return false;
      v.Column -= ScrollColumns;
      return true;
    case KeyHome:
      // On the first page already: its first line.
      if (v.Page == 0 && v.Line > 0) {
        v.Line = 0;
        return true;
      }
      [[fallthrough]];
    case KeyPgDn:
    case KeyPgUp:
    case KeyCtrlPgDn:
    case KeyCtrlPgUp:
    case KeyEnd: {
      const uint64_t page = PageAskedFor(con, idx, v, key);
      if (page == v.Page) return false;
      LoadPage(idx, v, page);
      return true;
    }
    default: return false;
  }
}

// The preview's size from the terminal's: the cell view where that is
// larger than the screen or the body's characters show as themselves, else
// the screen memory. True when it changed.
bool FitTerminal(Console& con, CellView& view, PreviewView& v) {
  int cols = ScreenCols, rows = ScreenRows;
  con.Backend->ViewSize(cols, rows);
  cols = std::max(cols, int{ScreenCols});
  rows = std::max(rows, int{ScreenRows});
  const bool onView = v.Real || cols != ScreenCols || rows != ScreenRows;
  const bool changed = cols != v.Cols || rows != v.Rows || onView != v.OnView;
  v.Cols = cols;
  v.Rows = rows;
  v.OnView = onView;
  con.View = onView ? &view : nullptr;
  if (changed) {
    v.Column = std::min(v.Column, LastColumn(v));
    const size_t body = size_t(BodyRows(v));
    if (size_t{v.Line} + body > v.Cells.size())
      v.Line = static_cast<uint32_t>(v.Cells.size() > body ? v.Cells.size() - body : 0);
  }
  return changed;
}

// The pager's keys for the page keys they stand for.
uint8_t PageKeyOf(uint8_t key) {
  switch (key) {
    case ' ': return KeyPgDn;
    case 'b': return KeyPgUp;
    case 'g': return KeyHome;
    case 'G': return KeyEnd;
    default: return key;
  }
}

// The wheel moves up to three lines, as far as the page goes.
bool Wheel(Console& con, PageIndex& idx, PreviewView& v, uint8_t key) {
  bool moved = false;
  for (int i = 0; i < WheelLines; ++i) moved |= MoveBy(con, idx, v, key == MouseWheelUp ? KeyUp : KeyDown);
  return moved;
}

// A key the pager acts on; false for one that does nothing here.
bool Act(Dialogs& d, CellView& view, std::string_view name, PageIndex& idx, PreviewView& v, uint8_t key) {
  Console& con = *d.Con;
  switch (key) {
    case KeyF1:
    case '?': ShowHelp(d, HelpTopic::Preview); return true;
    case MouseWheelUp:
    case MouseWheelDown: Wheel(con, idx, v, key); return true;
    case '/': {
      std::string text;
      if (ReadFindText(con, view, v, text)) {
        v.Find = text;
        v.HasMatch = false;
        FindAndShow(con, view, name, idx, v, {v.Page, v.Line, 0}, true);
      }
      return true;
    }
    case 'n':
    case 'N': {
      if (v.Find.empty()) return false;
      const bool forward = key == 'n';
      PagePlace from = v.HasMatch ? v.Match : PagePlace{v.Page, v.Line, 0};
      if (forward && v.HasMatch) ++from.Cell;
      FindAndShow(con, view, name, idx, v, from, forward);
      return true;
    }
    default: return MoveBy(con, idx, v, PageKeyOf(key));
  }
}

}  // namespace

std::string PreviewStatus(std::string_view inputName, const PreviewPlace& place, std::string_view note, int width) {
  const size_t cols = size_t(width);
  const std::string where = ": page " + std::to_string(place.Page + 1) + " of " +
                            (place.Pages ? std::to_string(place.Pages) : "...") + ", no. " +
                            std::to_string(place.Number) + ", line " + std::to_string(place.Line + 1) + " col " +
                            std::to_string(place.Column + 1);
  const std::string longer =
      place.PageLines > 0 ? ", " + std::to_string(place.PageLines) + " lines > " + std::to_string(place.PageLength)
                          : std::string();
  const std::string left = "Preview " + std::string(inputName) + where + longer;
  // The keys stand at the right end; the whole name comes before all of them.
  const std::vector<std::string_view> ends = note.empty()
                                                 ? std::vector<std::string_view>{LongKeysText, KeysText, ShortKeysText}
                                                 : std::vector<std::string_view>{note};
  for (const std::string_view keys : ends)
    if (left.size() + 1 + keys.size() <= cols)
      return left + std::string(cols - left.size() - keys.size(), ' ') + std::string(keys);
  if (note.size() >= cols) return std::string(note.substr(0, cols));
  // The keys go. A note must be seen: it keeps the row's end, after a space.
  // Then the name's beginning goes (its end tells files apart best), but
  // not below a few characters while the long page's words can go instead;
  // what still does not fit is cut before the note.
  const size_t reserved = note.empty() ? 0 : note.size() + 1;
  const size_t fixed = std::string_view("Preview ").size() + where.size() + reserved;
  const size_t least = std::min(inputName.size(), ShortestName);
  const std::string extra = fixed + longer.size() + least <= cols ? longer : std::string();
  const size_t room = std::max(least, cols - std::min(cols, fixed + extra.size()));
  const std::string name = inputName.size() <= room
                               ? std::string(inputName)
                               : ".." + std::string(inputName.substr(inputName.size() - (room - 2)));
  std::string text = "Preview " + name + where + extra;
  text.resize(cols - reserved, ' ');
  if (!note.empty()) text += " " + std::string(note);
  return text;
}

void ShowPreview(Dialogs& d, IoState& io, const JobSettings& s, const PageFormat& format) {
  Console& con = *d.Con;
  // The notice and the pages change the window, the cursor, the colours,
  // the cursor's shape and the view: they come back for the screen
  // underneath.
  SavedScreen saved(d, PutBack::All);
  // A layout with {pages} counts the whole job before its first page: the
  // form shows the job's bar meanwhile, and keys typed then are read and
  // dropped, but for Esc, which goes back to the form.
  bool counting = false;
  const auto countGoesOn = [&](uint64_t done, uint64_t total) {
    const auto permille = static_cast<uint32_t>(total > 0 ? std::min(done, total) * 1000 / total : 0);
    ShowProgress(con, permille, 1000, CountCaption, !counting);
    counting = true;
    bool goesOn = true;
    while (goesOn && KeyWaiting(con)) goesOn = ReadKeyCode(con) != KeyEsc;
    return goesOn;
  };
  PageIndex idx;
  if (!OpenPageIndex(idx, io, s, format, countGoesOn)) {
    saved.Restore();  // the notice stands over the form
    if (!idx.CountStopped) ShowInputRefusal(d, io, s.InputFile, format.Encoding);
    return;
  }
  SetCursorShape(d, 0, 0);
  con.ViewKeys = true;

  PreviewView v;
  CellView view;
  v.Real = format.Encoding == PageEncoding::Utf8 && con.Backend->ShowsUnicode();
  if (const uint32_t lines = FullPageLines(s, format); s.LinesPerPage > 0 && lines > s.LinesPerPage)
    v.PageLines = lines;
  FitTerminal(con, view, v);
  LoadPage(idx, v, 0);
  DrawPreview(con, view, s.InputFile, idx, v);
  PresentIfDue(con);
  for (;;) {
    // The rest of the job is indexed while no key waits, so that the first
    // page shows at once and the count follows.
    while (!idx.Complete) {
      IndexPages(idx, idx.Ended + IndexStep);
      DrawStatus(con, view, s.InputFile, idx, v);
      if (KeyWaiting(con)) break;
    }
    const uint8_t key = ReadKeyCode(con);
    if (key == KeyEsc || key == KeyF2 || key == 'q') break;
    const bool noted = !v.Note.empty();
    v.Note.clear();
    const bool acted = Act(d, view, s.InputFile, idx, v, key);
    // A resize while the key was awaited shows at the next key.
    const bool resized = FitTerminal(con, view, v);
    if (acted || noted || resized)
      DrawPreview(con, view, s.InputFile, idx, v);
    else if (!IsMouse(key))
      Beep(con);
  }
}
