/*
 * Draws by changing bytes in Console::Mem and turns the backend's events into key codes. Cursor
 * positions are relative to the window, so writers add the window's corner before they touch a
 * cell. The backend is asked to show the memory when a wait begins, or when PresentIfDue finds a
 * frame due. HasAhead and Ahead hold one event of lookahead, shared by the functions that poll and
 * those that read, so a key seen by polling stays available to the next read. InitConsole must run
 * first, since Mem has no initial contents.
 */
#include "console/console.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint64_t PresentIntervalMs = 33;  // about 30 frames a second

// Takes absolute screen coordinates and checks nothing; SetWindow and MoveCursor refuse the values
// that would lead outside the screen.
uint8_t* Cell(Console& con, int col, int row) { return con.Mem + CellOffset(col, row); }

int WinWidth(const Console& con) { return con.WinX2 - con.WinX1 + 1; }
int WinHeight(const Console& con) { return con.WinY2 - con.WinY1 + 1; }

// Every show restarts the interval, forced ones too, so PresentIfDue measures from the latest
// frame whoever asked for it.
void Present(Console& con) {
  if (!con.Backend) return;
  con.Backend->Present(con);
  con.LastPresentMs = con.Backend->NowMs();
}

// Scrolls the window's rows up by one and blanks its last row.
void ScrollUp(Console& con) {
  const int width = WinWidth(con) * 2;
  // Goes from the top down, so each row is copied up before it is overwritten. In a window of one
  // row nothing moves and only the blanking below happens.
  for (int r = con.WinY1; r < con.WinY2; ++r) std::memmove(Cell(con, con.WinX1, r), Cell(con, con.WinX1, r + 1), width);
  uint8_t* last = Cell(con, con.WinX1, con.WinY2);
  for (int i = 0; i < width; i += 2) {
    last[i] = ' ';
    last[i + 1] = con.TextAttr;
  }
}

// Leaves CurX alone: a 10 in the text keeps its column, and only a 13 or a wrap goes back to the
// first.
void LineFeed(Console& con) {
  if (con.CurY < WinHeight(con))
    ++con.CurY;
  else
    ScrollUp(con);
}

}  // namespace

void InitConsole(Console& con, Platform* backend) {
  for (int i = 0; i < ScreenBytes; i += 2) {
    con.Mem[i] = ' ';
    con.Mem[i + 1] = 7;
  }
  con.WinX1 = 1;
  con.WinY1 = 1;
  con.WinX2 = ScreenCols;
  con.WinY2 = ScreenRows;
  con.CurX = con.CurY = 1;
  con.TextAttr = 7;
  con.CursorStart = 6;
  con.CursorEnd = 7;
  con.Backend = backend;
  con.HasAhead = false;
  // Counts from now, so the first PresentIfDue shows nothing until a full interval has passed.
  // Mono, ViewKeys and View are not reset here.
  con.LastPresentMs = backend ? backend->NowMs() : 0;
}

void PresentIfDue(Console& con) {
  if (!con.Backend) return;
  if (con.Backend->NowMs() - con.LastPresentMs >= PresentIntervalMs) Present(con);
}

void SetWindow(Console& con, int x1, int y1, int x2, int y2) {
  // A bad rectangle leaves the old window and cursor as they were. The test comes before the
  // narrowing to a byte, where 257 would become 1.
  if (x1 < 1 || x1 > x2 || x2 > ScreenCols || y1 < 1 || y1 > y2 || y2 > ScreenRows) return;
  con.WinX1 = static_cast<uint8_t>(x1);
  con.WinY1 = static_cast<uint8_t>(y1);
  con.WinX2 = static_cast<uint8_t>(x2);
  con.WinY2 = static_cast<uint8_t>(y2);
  // The old position was relative to the old corner and might lie outside a smaller window.
  con.CurX = con.CurY = 1;
}

uint8_t WindowBottom(const Console& con) { return con.WinY2; }

void ClearWindow(Console& con) {
  for (int r = con.WinY1; r <= con.WinY2; ++r) {
    uint8_t* p = Cell(con, con.WinX1, r);
    for (int c = 0; c < WinWidth(con); ++c) {
      p[2 * c] = ' ';
      p[2 * c + 1] = con.TextAttr;
    }
  }
  con.CurX = con.CurY = 1;
}

