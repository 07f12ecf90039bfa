// The whole program in a tmux pane, for tests of what the user meets on a
// real terminal: the program started in a scratch folder of its own, keys
// typed into its form and questions, the pages it writes, and how it leaves
// the terminal.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "support/pages.h"
#include "support/program_run.h"
#include "support/scratch_dir.h"
#include "support/tmux.h"

// Lines "line 1" ... "line n", each ended by LF as Linux editors write them.
inline std::string NumberedLines(int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) text += "line " + std::to_string(i) + " of the input\n";
  return text;
}

// What tmux says about the modes the program switches on; "0 0 0" when the
// terminal has been given back.
inline std::string Modes(Tmux& t) { return t.Query("#{alternate_on} #{keypad_cursor_flag} #{mouse_any_flag}"); }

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

// The program in a pane, in a scratch folder that is the test's current
// directory while it lives (tmux's server starts there, and so does the
// program).
struct ProgramPane {
  WorkIn Here;
  Tmux T;

  // env: more NAME=value words for the program's environment ("LC_ALL=C").
  bool Start(const std::string& term = "tmux-256color", const std::string& env = "") {
    return T.Start(env + (env.empty() ? "" : " ") + Tmux::Quote(LeaftrimProgram), term);
  }
  // The form is drawn whole (the last field holds its value) and the cursor
  // waits in field 1, on row 3.
  bool WaitForForm() {
    return Tmux::WaitFor([&] {
      return T.Query("#{cursor_y}") == "2" && T.Screen().find("Lines/page    60") != std::string::npos;
    });
  }

  // Types the two file names into the form, which starts at field 1.
  void FillNames(const std::string& input, const std::string& output) {
    T.Literal(input);
    T.Keys({"Tab"});
    T.Literal(output);
  }
  // F10: the form is left and "Do it to it?" asked.
  bool LeaveForm() {
    T.Keys({"F10"});
    return T.WaitForText("Do it to it?");
  }
  // From "What be next?": DOS, then NOPE at "Save this stuff?"; the program
  // ends.
  bool QuitWithoutSaving() {
    if (!T.WaitForText("What be next?")) return false;
    T.Keys({"Right", "Right", "Enter"});
    if (!T.WaitForText("Save this stuff?")) return false;
    T.Keys({"Right", "Enter"});
    return true;
  }
  // A whole job from the empty form: names, F10, YES; back at "What be next?".
  bool RunJob(const std::string& input, const std::string& output) {
    if (!WaitForForm()) return false;
    FillNames(input, output);
    if (!LeaveForm()) return false;
    T.Keys({"Enter"});
    return T.WaitForText("What be next?", 20000);
  }
};

// The reading end of a FIFO (made with mkfifo) that the program writes its
// pages into, so a test decides how fast the job may go: while nothing is
// read the job waits in its write, in the middle of its pages. Open it once
// the overwrite question is on the screen: the existence test before it
// opens and closes the FIFO, which a reader already there would take for the
// end of the pages.
struct FifoReader {
  int Fd = -1;
  int Size = -1;  // bytes the pipe holds, set as it opens; -1 if that failed
  std::string Got;

  // Non-blocking, so the open does not wait for the writer. The pipe's size
  // is set rather than taken from the system's default, so a test can tell
  // when it is full.
  explicit FifoReader(const std::string& path) : Fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {
    if (Fd >= 0) Size = ::fcntl(Fd, F_SETPIPE_SZ, 65536);
  }
  ~FifoReader() {
    if (Fd >= 0) ::close(Fd);
  }
  FifoReader(const FifoReader&) = delete;
  FifoReader& operator=(const FifoReader&) = delete;

  // Reads at most max bytes of what is there, waiting up to waitMs for some.
  // False once the writer has closed its end (or on a failure).
  bool ReadSome(size_t max, int waitMs) {
    struct pollfd p = {Fd, POLLIN, 0};
    if (::poll(&p, 1, waitMs) <= 0) return true;
    char buf[4096];
    const ssize_t n = ::read(Fd, buf, std::min(max, sizeof buf));
    if (n > 0) {
      Got.append(buf, static_cast<size_t>(n));
      return true;
    }
    return n < 0 && errno == EAGAIN;
  }
  // Reads until the writer closes its end; false if that takes longer than
  // timeoutMs.
  bool ReadToEnd(int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end)
      if (!ReadSome(4096, 50)) return true;
    return false;
  }
  // Reads slowly (a few kilobytes at a time) until cond holds, so the job
  // goes on a little at a time and shows its progress; false on timeout or
  // when the writer closed first.
  bool ReadSlowlyUntil(const std::function<bool()>& cond, int timeoutMs = 10000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
      if (cond()) return true;
      for (int i = 0; i < 10; ++i) {
        if (!ReadSome(2048, 5)) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
    return false;
  }
};

// Starts a job of text from IN.TXT into the FIFO OUT.FIFO; the overwrite
// question is answered once pages can read the FIFO. The program is started
// as the pane's command (command, or the program alone when empty).
inline testing::AssertionResult StartJobIntoFifo(ProgramPane& p, const std::string& text,
                                                 std::unique_ptr<FifoReader>& pages,
                                                 const std::string& command = "") {
  WriteBytes("IN.TXT", text);
  if (::mkfifo("OUT.FIFO", 0666) != 0) return testing::AssertionFailure() << "mkfifo OUT.FIFO failed";
  const bool started = command.empty() ? p.Start() : p.T.Start(command);
  if (!started || !p.WaitForForm()) return testing::AssertionFailure() << "no form:\n" << p.T.Screen();
  p.FillNames("IN.TXT", "OUT.FIFO");
  if (!p.LeaveForm()) return testing::AssertionFailure() << "the form stays:\n" << p.T.Screen();
  p.T.Keys({"Enter"});
  if (!p.T.WaitForText("OUT.FIFO already exists!"))
    return testing::AssertionFailure() << "no overwrite question:\n" << p.T.Screen();
  pages = std::make_unique<FifoReader>("OUT.FIFO");
  if (pages->Fd < 0) return testing::AssertionFailure() << "cannot read OUT.FIFO";
  if (pages->Size <= 0) return testing::AssertionFailure() << "cannot set the size of OUT.FIFO";
  p.T.Keys({"Enter"});
  return testing::AssertionSuccess();
}

// Waits until the FIFO holds all its pipe can take: the program then waits
// in its write. It writes its pages in pieces of its 64 KB buffer, so the
// pipe fills to its last byte first.
inline testing::AssertionResult WaitUntilFull(const FifoReader& pages) {
  int held = 0;
  if (Tmux::WaitFor([&] { return ::ioctl(pages.Fd, FIONREAD, &held) == 0 && held == pages.Size; }))
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << held << " of " << pages.Size << " bytes in the pipe";
}
