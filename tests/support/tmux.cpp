/*
 * Drives a tmux server by running the tmux client once per request and reading what it prints. Run
 * puts the object's socket name in front of the arguments and hands them to RunCaptured, which
 * spawns the process and collects its output; requests such as Keys, Screen and Query go through
 * Run. Start has to come before them, since it makes the session named test that they address. The
 * waiting calls poll through WaitFor, asking tmux again each round.
 */
#include "support/tmux.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace {

// Runs argv with standard output captured; standard error is dropped.
std::string RunCaptured(const std::vector<std::string>& args, int* exitCode) {
  int out[2];
  if (::pipe(out) != 0) return {};
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // The actions run in the order they are added, so the write end is copied to standard output
  // before the pipe's own descriptors are closed.
  posix_spawn_file_actions_adddup2(&fa, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&fa, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addclose(&fa, out[0]);
  posix_spawn_file_actions_addclose(&fa, out[1]);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // Without $TMUX, so a test run from inside tmux does not talk to the
  // user's own server.
  std::vector<std::string> envCopy;
  for (char** e = environ; *e; ++e)
    if (std::string_view(*e).substr(0, 5) != "TMUX=") envCopy.emplace_back(*e);
  // Pointers are taken only once envCopy has stopped growing, since growth moves the strings and
  // would leave earlier pointers dangling.
  std::vector<char*> envp;
  for (std::string& e : envCopy) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  const int err = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  ::close(out[1]);
  // With the parent's write end closed, reading ends when the child's side is gone. It comes
  // before waitpid, so a child with much output does not block on a full pipe.
  std::string text;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(out[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
  ::close(out[0]);
  int status = 0;
  if (err == 0) ::waitpid(pid, &status, 0);
  // 127 stands for a spawn that failed, 128 for an end by signal, whichever signal it was.
  if (exitCode) *exitCode = err != 0 ? 127 : WIFEXITED(status) ? WEXITSTATUS(status) : 128;
  return text;
}

std::string Trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

}  // namespace

bool TmuxInstalled() {
  // Asked once per process; later calls reuse the answer.
  static const bool installed = [] {
    int code = 0;
    RunCaptured({"tmux", "-V"}, &code);
    return code == 0;
  }();
  return installed;
}

Tmux::Tmux() {
  // The pid keeps test processes running side by side apart, the counter the objects within one
  // process.
  static std::atomic<int> serial{0};
  Name = "leaftrim-test-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
}

Tmux::~Tmux() {
  if (Started) Run({"kill-server"});
}

std::string Tmux::Run(std::vector<std::string> args, int* exitCode) {
  args.insert(args.begin(), {"tmux", "-L", Name, "-f", "/dev/null"});
  return RunCaptured(args, exitCode);
}

std::string Tmux::Quote(std::string_view word) {
  std::string q = "'";
  for (char c : word) {
    // A single quote cannot stand inside single quotes, so the word is closed, an escaped quote
    // added and the word reopened: it's becomes 'it'\''s'.
    if (c == '\'')
      q += "'\\''";
    else
      q += c;
  }
  return q + "'";
}

bool Tmux::Start(const std::string& shellCommand, const std::string& term, int cols, int rows) {
  const std::string command = "exec env LC_ALL=C.UTF-8 TERM=" + Quote(term) + " " + shellCommand;
  int code = 0;
  // Set before the outcome is known, so the destructor also kills a server left by a start that
  // failed partway.
  Started = true;
  // remain-on-exit is set before the pane exists, so even a program that
  // ends at once leaves its status behind.
  Run({"start-server", ";", "set-option", "-g", "remain-on-exit", "on", ";", "new-session", "-d", "-s", "test", "-x",
       std::to_string(cols), "-y", std::to_string(rows), command},
      &code);
  return code == 0;
}

void Tmux::Keys(const std::vector<std::string>& keys) {
  for (const std::string& k : keys) Run({"send-keys", "-t", "test", k});
}

void Tmux::Literal(std::string_view bytes) { Run({"send-keys", "-t", "test", "-l", std::string(bytes)}); }

std::string Tmux::Screen(bool history) {
  if (history) return Run({"capture-pane", "-p", "-t", "test", "-S", "-"});
  return Run({"capture-pane", "-p", "-t", "test"});
}

// capture-pane -e writes a style only where it changes, so the state is
// carried from cell to cell and from row to row. Cells of the line-drawing
// set come between SO (14) and SI (15).
std::vector<TmuxCell> Tmux::Cells(int row) {
  const std::string text = Run({"capture-pane", "-e", "-p", "-t", "test"});
  TmuxCell style;
  std::vector<TmuxCell> cells;
  int r = 1;
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      if (r == row) return cells;
      ++r;
      ++i;
      continue;
    }
    if (c == 14 || c == 15) {
      style.LineSet = c == 14;
      ++i;
      continue;
    }
    if (c == 27 && i + 1 < text.size() && text[i + 1] == '[') {
      const size_t end = text.find('m', i);
      if (end == std::string::npos) break;
      std::vector<int> p;
      int n = 0;
      // Going up to and including the m closes the last number: ESC[1;31m gives 1 and 31, and
      // ESC[m gives a single 0, a reset.
      for (size_t j = i + 2; j <= end; ++j) {
        if (text[j] == ';' || j == end) {
          p.push_back(n);
          n = 0;
        } else {
          n = n * 10 + (text[j] - '0');
        }
      }
      for (size_t k = 0; k < p.size(); ++k) {
        const int v = p[k];
        if (v == 0) {
          const bool lineSet = style.LineSet;  // SGR 0 leaves the character set alone
          style = TmuxCell{};
          style.LineSet = lineSet;
        } else if (v == 1)
          style.Bold = true;
        else if (v == 4)
          style.Underline = true;
        else if (v == 5)
          style.Blink = true;
        else if (v == 7)
          style.Reverse = true;
        else if (v == 22)
          style.Bold = false;
        else if (v == 24)
          style.Underline = false;
        else if (v == 25)
          style.Blink = false;
        else if (v == 27)
          style.Reverse = false;
        else if (v >= 30 && v <= 37)
          style.Fg = v - 30;
        else if (v == 39)
          style.Fg = -1;
        else if (v >= 40 && v <= 47)
          style.Bg = v - 40;
        else if (v == 49)
          style.Bg = -1;
        else if (v >= 90 && v <= 97)
          style.Fg = v - 90 + 8;
        else if (v >= 100 && v <= 107)
          style.Bg = v - 100 + 8;
        else if ((v == 38 || v == 48) && k + 2 < p.size() && p[k + 1] == 5) {
          (v == 38 ? style.Fg : style.Bg) = p[k + 2];
          // An indexed colour takes three numbers, as in 38;5;208. The last two are passed over
          // here, or the 5 would be read as blinking.
          k += 2;
        }
      }
      i = end + 1;
      continue;
    }
    // The lead byte tells the length of the UTF-8 character: 0xE2 gives 3 bytes.
    const size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    if (r == row) {
      TmuxCell cell = style;
      cell.Text = text.substr(i, len);
      cells.push_back(cell);
    }
    i += len;
  }
  // A row past the end of the text gives an empty list.
  return cells;
}

