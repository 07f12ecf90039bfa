// Drawing on the terminal: screen memory to curses cells (Unicode glyphs, or
// the line-drawing set without UTF-8), colours as colour pairs or, without
// colours, as the monochrome adapter's attributes, the cursor's look and the
// notice of a terminal too small for the screen.
#include <cstdio>
#include <cstring>

#include "console/glyphs.h"
#include "console/terminal_platform.h"
#include "text/code_page.h"

namespace {

// Turns character and attribute bytes into curses cells. SetUpColours numbers the colour pairs at
// the start, and Looks must work out the same numbers when cells are drawn. Present services
// signals, then Show puts up the too-small notice, a cell view or the screen memory. Shown holds
// the screen memory last drawn, so unchanged cells are skipped while ShownValid is set. Look holds
// the last cursor shape; the notice and the view set it to -1, so that the next screen drawing
// sets the cursor anew.
constexpr uint8_t NoticeAttr = 0x07;  // light grey on black

chtype PieceChar(LinePiece p, char ascii) {
  switch (p) {
    case LinePiece::HLine: return ACS_HLINE;
    case LinePiece::VLine: return ACS_VLINE;
    case LinePiece::TopLeft: return ACS_ULCORNER;
    case LinePiece::TopRight: return ACS_URCORNER;
    case LinePiece::BottomLeft: return ACS_LLCORNER;
    case LinePiece::BottomRight: return ACS_LRCORNER;
    case LinePiece::TeeLeft: return ACS_LTEE;
    case LinePiece::TeeRight: return ACS_RTEE;
    case LinePiece::TeeDown: return ACS_TTEE;
    case LinePiece::TeeUp: return ACS_BTEE;
    case LinePiece::Cross: return ACS_PLUS;
    case LinePiece::Shade: return ACS_CKBOARD;
    case LinePiece::Block: return ACS_BLOCK;
    case LinePiece::Diamond: return ACS_DIAMOND;
    case LinePiece::Bullet: return ACS_BULLET;
    case LinePiece::Degree: return ACS_DEGREE;
    case LinePiece::PlusMinus: return ACS_PLMINUS;
    case LinePiece::ArrowLeft: return ACS_LARROW;
    case LinePiece::ArrowRight: return ACS_RARROW;
    case LinePiece::ArrowUp: return ACS_UARROW;
    case LinePiece::ArrowDown: return ACS_DARROW;
    case LinePiece::None: break;
  }
  // Through unsigned char, since a negative char would spread its sign into the attribute bits of
  // the chtype.
  return static_cast<unsigned char>(ascii);
}

}  // namespace

attr_t TerminalPlatform::Looks(uint8_t attr, short& pair) const {
  attr_t a = A_NORMAL;
  pair = 0;
  if (Colour) {
    const int fg = attr & 0x0F, bg = (attr >> 4) & 7;
    // Attribute 0x1E (bg 1, fg 14) gives index 30 with 16 steps; with 8 steps it gives 14, and
    // bold stands in for the bright bit. Without PairZero the pair is one higher, which leaves
    // curses' own pair 0 alone.
    const int index = ColourSteps == 16 ? bg * 16 + fg : bg * 8 + (fg & 7);
    pair = static_cast<short>(PairZero ? index : index + 1);
    if (ColourSteps == 8 && (fg & 8)) a |= A_BOLD;
  } else {
    // The monochrome adapter's attributes: reverse on any background but black,
    // underline for blue on black, bright as bold.
    if (attr & 0x70)
      a |= A_REVERSE;
    else if ((attr & 7) == 1)
      a |= A_UNDERLINE;
    if (attr & 8) a |= A_BOLD;
  }
  if ((attr & 0x80) && HasBlink) a |= A_BLINK;
  return a;
}

void TerminalPlatform::DrawCell(int col, int row, uint8_t ch, uint8_t attr) {
  short pair = 0;
  const attr_t a = Looks(attr, pair);
  if (!Colour && (attr & 0x77) == 0) ch = ' ';  // the monochrome display shows black on black as blank
  if (Utf8) {
    wchar_t text[2] = {static_cast<wchar_t>(GlyphOf(ch)), 0};
    cchar_t cell;
    setcchar(&cell, text, a, pair, nullptr);
    mvadd_wch(OffY + row, OffX + col, &cell);
  } else {
    const NarrowGlyph g = NarrowGlyphOf(ch);
    mvaddch(OffY + row, OffX + col, PieceChar(g.Piece, g.Ascii) | a | COLOR_PAIR(pair));
  }
}

void TerminalPlatform::ShowCursor(const Console& con) {
  const CursorShape shape = ShapeOfCursor(con);
  if (static_cast<int>(shape) == Look) return;
  Look = static_cast<int>(shape);
  if (shape == CursorShape::Hidden) {
    curs_set(0);
    return;
  }
  if (ShapeCap) {
    curs_set(1);
    // This goes to the terminal past curses, so Show calls ShowCursor after its refresh and
    // flushes Out afterwards.
    Send(tiparm(ShapeCap, shape == CursorShape::Block ? 1 : 3));  // blinking, as the PC's
  } else {
    curs_set(shape == CursorShape::Block ? 2 : 1);
  }
}

void TerminalPlatform::Present(const Console& con) {
  if (!Active) return;
  Con = &con;
  ServiceSignals();
  Show(con);
}