void ClearToLineEnd(Console& con) {
  uint8_t* p = Cell(con, con.WinX1 + con.CurX - 1, con.WinY1 + con.CurY - 1);
  for (int c = con.CurX; c <= WinWidth(con); ++c, p += 2) {
    p[0] = ' ';
    p[1] = con.TextAttr;
  }
}

void MoveCursor(Console& con, int col, int row) {
  // Out-of-range positions are ignored, not clamped: the cursor stays where it was.
  if (col < 1 || col > WinWidth(con) || row < 1 || row > WinHeight(con)) return;
  con.CurX = static_cast<uint8_t>(col);
  con.CurY = static_cast<uint8_t>(row);
}

uint8_t CursorColumn(const Console& con) { return con.CurX; }
uint8_t CursorRow(const Console& con) { return con.CurY; }

void SetForeground(Console& con, uint8_t colour) {
  // Colours from 16 blink: 20 keeps its low four bits, 4, and sets bit 7, so on background 1 the
  // attribute is 0x94. A colour below 16 clears the blink bit again.
  const uint8_t blink = colour >= 16 ? 0x80 : 0;
  con.TextAttr = static_cast<uint8_t>((con.TextAttr & 0x70) | (colour & 0x0F) | blink);
}

void SetBackground(Console& con, uint8_t colour) {
  // The mask 0x8F keeps foreground and blink. Only three bits of colour count, so 9 gives
  // background 1.
  con.TextAttr = static_cast<uint8_t>((con.TextAttr & 0x8F) | ((colour & 0x07) << 4));
}

void WriteText(Console& con, std::string_view text) {
  const int width = WinWidth(con);
  for (char ch : text) {
    const uint8_t c = static_cast<uint8_t>(ch);
    // Other codes below 32 are not control codes here; they go into a cell like any character.
    switch (c) {
      case 7:
        if (con.Backend) con.Backend->Bell();
        break;
      case 8:
        if (con.CurX > 1) --con.CurX;
        break;
      case 10: LineFeed(con); break;
      case 13: con.CurX = 1; break;
      default: {
        uint8_t* p = Cell(con, con.WinX1 + con.CurX - 1, con.WinY1 + con.CurY - 1);
        p[0] = c;
        p[1] = con.TextAttr;
        // The wrap comes with the character that fills the last column, not with the next one, so
        // writing the window's bottom right cell scrolls at once. PutStringAt can fill that cell
        // without scrolling.
        if (con.CurX < width) {
          ++con.CurX;
        } else {
          con.CurX = 1;
          LineFeed(con);
        }
      }
    }
  }
}

// Cells are consecutive in memory, so text from column 79 of row 1 continues at column 1 of row 2
// with its third character. Writing stops at the end of the memory, not of the visible rows, and a
// bg of 8 or more sets the blink bit.
void PutStringAt(Console& con, int col, int row, uint8_t fg, uint8_t bg, std::string_view text) {
  if (col < 1 || row < 1) return;
  const uint8_t attr = static_cast<uint8_t>(bg * 16 + fg);
  int off = CellOffset(col, row);
  const size_t n = std::min<size_t>(text.size(), ScreenCols);
  for (size_t i = 0; i < n && off + 1 < ScreenBytes; ++i, off += 2) {
    con.Mem[off] = static_cast<uint8_t>(text[i]);
    con.Mem[off + 1] = attr;
  }
}

void SaveCells(const Console& con, int x1, int y1, int x2, int y2, CellBuffer& buf) {
  // Emptied before the check, so a refused rectangle leaves a buffer that RestoreCells refuses by
  // its size.
  buf.Bytes.clear();
  if (x1 < 1 || y1 < 1 || x2 > ScreenCols || y2 > ScreenRows * 2 || x1 > x2 || y1 > y2) return;
  for (int r = y1; r <= y2; ++r) {
    const uint8_t* p = con.Mem + CellOffset(x1, r);
    buf.Bytes.insert(buf.Bytes.end(), p, p + (x2 - x1 + 1) * 2);
  }
}

