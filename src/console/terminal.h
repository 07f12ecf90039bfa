// The terminal backend: the console's screen memory drawn with ncursesw on
// /dev/tty (standard output stays free for pages), keys and mouse decoded
// into PC key events, the bell for tones, and a terminal put right on every
// way out of the program.
#pragma once

#include <string>

struct Console;

// Opens /dev/tty, starts curses on it and binds con to it (InitConsole, and
// Mono when the terminal has no colours). Installs the signal handling and
// registers StopTerminal as the clean-up of every program stop. When standard
// output is a terminal, the pages written to it are held back until the
// screen closes. On failure gives false and a one-line reason in error; the
// terminal is then untouched.
bool StartTerminal(Console& con, std::string& error);

// Ends the screen and restores the terminal's modes; then writes out the held
// back pages and the rows KeepScreenText kept. Safe to call more than once.
void StopTerminal();

// Keeps con's non-blank screen rows, as plain text, to be written to the
// terminal below the user's command once the screen has closed (the program's
// last words stay visible). Call it just before stopping the program.
void KeepScreenText(const Console& con);
