#include "app/preview.h"

#include <algorithm>
#include <vector>

#include "console/console.h"
#include "console/keys.h"
#include "dialogs/colour_scheme.h"
#include "dialogs/notice_box.h"
#include "dialogs/screen_save.h"
#include "format/composer.h"
#include "format/page_index.h"
#include "text/chars.h"
#include "text/code_page.h"
#include "text/utf8.h"

namespace {

constexpr size_t TabWidth = 8;
constexpr uint8_t StatusFore = 0, StatusBack = 7;           // the title row's colours
constexpr uint8_t BodyFore = 7, LayoutFore = 11, Back = 0;  // light cyan is bold on the monochrome display
constexpr int BodyRows = ScreenRows - 1;                    // rows 2-25
constexpr uint32_t ScrollColumns = 8;
constexpr uint64_t PageJump = 10;
// Pages indexed between two looks for a key: a few milliseconds' work.
constexpr uint64_t IndexStep = 256;

// The keys on the status row, and the fewest of them where that is too long.
constexpr std::string_view KeysText = "PgUp PgDn Home End Esc";
constexpr std::string_view ShortKeysText = "PgUp PgDn Esc";
// The shortest cut name: ".." and a few characters of its end.
constexpr size_t ShortestName = 8;

// What the preview shows of its page.
struct PreviewView {
  uint64_t Page = 0;
  uint32_t Line = 0, Column = 0;
  PageText Text;
  uint32_t PageLines = 0;          // a full page's, where longer than the page length
  std::vector<std::string> Cells;  // each line's screen cells
  size_t Widest = 0;               // cells of the longest line
};

// The first column that shows the end of the longest line; Right goes no
// further.
uint32_t LastColumn(const PreviewView& v) {
  if (v.Widest <= ScreenCols) return 0;
  const size_t past = v.Widest - ScreenCols;
  return static_cast<uint32_t>((past + ScrollColumns - 1) / ScrollColumns * ScrollColumns);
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
  for (size_t i = 0; i < v.Text.Lines.size(); ++i) {
    v.Cells.push_back(LineCells(v.Text.Line(i), idx.Format.Encoding));
    v.Widest = std::max(v.Widest, v.Cells.back().size());
  }
  v.Column = std::min(v.Column, LastColumn(v));
}

void DrawStatus(Console& con, std::string_view name, const PageIndex& idx, const PreviewView& v) {
  PreviewPlace place;
  place.Page = v.Page;
  place.Pages = idx.Complete ? idx.Ended : 0;
  place.Number = v.Text.Number;
  place.Line = v.Line;
  place.Column = v.Column;
  place.PageLines = v.PageLines;
  place.PageLength = idx.Settings.LinesPerPage;
  PutStringAt(con, 1, 1, StatusFore, StatusBack, PreviewStatus(name, place));
}

void DrawPreview(Console& con, std::string_view name, const PageIndex& idx, const PreviewView& v) {
  DrawStatus(con, name, idx, v);
  for (int r = 0; r < BodyRows; ++r) {
    const size_t i = size_t{v.Line} + r;
    std::string_view cells;
    uint8_t fore = BodyFore;
    if (i < v.Cells.size()) {
      cells = v.Cells[i];
      cells = cells.substr(std::min<size_t>(v.Column, cells.size())).substr(0, ScreenCols);
      if (v.Text.Lines[i].Kind == LineKind::Layout) fore = LayoutFore;
    }
    PutStringAt(con, 1, r + 2, fore, Back, cells);
    PutStringAt(con, 1 + static_cast<int>(cells.size()), r + 2, BodyFore, Back,
                std::string(ScreenCols - cells.size(), ' '));
  }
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
      if (size_t{v.Line} + BodyRows >= v.Cells.size()) return false;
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
    case KeyPgDn:
    case KeyPgUp:
    case KeyCtrlPgDn:
    case KeyCtrlPgUp:
    case KeyHome:
    case KeyEnd: {
      const uint64_t page = PageAskedFor(con, idx, v, key);
      if (page == v.Page) return false;
      LoadPage(idx, v, page);
      return true;
    }
    default: return false;
  }
}

bool IsMouse(uint8_t key) { return key >= MouseUp && key <= MouseLeftButton; }

}  // namespace

