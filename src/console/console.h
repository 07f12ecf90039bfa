// The text console: an 80x25 PC text screen held as plain screen memory,
// an output window with a cursor and colours, the keyboard (with mouse
// events as key codes), delays and tones.
//
// All drawing writes `Console::Mem` and nothing else; a backend (the
// terminal, or the headless one for tests) shows that memory whenever the
// program waits, and at most about 30 times a second where a step of work
// that draws ends (PresentIfDue), so that only whole frames are shown.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/keys.h"
#include "console/platform.h"

constexpr int ScreenCols = 80;
constexpr int ScreenRows = 25;
constexpr int ScreenBytes = 8000;  // 50 rows of 160 bytes; rows 26-50 unseen
constexpr int RowBytes = 160;

// Offset of cell (col, row), both from 1, in the screen memory.
constexpr int CellOffset(int col, int row) { return (row - 1) * RowBytes + (col - 1) * 2; }

// A cell of a cell view: any character, or 0 for the right half of a wide
// one, and its attribute; and a combining mark drawn on it, or 0.
struct ViewCell {
  char32_t Char = ' ';
  uint8_t Attr = 7;
  char32_t Mark = 0;
};

// A screen of any size whose cells hold characters rather than code page
// 437 bytes, for what fills the terminal (the preview's pages). While
// Console::View points at one, a backend shows it from the terminal's top
// left cell instead of the screen memory, which keeps its bytes for all else.
struct CellView {
  int Cols = 0, Rows = 0;
  std::vector<ViewCell> Cells;  // row by row
};

// cols x rows blank cells (spaces in light grey on black).
void SizeView(CellView& view, int cols, int rows);
// Cells from (col, row), both from 1, in attribute attr; what falls outside
// the view is left out, and a wide character's half cut off by its edge is
// shown as a space (the cell after the last that fits tells whether one is).
void PutViewCells(CellView& view, int col, int row, uint8_t attr, std::u32string_view cells);
// A combining mark on the character of cell (col, row), both from 1, drawn
// with it; a cell holds one, the first put on it since its character, and
// none on a wide character's right half or outside the view.
void PutViewMark(CellView& view, int col, int row, char32_t mark);

struct Console {
  uint8_t Mem[ScreenBytes];  // character byte, then attribute byte, per cell

  // Window corners in screen coordinates, from 1.
  uint8_t WinX1 = 1, WinY1 = 1, WinX2 = ScreenCols, WinY2 = ScreenRows;
  // Cursor, relative to the window, from 1.
  uint8_t CurX = 1, CurY = 1;
  // Current attribute: foreground bits 0-3, background bits 4-6, blink bit 7.
  uint8_t TextAttr = 7;
  // Cursor scan lines; a start line with bit 5 set hides the cursor.
  uint8_t CursorStart = 6, CursorEnd = 7;
  // The monochrome display (the terminal has no colours, or a test says so).
  bool Mono = false;
  // ReadKeyCode gives the wheel's turns and the terminal's changes of size
  // (the preview asks for them, for its cell view); else they are passed over.
  bool ViewKeys = false;

  Platform* Backend = nullptr;
  // Shown in place of the screen memory while set (see CellView).
  const CellView* View = nullptr;

  // Optional lookahead so KeyWaiting can peek without consuming.
  bool HasAhead = false;
  KeyEvent Ahead{};

  uint64_t LastPresentMs = 0;
};

// Fresh console state: blank screen (spaces in light grey on black), full
// window, cursor at the top left, colours light grey on black.
void InitConsole(Console& con, Platform* backend);

// --- Window, cursor, colours -------------------------------------------------
void SetWindow(Console& con, int x1, int y1, int x2, int y2);
uint8_t WindowBottom(const Console& con);
void ClearWindow(Console& con);
void ClearToLineEnd(Console& con);
void MoveCursor(Console& con, int col, int row);
uint8_t CursorColumn(const Console& con);
uint8_t CursorRow(const Console& con);
void SetForeground(Console& con, uint8_t colour);
void SetBackground(Console& con, uint8_t colour);

// --- Output --------------------------------------------------------------------
// Writes at the cursor in the current colours; wraps and scrolls the window;
// 7 beeps, 8 moves left (not past the window's edge), 10 moves down, 13 goes
// to the window's first column.
void WriteText(Console& con, std::string_view text);
// Writes up to 80 cells straight into screen memory from (col, row), attribute
// bg*16+fg; window and cursor are untouched.
void PutStringAt(Console& con, int col, int row, uint8_t fg, uint8_t bg, std::string_view text);

// A copy of a rectangle of cells (absolute screen coordinates), row by row.
struct CellBuffer {
  std::vector<uint8_t> Bytes;
};
void SaveCells(const Console& con, int x1, int y1, int x2, int y2, CellBuffer& buf);
void RestoreCells(Console& con, int x1, int y1, int x2, int y2, const CellBuffer& buf);

// Shows text like PutStringAt, reads one key code, puts the covered cells back.
uint8_t ShowUntilKey(Console& con, int col, int row, uint8_t fg, uint8_t bg, std::string_view text);

// A step of drawing is done (the progress bar's, say) while the program
// works on without waiting: shows the screen if it was last shown 33 ms ago
// or more. Never called inside a step, so a half-drawn screen is never shown.
void PresentIfDue(Console& con);

// --- Cursor shape ----------------------------------------------------------
void SetCursorLines(Console& con, uint8_t start, uint8_t end);
// What the cursor lines look like: hidden when the start line has bit 5 set
// (or comes after the end line), a block when they cover more than half of a
// character cell (8 scan lines, 14 on the monochrome display), else an
// underline.
enum class CursorShape : uint8_t { Hidden, Underline, Block };
CursorShape ShapeOfCursor(const Console& con);
void BlockCursor(Console& con);
void UnderlineCursor(Console& con);

// --- Time, sound ---------------------------------------------------------
void WaitMs(Console& con, uint32_t ms);
// WaitMs for a sound's time, skipped while a key is already waiting: the
// tone still sounds, but typing (a paste of thousands of characters a form
// refuses, say) is not held up for each of its bells, nor Ctrl-C behind it.
void SoundWaitMs(Console& con, uint32_t ms);
// WaitMs for what no key may fall through (a notice): every event that comes
// meanwhile is taken, so none acts on what follows. A key typed once graceMs
// have passed ends the wait early and is taken too; one typed ahead, or just
// as the wait began, was meant for what came before and ends nothing.
void WaitTakingKeys(Console& con, uint32_t ms, uint32_t graceMs);
void ToneOn(Console& con, uint16_t hertz);
void ToneOff(Console& con);
// The program's bell for a key it refuses: 750 Hz for 150 ms.
void Beep(Console& con);

// --- Keyboard --------------------------------------------------------------
bool KeyWaiting(Console& con);
// Blocks until a key is waiting; the key stays queued.
void WaitUntilKeyWaiting(Console& con);
// A keyboard key as the PC gives it: the character, or 0 then the scan code of
// an extended key. Mouse events are passed over.
uint8_t ReadRawKey(Console& con);
// One key code: characters up to 126 as they are, typed characters above
// it as KeyHighCharacter, extended keys mapped from their scan codes
// (KeyCodeForScan), mouse events as their codes (MouseUp ...).
uint8_t ReadKeyCode(Console& con);