std::string Tmux::Query(const std::string& format) {
  return Trimmed(Run({"display-message", "-p", "-t", "test", format}));
}

void Tmux::Resize(int cols, int rows) {
  Run({"resize-window", "-t", "test", "-x", std::to_string(cols), "-y", std::to_string(rows)});
}

int Tmux::Pid() { return std::atoi(Query("#{pane_pid}").c_str()); }

void Tmux::RecordOutput(const std::string& path) { Run({"pipe-pane", "-t", "test", "-O", "cat >> " + Quote(path)}); }

void Tmux::HangUp() { Run({"kill-pane", "-t", "test"}); }

bool Tmux::WaitFor(const std::function<bool()>& cond, int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // The condition is tested before the clock, so it runs at least once even with a timeout of 0,
    // and once more after the last sleep.
    if (cond()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool Tmux::WaitForText(std::string_view text, int timeoutMs) {
  return WaitFor([&] { return Screen().find(text) != std::string::npos; }, timeoutMs);
}

bool Tmux::WaitForExit(int& status, int timeoutMs) {
  // The pane reads as dead (its terminal closed) before tmux has reaped the
  // program for its status; tmux 3.3a now and then misses that SIGCHLD and
  // leaves the program a zombie, so it gets a reminder.
  std::string signal, code;
  int deadPolls = 0;
  const int server = std::atoi(Query("#{pid}").c_str());
  if (!WaitFor(
          [&] {
            // Exit code 3 reads 1::3, and an end by signal 15 reads 1:15: with an empty code,
            // which makes the status 128 + 15 = 143.
            const std::string dead = Query("#{pane_dead}:#{pane_dead_signal}:#{pane_dead_status}");
            const size_t second = dead.find(':', 2);
            if (dead.substr(0, 2) != "1:" || second == std::string::npos) return false;
            signal = dead.substr(2, second - 2);
            code = dead.substr(second + 1);
            if (!signal.empty() || !code.empty()) return true;
            // Every fifth poll that finds the pane dead with neither value sends the reminder. The
            // check on server matters because a failed query gives 0, and kill with 0 signals the
            // caller's own process group.
            if (++deadPolls % 5 == 0 && server > 0) ::kill(server, SIGCHLD);
            return false;
          },
          timeoutMs))
    return false;
  status = !signal.empty() ? 128 + std::atoi(signal.c_str()) : std::atoi(code.c_str());
  return true;
}
