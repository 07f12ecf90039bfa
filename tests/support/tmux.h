// A private tmux server for tests that need a real terminal: one pane runs the
// program under test at a fixed size, the test types keys into it and reads
// the screen back. The server is started with `tmux -L NAME -f /dev/null`
// (no user configuration) and killed when the object goes away; the pane
// stays after the program ends so its exit status can be read.
//
//   SKIP_WITHOUT_TMUX();
//   Tmux tmux;
//   ASSERT_TRUE(tmux.Start(Tmux::Quote(program)));
//   ASSERT_TRUE(tmux.WaitForText("Ready")) << tmux.Screen();
//   tmux.Keys({"F10"});
//   int status = 0;
//   ASSERT_TRUE(tmux.WaitForExit(status));
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// True when a tmux binary can be run.
bool TmuxInstalled();

// Skips the current test (with the reason printed) when tmux is missing.
#define SKIP_WITHOUT_TMUX() \
  if (!TmuxInstalled()) GTEST_SKIP() << "tmux is not installed"

// One cell of the pane with its looks, as capture-pane -e reports them.
// Colours are ANSI numbers 0-15 (8-15 bright), -1 for the default.
struct TmuxCell {
  std::string Text;  // the character, UTF-8
  int Fg = -1, Bg = -1;
  bool Bold = false, Underline = false, Blink = false, Reverse = false;
  // Drawn from the terminal's line-drawing set: Text is then the VT100
  // letter ("q" a horizontal line, "a" the shade, "0" the block).
  bool LineSet = false;
};

struct Tmux {
  Tmux();
  ~Tmux();  // kills the server
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  // Starts shellCommand (run by sh, after `exec env LC_ALL=C.UTF-8 TERM=term`,
  // so the pane's process is the program itself) in a cols x rows pane.
  // shellCommand may redirect, e.g. Quote(path) + " > " + Quote(out).
  bool Start(const std::string& shellCommand, const std::string& term = "tmux-256color", int cols = 80, int rows = 25);

  // Keys by tmux name ("F10", "BTab", "C-Left", "M-e", "Escape", "Enter",
  // "q"), one send-keys call each.
  void Keys(const std::vector<std::string>& keys);
  // Bytes typed as they are (escape sequences such as mouse reports).
  void Literal(std::string_view bytes);

  // The pane's text, rows joined by '\n' (trailing blanks cut by tmux);
  // with history, the rows scrolled off the top come first.
  std::string Screen(bool history = false);
  // The cells of a screen row (from 1), with their colours and attributes.
  std::vector<TmuxCell> Cells(int row);
  // A tmux format of the pane, e.g. "#{alternate_on}".
  std::string Query(const std::string& format);
  void Resize(int cols, int rows);
  // The pid of the pane's process.
  int Pid();
  // From now on, appends every byte the pane's program writes to its
  // terminal to the file at path (tmux pipe-pane).
  void RecordOutput(const std::string& path);
  // Closes the pane and its terminal, as a terminal window closed or a
  // connection lost does: its programs see a hang-up, and the pane and its
  // screen are gone.
  void HangUp();

  // Polls cond (every 20 ms) until it holds or timeoutMs ran out.
  static bool WaitFor(const std::function<bool()>& cond, int timeoutMs = 5000);
  bool WaitForText(std::string_view text, int timeoutMs = 5000);
  // Waits until the program has ended: status is its exit code, or 128 plus
  // the signal that ended it.
  bool WaitForExit(int& status, int timeoutMs = 5000);

  // Shell quoting for one word.
  static std::string Quote(std::string_view word);

  std::string Name;  // the server's socket name, unique per object

 private:
  std::string Run(std::vector<std::string> args, int* exitCode = nullptr);
  bool Started = false;
};

// What tmux says about the modes a full-screen program switches on: the
// alternate screen, the keypad's application mode and the mouse; "0 0 0"
// once the terminal has been given back.
inline std::string Modes(Tmux& t) { return t.Query("#{alternate_on} #{keypad_cursor_flag} #{mouse_any_flag}"); }