void RestoreCells(Console& con, int x1, int y1, int x2, int y2, const CellBuffer& buf) {
  if (x1 < 1 || y1 < 1 || x2 > ScreenCols || y2 > ScreenRows * 2 || x1 > x2 || y1 > y2) return;
  const size_t rowBytes = static_cast<size_t>(x2 - x1 + 1) * 2;
  // The buffer does not record its shape. Cells saved as 10x4 pass this test for 20x2 and land in
  // the wrong places, so callers must give the rectangle they saved.
  if (buf.Bytes.size() < rowBytes * static_cast<size_t>(y2 - y1 + 1)) return;
  const uint8_t* src = buf.Bytes.data();
  for (int r = y1; r <= y2; ++r, src += rowBytes) std::memcpy(con.Mem + CellOffset(x1, r), src, rowBytes);
}

uint8_t ShowUntilKey(Console& con, int col, int row, uint8_t fg, uint8_t bg, std::string_view text) {
  // The cells PutStringAt covers: consecutive ones, on into the next row when
  // the text runs past column 80.
  uint8_t saved[ScreenCols * 2];
  int off = 0, len = 0;
  if (col >= 1 && row >= 1) {
    off = CellOffset(col, row);
    // Must match what PutStringAt writes. At column 79 of row 50 the offset is 7996, so 4 bytes
    // are saved however long the text; a start beyond the memory gives 0.
    len = std::clamp(ScreenBytes - off, 0, static_cast<int>(std::min<size_t>(text.size(), ScreenCols)) * 2);
    if (len > 0) std::memcpy(saved, con.Mem + off, len);
  }
  PutStringAt(con, col, row, fg, bg, text);
  const uint8_t key = ReadKeyCode(con);
  if (len > 0) std::memcpy(con.Mem + off, saved, len);
  return key;
}

void SetCursorLines(Console& con, uint8_t start, uint8_t end) {
  con.CursorStart = start;
  con.CursorEnd = end;
}

CursorShape ShapeOfCursor(const Console& con) {
  if ((con.CursorStart & 0x20) || con.CursorStart > con.CursorEnd) return CursorShape::Hidden;
  const int cell = con.Mono ? 14 : 8;
  return (con.CursorEnd - con.CursorStart + 1) * 2 > cell ? CursorShape::Block : CursorShape::Underline;
}

void BlockCursor(Console& con) {
  if (con.Mono)
    SetCursorLines(con, 0, 13);
  else
    SetCursorLines(con, 0, 7);
}

void UnderlineCursor(Console& con) {
  if (con.Mono)
    SetCursorLines(con, 12, 13);
  else
    SetCursorLines(con, 6, 7);
}

void WaitMs(Console& con, uint32_t ms) {
  Present(con);
  if (con.Backend) con.Backend->SleepMs(ms);
}

void SoundWaitMs(Console& con, uint32_t ms) {
  // Only looked at, not taken: the key is still read, with the screen shown,
  // where the program reads it.
  if (con.HasAhead || (con.Backend && con.Backend->InputWaiting())) return;
  WaitMs(con, ms);
}

void WaitTakingKeys(Console& con, uint32_t ms, uint32_t graceMs) {
  Present(con);
  // An event already looked at was typed before the wait, so it is dropped.
  con.HasAhead = false;
  if (!con.Backend) return;
  Platform& backend = *con.Backend;
  const uint64_t start = backend.NowMs();
  KeyEvent ev;
  // The time left is worked out from the start, so a stream of events cannot prolong the wait:
  // with ms 1000, an event at 300 leaves 700.
  for (uint32_t left = ms; left > 0 && backend.NextEvent(ev, static_cast<int>(left));) {
    const uint64_t waited = backend.NowMs() - start;
    // The mouse's moves end nothing: only a key is meant.
    if (ev.What == KeyEvent::Keyboard && waited >= graceMs) break;
    left = waited >= ms ? 0 : static_cast<uint32_t>(ms - waited);
  }
  // Typed with the key that ended it, or as it ended (a paste).
  while (backend.NextEvent(ev, 0)) {
  }
}

void ToneOn(Console& con, uint16_t hertz) {
  if (!con.Backend) return;
  // Requests of 18 and below, 0 included, silence the tone instead of starting one.
  if (hertz <= 18)
    con.Backend->ToneOff();
  else
    con.Backend->Tone(hertz);
}

void ToneOff(Console& con) {
  if (con.Backend) con.Backend->ToneOff();
}

