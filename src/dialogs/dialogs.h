// State shared by the pop-up dialogs: the console they draw on, the stack of
// screen snapshots, the frame attribute, the choice box's colours and the
// characters of the current frame style. One plain record, created with
// InitDialogs at program start (and fresh in every test).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "console/console.h"

struct ChoiceColors {
  uint8_t BoxFore = 0, BoxBack = 0;        // interior and double frame
  uint8_t TitleFore = 0, TitleBack = 0;    // the question
  uint8_t OptionFore = 0, OptionBack = 0;  // the options line
  uint8_t HighFore = 0, HighBack = 0;      // the option currently chosen
};

// The seven characters of a frame style (code page 437); all 0 until the first
// FramedWindow.
struct FrameChars {
  uint8_t TopLine = 0, BottomLine = 0, Side = 0;
  uint8_t TopLeft = 0, TopRight = 0, BottomLeft = 0, BottomRight = 0;
};

// A copy of the whole screen memory, visible and unseen rows alike.
using ScreenSnapshot = std::array<uint8_t, ScreenBytes>;

struct Dialogs {
  Console* Con = nullptr;
  // Snapshots in the order they were taken; a handle is the stack depth at the
  // time of saving, so restoring it releases that block and all later ones.
  std::vector<std::unique_ptr<ScreenSnapshot>> Snapshots;
  // Bytes the snapshots may hold at once, standing in for the free heap; a
  // request beyond it stops the program with run-time error 203.
  uint32_t HeapBudget = 64u * ScreenBytes;
  // How long a notice stays for each character of its message; a test may
  // make it shorter.
  uint32_t NoticeMsPerCharacter = 150;
  // How long a notice stays whatever is typed: a key may end it only after
  // that, so one typed a moment too late for what came before cannot hide it
  // unseen.
  uint32_t NoticeGraceMs = 500;
  uint8_t FrameAttr = 0;  // attribute of framed windows, set once at start
  ChoiceColors Colors;
  FrameChars Frame;
};

// Binds the dialogs to the console and sets FrameAttr from the display kind:
// black on light grey on a monochrome display, yellow on blue otherwise.
void InitDialogs(Dialogs& d, Console& con);

// True on a monochrome display. Asked afresh each time, never remembered.
bool IsMonoDisplay(const Dialogs& d);
