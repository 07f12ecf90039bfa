// A multiple-choice question: a shaded screen, a double-framed box with the
// title and a row of options, a highlight moved with Left and Right,
// confirmed with Enter (or Alt+D), given up with Esc.
//
// The options are not tracked by position: once the box is drawn they are
// found by reading the screen's characters back, so the highlight goes
// wherever an option's text first appears from the options row down.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "dialogs/dialogs.h"

constexpr int MaxOptions = 10;
constexpr size_t OptionWidth = 10;

// Option n (from 1) is Item[n - 1]; each at most OptionWidth characters.
struct OptionList {
  std::array<std::string, MaxOptions> Item;
};

// The option numbered index, or "" for a number outside 1..MaxOptions.
std::string_view OptionText(const OptionList& list, int index);

// Asks title with the options of options. choice is 1.. for the option
// confirmed, 0 for Esc. The four colours go to SetChoiceColors (0: default).
// With saveFlag the screen is saved first and put back at the end; without it
// the box stays on the screen. Stops the program (exit code 0) when the first
// option cannot be found on the screen.
void ChoiceBox(Dialogs& d, std::string_view title, std::string_view options, uint8_t boxColor, uint8_t titleColor,
               uint8_t optionColor, uint8_t highlightColor, bool saveFlag, uint8_t& choice);

// The words of text (separated by spaces), each cut to OptionWidth; words
// after the tenth are dropped.
void SplitOptions(std::string_view text, OptionList& list, uint8_t& count);

// Clears the box window (columns 35 - w to 45 + w, rows 9-16, w half the longer
// text) and draws its double frame, the title and the options line.
void DrawChoiceDialog(Dialogs& d, std::string_view title, std::string_view options);

// Looks for text on the screen, row by row from row (0: row 1) to 25, over
// all 80 columns whatever the window; unless exact, letters a-z match their
// capitals. Gives the first place found in col and row, or 0 and 0.
void FindOnScreen(Dialogs& d, std::string_view text, bool exact, uint8_t& col, uint8_t& row);

// The character byte of the screen cell at absolute (row, col), from 1; 0
// outside the screen memory.
uint8_t ScreenCharAt(const Dialogs& d, int16_t row, int16_t col);

// Writes the options text in the option colours at (col, row) of the screen.
void ShowOptionsLine(Dialogs& d, std::string_view options, uint8_t col, uint8_t row);

// Writes option index in the highlight colours where it is found from row on.
void HighlightOption(Dialogs& d, OptionList list, uint8_t row, uint8_t index);

// Reads a key, beeping at and passing over every ordinary key except Enter
// and Esc; gives KeyEnter, KeyEsc, or the scan code of an extended key.
void ReadChoiceKey(Dialogs& d, uint8_t& key);

// Bursts (above 20: 2) of repeats of three tones, each burst followed by
// silence for pause ms.
void BeepPattern(Dialogs& d, int16_t bursts, int16_t pause, int16_t repeats, int16_t gap, int16_t freq1, int16_t dur1,
                 int16_t freq2, int16_t dur2, int16_t freq3, int16_t dur3);
