// What the quality tests look at around the program in a pane: terminal
// descriptions this machine lacks, a process's state in /proc, and how a PC
// attribute must look on a terminal.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "support/program_pane.h"
#include "support/scratch_dir.h"
#include "support/tmux.h"

// Terminal descriptions this machine's terminfo lacks, compiled once into a
// folder of their own (TERMINFO=...): tmux's own terminal with its colours
// taken away (a monochrome display that can still shape its cursor), and with
// its line-drawing set taken away. Empty when tic fails.
inline const std::string& ExtraTerminfo() {
  struct Compiled {
    ScratchDir Dir;  // removed when the test process ends
    std::string Path;
    Compiled() {
      WriteBytes(Dir.File("src"),
                 "leaftrim-mono|tmux without colours,\n"
                 "\tcolors@, pairs@, setaf@, setab@, op@, use=tmux-256color,\n"
                 "leaftrim-noacs|tmux without line drawing,\n"
                 "\tacsc@, smacs@, rmacs@, enacs@, use=tmux-256color,\n");
      const std::string cmd =
          "tic -x -o " + Tmux::Quote(Dir.Path.string()) + " " + Tmux::Quote(Dir.File("src")) + " 2>/dev/null";
      if (std::system(cmd.c_str()) == 0) Path = Dir.Path.string();
    }
  };
  static const Compiled compiled;
  return compiled.Path;
}

// A file of /proc/PID: empty when the process is gone, also while it is read
// (where a stream would throw).
inline std::string ProcFile(int pid, const char* name) {
  const int fd = ::open(("/proc/" + std::to_string(pid) + "/" + name).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "";
  std::string text;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
  ::close(fd);
  return n < 0 ? "" : text;
}

// The state letter of a process, from /proc ('S' while it sleeps, 'T' while
// it is stopped, '?' once it is gone).
inline char ProcessState(int pid) {
  const std::string stat = ProcFile(pid, "stat");
  const size_t end = stat.rfind(')');  // of the program's name, which may hold anything
  return end != std::string::npos && end + 2 < stat.size() ? stat[end + 2] : '?';
}

// How the terminal must show a PC attribute (background * 16 + foreground):
// with 16 colours of its own, with 8 (bright foregrounds as bold), or on the
// monochrome display (reverse on a light background, underline for blue on
// black, bold for bright).
inline void ExpectLook(const TmuxCell& cell, int steps, uint8_t attr, const std::string& what) {
  SCOPED_TRACE(what + ": \"" + cell.Text + "\"");
  static const int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  const int fg = attr & 15, bg = (attr >> 4) & 7;
  if (steps == 16) {
    EXPECT_EQ(cell.Fg, ansi[fg & 7] + (fg & 8));
    EXPECT_EQ(cell.Bg, ansi[bg]);
    EXPECT_FALSE(cell.Bold);
  } else if (steps == 8) {
    EXPECT_EQ(cell.Fg, ansi[fg & 7]);
    EXPECT_EQ(cell.Bg, ansi[bg]);
    EXPECT_EQ(cell.Bold, (fg & 8) != 0);
  } else {
    EXPECT_EQ(cell.Fg, -1);
    EXPECT_EQ(cell.Bg, -1);
    EXPECT_EQ(cell.Reverse, bg != 0);
    EXPECT_EQ(cell.Underline, bg == 0 && (fg & 7) == 1);
    EXPECT_EQ(cell.Bold, (fg & 8) != 0);
  }
  if (steps) {
    EXPECT_FALSE(cell.Reverse);
    EXPECT_FALSE(cell.Underline);
  }
}