void TerminalPlatform::Show(const Console& con) {
  if (!Active) return;
  SuspendHeld held;
  Con = &con;
  if (TooSmall) {
    if (TooSmallShown) return;
    erase();
    char text[96];
    std::snprintf(text, sizeof text, "Terminal too small: need %dx%d, have %dx%d", ScreenCols, ScreenRows, COLS, LINES);
    // In the screen's light grey on black: pair 0, the curses default, is
    // black on black where colour pairs start at 0 (8-colour terminals).
    short pair = 0;
    const attr_t looks = Looks(NoticeAttr, pair);
    attr_set(looks, pair, nullptr);
    // At most COLS characters, so the notice is cut at the right edge.
    mvaddnstr(0, 0, text, COLS);
    // Curses merges the window's attributes into characters added later, so the notice's look must
    // not stay set.
    attr_set(A_NORMAL, 0, nullptr);
    curs_set(0);
    Look = -1;
    refresh();
    TooSmallShown = true;
    return;
  }
  if (con.View) return ShowView(*con.View);
  if (ViewShown) {
    // The screen memory again, centred on a cleared terminal.
    ViewShown = false;
    ShownValid = false;
    erase();
  }
  bool changed = false;
  for (int r = 0; r < ScreenRows; ++r) {
    const uint8_t* mem = con.Mem + r * RowBytes;
    uint8_t* shown = Shown + r * RowBytes;
    if (ShownValid && std::memcmp(mem, shown, RowBytes) == 0) continue;
    for (int c = 0; c < ScreenCols; ++c) {
      if (ShownValid && mem[2 * c] == shown[2 * c] && mem[2 * c + 1] == shown[2 * c + 1]) continue;
      DrawCell(c, r, mem[2 * c], mem[2 * c + 1]);
    }
    std::memcpy(shown, mem, RowBytes);
    changed = true;
  }
  ShownValid = true;
  // Window and cursor both count from 1, the result from 0: WinX1 10 and CurX 3 give x = 11, the
  // twelfth column.
  const int x = con.WinX1 + con.CurX - 2, y = con.WinY1 + con.CurY - 2;
  // With the same cells and the same cursor place no refresh is needed, only a possible change of
  // shape. A Look of -1 forces the full path.
  if (!changed && x == ShownCurX && y == ShownCurY && Look >= 0) {
    ShowCursor(con);
    std::fflush(Out);
    return;
  }
  ShownCurX = x;
  ShownCurY = y;
  // The cursor may stand just past the last column or row; it is then shown on the last one, as x
  // = 80 on column 79 of an 80-column screen.
  move(OffY + (y < ScreenRows ? y : ScreenRows - 1), OffX + (x < ScreenCols ? x : ScreenCols - 1));
  refresh();
  ShowCursor(con);
  std::fflush(Out);
}

void TerminalPlatform::ShowView(const CellView& view) {
  if (!ViewShown) erase();
  ViewShown = true;
  ShownValid = false;
  for (int r = 0; r < view.Rows && r < LINES; ++r)
    for (int c = 0; c < view.Cols && c < COLS; ++c) {
      const ViewCell& cell =
          view.Cells[static_cast<size_t>(r) * static_cast<size_t>(view.Cols) + static_cast<size_t>(c)];
      if (cell.Char == 0) continue;  // the right half of a wide character, drawn with it
      short pair = 0;
      const attr_t a = Looks(cell.Attr, pair);
      if (Utf8) {
        // A Mark of 0 ends the string early, leaving the character alone; otherwise the mark
        // combines with it in the same cell.
        wchar_t text[3] = {static_cast<wchar_t>(cell.Char), static_cast<wchar_t>(cell.Mark), 0};
        cchar_t cc;
        setcchar(&cc, text, a, pair, nullptr);
        mvadd_wch(r, c, &cc);
      } else {
        // A negative result means code page 437 has no such character, and '?' is drawn.
        const int byte = ByteOfGlyph(cell.Char);
        const NarrowGlyph g = NarrowGlyphOf(byte >= 0 ? static_cast<uint8_t>(byte) : uint8_t{'?'});
        mvaddch(r, c, PieceChar(g.Piece, g.Ascii) | a | COLOR_PAIR(pair));
      }
    }
  curs_set(0);
  Look = -1;
  refresh();
  std::fflush(Out);
}

void SetUpColours(TerminalPlatform& t) {
  t.Colour = has_colors();
  if (!t.Colour) return;
  start_color();
  static const short ansi[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
  // 16 steps take pairs 1 to 128 besides pair 0, hence more than 128.
  t.ColourSteps = (COLORS >= 16 && COLOR_PAIRS > 128) ? 16 : 8;
  const int count = t.ColourSteps * 8;
  // 8 steps need 64 pairs: a terminal with just 64 (0 to 63) has room only if pair 0 is used as
  // well.
  t.PairZero = COLOR_PAIRS <= count;
  if (t.PairZero) assume_default_colors(COLOR_BLACK, COLOR_BLACK);  // pair 0 is black on black
  for (int bg = 0; bg < 8; ++bg)
    for (int fg = 0; fg < t.ColourSteps; ++fg) {
      const int index = bg * t.ColourSteps + fg;
      // init_pair cannot set pair 0; the default colours above already make it black on black.
      if (t.PairZero && index == 0) continue;
      // The PC numbers blue 1 and red 4, curses the other way round: fg 9 becomes COLOR_BLUE + 8 =
      // 12, bright blue.
      const short f = static_cast<short>(ansi[fg & 7] + (fg & 8));
      init_pair(static_cast<short>(t.PairZero ? index : index + 1), f, ansi[bg]);
    }
}