std::string LineCells(std::string_view line, PageEncoding encoding) {
  std::string cells;
  cells.reserve(line.size());
  for (size_t i = 0; i < line.size();) {
    const auto byte = static_cast<uint8_t>(line[i]);
    char32_t code = 0;
    size_t length = 0;
    if (byte == '\t') {
      cells.append(TabWidth - cells.size() % TabWidth, ' ');
      ++i;
    } else if (encoding == PageEncoding::Utf8 && byte >= 0x80 && (length = Utf8Character(line.substr(i), code)) > 0) {
      const int glyph = ByteOfGlyph(code);
      cells.push_back(static_cast<char>(glyph >= 0 ? glyph : BlackSquare));
      i += length;
    } else {
      cells.push_back(static_cast<char>(byte));
      ++i;
    }
  }
  return cells;
}

std::string PreviewStatus(std::string_view inputName, const PreviewPlace& place) {
  const std::string where =
      ": page " + std::to_string(place.Page + 1) + " of " + (place.Pages ? std::to_string(place.Pages) : "...") +
      ", no. " + std::to_string(place.Number) + ", line " + std::to_string(place.Line + 1) + " col " +
      std::to_string(place.Column + 1) +
      (place.PageLines > 0 ? ", " + std::to_string(place.PageLines) + " lines > " + std::to_string(place.PageLength)
                           : std::string());
  const std::string left = "Preview " + std::string(inputName) + where;
  // The keys stand at the right end; the whole name comes before all of them.
  for (const std::string_view keys : {KeysText, ShortKeysText})
    if (left.size() + 1 + keys.size() <= ScreenCols)
      return left + std::string(ScreenCols - left.size() - keys.size(), ' ') + std::string(keys);
  // The name's end tells files apart best: its beginning goes (and what
  // still does not fit, the end of the row).
  const size_t others = std::string_view("Preview ").size() + where.size();
  const size_t room = others + ShortestName <= ScreenCols ? ScreenCols - others : ShortestName;
  const std::string name = inputName.size() <= room
                               ? std::string(inputName)
                               : ".." + std::string(inputName.substr(inputName.size() - (room - 2)));
  std::string text = "Preview " + name + where;
  text.resize(ScreenCols, ' ');
  return text;
}

void ShowPreview(Dialogs& d, IoState& io, const JobSettings& s, const PageFormat& format) {
  Console& con = *d.Con;
  // The notice and the pages change the window, the cursor, the colours and
  // the cursor's shape: they are put back for the screen underneath.
  const Console was = con;
  const auto putBack = [&] {
    SetWindow(con, was.WinX1, was.WinY1, was.WinX2, was.WinY2);
    MoveCursor(con, was.CurX, was.CurY);
    con.TextAttr = was.TextAttr;
    SetCursorLines(con, was.CursorStart, was.CursorEnd);
  };
  PageIndex idx;
  if (!OpenPageIndex(idx, io, s, format)) {
    NoticeBox(d, s.InputFile + " NOT FOUND!");
    putBack();
    return;
  }
  uint8_t curX = 0, curY = 0;
  SaveHandle handle;
  SaveScreen(d, 1, 1, ScreenCols, ScreenRows, curX, curY, handle);
  SetCursorShape(d, 0, 0);

  PreviewView v;
  if (const uint32_t lines = FullPageLines(s, format); s.LinesPerPage > 0 && lines > s.LinesPerPage)
    v.PageLines = lines;
  LoadPage(idx, v, 0);
  DrawPreview(con, s.InputFile, idx, v);
  PresentIfDue(con);
  for (;;) {
    // The rest of the job is indexed while no key waits, so that the first
    // page shows at once and the count follows.
    while (!idx.Complete) {
      IndexPages(idx, idx.Ended + IndexStep);
      DrawStatus(con, s.InputFile, idx, v);
      if (KeyWaiting(con)) break;
    }
    const uint8_t key = ReadKeyCode(con);
    if (key == KeyEsc || key == KeyF2) break;
    if (MoveBy(con, idx, v, key))
      DrawPreview(con, s.InputFile, idx, v);
    else if (!IsMouse(key))
      Beep(con);
  }
  RestoreScreen(d, curX, curY, handle);
  putBack();
}