// When a key is waiting the pause is skipped, but ToneOff still follows, so no tone is left
// sounding.
void Beep(Console& con) {
  ToneOn(con, 750);
  SoundWaitMs(con, 150);
  ToneOff(con);
}

// True may stand for a mouse event that ReadRawKey passes over, so a read after it can still
// block.
bool KeyWaiting(Console& con) {
  if (con.HasAhead) return true;
  if (!con.Backend) return false;
  // A poll, not a wait: a loop that asks after every line must not redraw
  // after every line.
  PresentIfDue(con);
  con.HasAhead = con.Backend->NextEvent(con.Ahead, 0);
  return con.HasAhead;
}

void WaitUntilKeyWaiting(Console& con) {
  if (con.HasAhead || !con.Backend) return;
  Present(con);
  con.HasAhead = con.Backend->NextEvent(con.Ahead, -1);
}

namespace {

// An event held ahead is given without showing the screen; only a real wait presents it.
KeyEvent NextEvent(Console& con) {
  if (!con.HasAhead) WaitUntilKeyWaiting(con);
  con.HasAhead = false;
  return con.Ahead;
}

}  // namespace

// After a 0 from an extended key the caller must read again with this function; ReadKeyCode would
// take the queued scan code for a typed character.
uint8_t ReadRawKey(Console& con) {
  for (;;) {
    KeyEvent ev = NextEvent(con);
    if (ev.What == KeyEvent::Pointer) continue;
    if (ev.Char != KeyExtended || ev.Scan == ScanNone) return ev.Char;
    // As on the PC: an extended key gives 0 now and its scan code at the next
    // read, so the scan code stays queued as a key of its own.
    con.HasAhead = true;
    con.Ahead = CharEvent(ev.Scan);
    return KeyExtended;
  }
}

uint8_t ReadKeyCode(Console& con) {
  for (;;) {
    KeyEvent ev = NextEvent(con);
    if (ev.What == KeyEvent::Pointer) {
      if ((ev.Mouse == MouseWheelUp || ev.Mouse == MouseWheelDown || ev.Mouse == TerminalResized) && !con.ViewKeys)
        continue;
      return ev.Mouse;
    }
    // The typed character itself is lost here; ReadRawKey still gives it.
    if (ev.Char != KeyExtended) return ev.Char > LastPlainCharacter ? uint8_t{KeyHighCharacter} : ev.Char;
    // A negative code means the key has none, and reading goes on.
    const int code = KeyCodeForScan(ev.Scan);
    if (code >= 0) return static_cast<uint8_t>(code);
  }
}

// Replaces every cell, marks included. Neither size may be negative, as the casts would make it
// huge.
void SizeView(CellView& view, int cols, int rows) {
  view.Cols = cols;
  view.Rows = rows;
  view.Cells.assign(static_cast<size_t>(cols) * static_cast<size_t>(rows), ViewCell{});
}

// col may be below 1: from -1 the first two cells are skipped and the third lands in column 1.
void PutViewCells(CellView& view, int col, int row, uint8_t attr, std::u32string_view cells) {
  if (row < 1 || row > view.Rows) return;
  ViewCell* line = view.Cells.data() + static_cast<size_t>(row - 1) * static_cast<size_t>(view.Cols);
  for (size_t i = 0; i < cells.size(); ++i) {
    const int c = col + static_cast<int>(i);
    if (c < 1) continue;
    if (c > view.Cols) break;
    char32_t ch = cells[i];
    // A right half without its left, or a left half without its right.
    if ((ch == 0 && (i == 0 || c == 1)) || (ch != 0 && i + 1 < cells.size() && cells[i + 1] == 0 && c == view.Cols))
      ch = ' ';
    // Also clears the cell's mark, so marks must be put on after the characters they belong to.
    line[c - 1] = {ch, attr};
  }
}

void PutViewMark(CellView& view, int col, int row, char32_t mark) {
  if (row < 1 || row > view.Rows || col < 1 || col > view.Cols) return;
  ViewCell& cell =
      view.Cells[static_cast<size_t>(row - 1) * static_cast<size_t>(view.Cols) + static_cast<size_t>(col - 1)];
  if (cell.Char != 0 && cell.Mark == 0) cell.Mark = mark;
}
