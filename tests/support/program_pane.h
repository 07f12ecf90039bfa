// The whole program in a tmux pane, for tests of what the user meets on a
// real terminal: the program started in a scratch folder of its own, keys
// typed into its form and questions, the pages it writes, and how it leaves
// the terminal.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "support/answers.h"
#include "support/pages.h"
#include "support/program_run.h"
#include "support/scratch_dir.h"
#include "support/tmux.h"

// How the program is started in a pane: Program on a terminal of type Term,
// with more NAME=value words for its environment (Env: "LC_ALL=C") and words
// after its name (Args: options, a redirection such as "> pages").
struct PaneRun {
  std::string Term = "tmux-256color";
  std::string Env{};
  std::string Args{};
  std::string Program = LeaftrimProgram;
};

// The program in a pane, in a scratch folder that is the test's current
// directory while it lives (tmux's server starts there, and so does the
// program or the shell).
struct ProgramPane {
  WorkIn Here;
  Tmux T;

  bool Start(const PaneRun& run = {}) {
    return T.Start(
        run.Env + (run.Env.empty() ? "" : " ") + Tmux::Quote(run.Program) + (run.Args.empty() ? "" : " ") + run.Args,
        run.Term);
  }
  // An interactive shell instead, with the prompt "shell> " and the
  // program on its path as leaftrim.
  bool StartShell() {
    return T.Start("PATH=" + Tmux::Quote(LEAFTRIM_BUILD_DIR) + ":\"$PATH\" PS1='shell> ' bash --norc --noprofile -i") &&
           T.WaitForText("shell>");
  }
  // The form is drawn whole (the last field holds its value) and the cursor
  // waits in field 1, on row 3.
  bool WaitForForm() {
    return Tmux::WaitFor(
        [&] { return T.Query("#{cursor_y}") == "2" && T.Screen().find("Lines/page    60") != std::string::npos; });
  }

  // Types a key script (key_script.h): plain characters as they are, named
  // keys in angle brackets ("IN.TXT<Tab>", Answer::No).
  void Type(std::string_view script) {
    static const std::pair<std::string_view, const char*> named[] = {
        {"BS", "BSpace"},
        {"Tab", "Tab"},
        {"Enter", "Enter"},
        {"Esc", "Escape"},
        {"ShiftTab", "BTab"},
        {"AltE", "M-e"},
        {"AltD", "M-d"},
        {"F1", "F1"},
        {"F2", "F2"},
        {"F10", "F10"},
        {"PgUp", "PPage"},
        {"PgDn", "NPage"},
        {"CtrlPgUp", "C-PPage"},
        {"CtrlPgDn", "C-NPage"},
        {"Home", "Home"},
        {"End", "End"},
        {"Up", "Up"},
        {"Down", "Down"},
        {"Left", "Left"},
        {"Right", "Right"},
        {"Ins", "IC"},
        {"Del", "DC"},
        {"CtrlLeft", "C-Left"},
        {"CtrlRight", "C-Right"},
    };
    while (!script.empty()) {
      const size_t open = script.find('<');
      if (open != 0) {
        T.Literal(script.substr(0, open));
        script.remove_prefix(std::min(open, script.size()));
        continue;
      }
      const size_t close = script.find('>');
      const std::string_view name = script.substr(1, close - 1);
      const auto key = std::find_if(std::begin(named), std::end(named), [&](const auto& n) { return n.first == name; });
      if (close == std::string_view::npos || key == std::end(named))
        throw std::invalid_argument("unknown key in " + std::string(script));
      T.Keys({key->second});
      script.remove_prefix(close + 1);
    }
  }
  // Waits for a question and answers it (Answer::...); false when the
  // question does not come.
  bool Choose(std::string_view question, std::string_view answer) {
    if (!T.WaitForText(question)) return false;
    Type(answer);
    return true;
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
  // From "What be next?": DOS, then the answer at "Save this stuff?"; the
  // program ends.
  bool Quit(std::string_view save) { return Choose("What be next?", Answer::Dos) && Choose("Save this stuff?", save); }
  bool QuitWithoutSaving() { return Quit(Answer::Nope); }
  // A whole job from the empty form: names, F10, YES; back at "What be next?".
  bool RunJob(const std::string& input, const std::string& output) {
    if (!WaitForForm()) return false;
    FillNames(input, output);
    if (!LeaveForm()) return false;
    Type(Answer::Yes);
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
    char buf[65536];
    const ssize_t n = ::read(Fd, buf, std::min(max, sizeof buf));
    if (n > 0) {
      Got.append(buf, static_cast<size_t>(n));
      return true;
    }
    return n < 0 && errno == EAGAIN;
  }
  // Reads what comes as fast as it comes until cond holds, looked at
  // whenever the pipe is empty; false if that takes longer than timeoutMs
  // or the writer closed first.
  bool ReadUntil(const std::function<bool()>& cond, int timeoutMs = 10000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
      const size_t had = Got.size();
      if (!ReadSome(SIZE_MAX, 20)) return false;
      if (Got.size() == had && cond()) return true;
    }
    return false;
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
                                                 std::unique_ptr<FifoReader>& pages, const std::string& command = "") {
  WriteBytes("IN.TXT", text);
  if (::mkfifo("OUT.FIFO", 0666) != 0) return testing::AssertionFailure() << "mkfifo OUT.FIFO failed";
  const bool started = command.empty() ? p.Start() : p.T.Start(command);
  if (!started || !p.WaitForForm()) return testing::AssertionFailure() << "no form:\n" << p.T.Screen();
  p.FillNames("IN.TXT", "OUT.FIFO");
  if (!p.LeaveForm()) return testing::AssertionFailure() << "the form stays:\n" << p.T.Screen();
  p.Type(Answer::Yes);
  if (!p.T.WaitForText("OUT.FIFO already exists!"))
    return testing::AssertionFailure() << "no overwrite question:\n" << p.T.Screen();
  pages = std::make_unique<FifoReader>("OUT.FIFO");
  if (pages->Fd < 0) return testing::AssertionFailure() << "cannot read OUT.FIFO";
  if (pages->Size <= 0) return testing::AssertionFailure() << "cannot set the size of OUT.FIFO";
  p.Type(Answer::Overwrite);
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
