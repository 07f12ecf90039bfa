#include "form/preview.h"

#include <algorithm>
#include <vector>

#include "console/console.h"
#include "console/keys.h"
#include "dialogs/colour_scheme.h"
#include "dialogs/notice_box.h"
#include "dialogs/screen_save.h"
#include "files/folders.h"
#include "form/form_job.h"
#include "form/help_screen.h"
#include "form/pager_keys.h"
#include "form/preview_internal.h"
#include "form/preview_search.h"
#include "form/progress_bar.h"
#include "format/composer.h"
#include "format/page_index.h"
#include "output/output_kinds.h"
#include "text/chars.h"
#include "text/code_page.h"
#include "text/utf8.h"

namespace {

constexpr std::string_view NotFound = "not found";
constexpr std::string_view SearchStopped = "search stopped";
constexpr std::string_view CountCaption = "Counting the pages... (Esc: back to the form)";
// Pages indexed between two looks for a key: a few milliseconds' work.
constexpr uint64_t IndexStep = 256;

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

// The preview as its keys move it (form/pager_keys.h).
struct PreviewPager final : Pager {
  PreviewPager(Dialogs& d, CellView& view, std::string_view name, PageIndex& idx, PreviewView& v)
      : D(d), Con(*d.Con), View(view), Name(name), Idx(idx), V(v) {}

  bool TurnPages(int by) override {
    const uint64_t pages = static_cast<uint64_t>(by < 0 ? -by : by);
    if (by < 0) return ShowPage(V.Page > pages ? V.Page - pages : 0);
    return ShowPage(Forwards(V.Page + pages));
  }
  bool FirstPage() override {
    if (V.Page == 0 && V.Line > 0) {
      V.Line = 0;
      return true;
    }
    return ShowPage(0);
  }
  bool LastPage() override { return ShowPage(Forwards(UINT64_MAX - 1)); }
  bool ScrollLines(int by) override {
    bool moved = false;
    for (int i = 0; i < by; ++i) moved |= LineDown();
    for (int i = 0; i > by; --i) moved |= LineUp();
    return moved;
  }
  bool ScrollColumns(int by) override {
    if (by > 0) {
      if (V.Column >= LastColumn(V)) return false;
      V.Column += ::ScrollColumns;
    } else {
      if (V.Column == 0) return false;
      V.Column -= ::ScrollColumns;
    }
    return true;
  }
  void Find() override {
    std::string text;
    if (!ReadFindText(Con, View, V, text)) return;
    V.Find = text;
    V.HasMatch = false;
    FindAndShow(Con, View, Name, Idx, V, {V.Page, V.Line, 0}, true);
  }
  bool FindAgain(bool forward) override {
    if (V.Find.empty()) return false;
    PagePlace from = V.HasMatch ? V.Match : PagePlace{V.Page, V.Line, 0};
    if (forward && V.HasMatch) ++from.Cell;
    FindAndShow(Con, View, Name, Idx, V, from, forward);
    return true;
  }
  void ShowKeys() override { ShowHelp(D, HelpTopic::Preview); }

  // page, as far as there are pages, indexing on to it.
  uint64_t Forwards(uint64_t page) {
    IndexUpTo(Con, Idx, page + 1);
    return Idx.Ended > 0 ? std::min(page, Idx.Ended - 1) : 0;
  }
  bool ShowPage(uint64_t page) {
    if (page == V.Page) return false;
    LoadPage(Idx, V, page);
    return true;
  }
  bool LineDown() {
    if (size_t{V.Line} + size_t(BodyRows(V)) >= V.Cells.size()) return false;
    ++V.Line;
    return true;
  }
  bool LineUp() {
    if (V.Line == 0) return false;
    --V.Line;
    return true;
  }

  Dialogs& D;
  Console& Con;
  CellView& View;
  std::string_view Name;
  PageIndex& Idx;
  PreviewView& V;
};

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
  // Where the row is wider than the screen, the pager's letters as well
  // (never in 80 columns: the place alone takes 44).
  const std::vector<std::string_view> ends =
      note.empty() ? std::vector<std::string_view>{StatusKeys(OnStatusRow::Wide), StatusKeys(OnStatusRow::Screen),
                                                   StatusKeys(OnStatusRow::Fewest)}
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
  // A pattern's pages begin with its first file's, which are shown.
  if (HasWildcards(s.InputFile)) {
    const std::vector<std::string> names = NamesMatching(s.InputFile);
    if (names.empty()) {
      SavedScreen saved(d, PutBack::All);  // the notice's window and colours go with it
      saved.Restore();
      NoticeBox(d, s.InputFile + " NOT FOUND!");
      return;
    }
    JobSettings first = s;
    first.InputFile = names.front();
    ShowPreview(d, io, first, format);
    return;
  }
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
  const PageKind kind = KindOfOutput(format, s.OutputFile).Kind;
  if (!OpenPageIndex(idx, io, s, format, countGoesOn, kind)) {
    saved.Restore();  // the notice stands over the form
    if (!idx.CountStopped) ShowInputRefusal(d, io, s.InputFile, InputEncoding(format, kind), format.Strip);
    return;
  }
  SetCursorShape(d, 0, 0);
  con.ViewKeys = true;

  PreviewView v;
  CellView view;
  v.Real = format.Encoding == PageEncoding::Utf8 && con.Backend->ShowsUnicode();
  if (const uint32_t lines = FullPageLines(s, format); s.LinesPerPage > 0 && lines > s.LinesPerPage)
    v.PageLines = lines;
  PreviewPager pager(d, view, s.InputFile, idx, v);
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
    const bool noted = !v.Note.empty();
    v.Note.clear();
    const PagerKey* k = PagerKeyOf(key);
    const PagerDid did = k ? k->Act(pager) : PagerDid::Stuck;
    if (did == PagerDid::Leave) break;
    // A resize while the key was awaited shows at the next key.
    const bool resized = FitTerminal(con, view, v);
    if (did == PagerDid::Moved || noted || resized)
      DrawPreview(con, view, s.InputFile, idx, v);
    else if (!IsMouse(key))
      Beep(con);
  }
}
