// Input from the terminal: curses keys and mouse reports through the pure
// decoder into PC key events, the waits (for a key, for time) that keep
// looking for signals, and the key names learned from terminfo.
#include <poll.h>
#include <sys/ioctl.h>

#include <ctime>
#include <string>
#include <unordered_map>

#include "console/key_decoder.h"
#include "console/terminal_platform.h"

constexpr int WaitSliceMs = 50;  // longest blind wait: signals and resizes are seen this often

namespace {

constexpr short Broken = POLLHUP | POLLERR | POLLNVAL;

// Curses gives no key both when none came in time and when the input has
// ended (a terminal that hung up reads as its end, or fails): the input has
// ended when it cannot be read or reads as ready with nothing in it.
bool InputEnded(int fd) {
  struct pollfd p = {fd, POLLIN, 0};
  if (::poll(&p, 1, 0) <= 0) return false;
  if (p.revents & Broken) return true;
  int unread = 0;
  return (p.revents & POLLIN) && (::ioctl(fd, FIONREAD, &unread) != 0 || unread == 0);
}

}  // namespace

bool TerminalPlatform::NextEvent(KeyEvent& ev, int timeoutMs) {
  const uint64_t start = CoarseMs();
  for (bool first = true;; first = false) {
    ServiceSignals();
    uint64_t now = CoarseMs();
    DecodeIdle(Keys, now);
    // While the screen cannot be shown, keys are read and thrown away: acted
    // on unseen they ran whole jobs, kept they would act once it fits again.
    while (TakeKey(Keys, ev))
      if (!TooSmall) return true;
    int wait = WaitSliceMs;
    if (timeoutMs >= 0) {
      const uint64_t end = start + static_cast<uint64_t>(timeoutMs);
      if (now >= end && !first) return false;
      if (end - now < static_cast<uint64_t>(wait)) wait = now >= end ? 0 : static_cast<int>(end - now);
    }
    const int pending = DecoderWaitMs(Keys, now);
    if (pending >= 0 && pending < wait) wait = pending;
    wtimeout(stdscr, wait);
    wint_t wc = 0;
    const int r = wget_wch(stdscr, &wc);
    now = CoarseMs();
    if (r == ERR) {
      if (InputEnded(fileno(In))) TerminalGone();
      DecodeIdle(Keys, now);
    } else if (r == KEY_CODE_YES) {
      if (wc == KEY_MOUSE) {
        MEVENT me;
        if (getmouse(&me) == OK) {
          MouseReport m;
          m.X = me.x;
          m.Y = me.y;
          m.LeftPress = me.bstate & (BUTTON1_PRESSED | BUTTON1_CLICKED);
          m.RightPress = me.bstate & (BUTTON3_PRESSED | BUTTON3_CLICKED);
          m.Motion = me.bstate & REPORT_MOUSE_POSITION;
          m.Wheel = (me.bstate & BUTTON4_PRESSED) ? -1 : (me.bstate & BUTTON5_PRESSED) ? 1 : 0;
          DecodeMouse(Keys, m, now);
        }
      } else if (wc == KEY_RESIZE) {
        resizeAsked = 1;
      } else {
        const auto it = KeyNames.find(static_cast<int>(wc));
        if (it != KeyNames.end()) DecodeNamedKey(Keys, it->second, now);
      }
    } else {
      DecodeChar(Keys, static_cast<char32_t>(wc), now);
    }
  }
}

bool TerminalPlatform::InputWaiting() {
  // Curses reads the terminal a byte at a time, so what it has not handed on
  // yet is still there for poll (but for the rest of a sequence it could not
  // match, which the next read gives at once).
  if (!Keys.Ready.empty() || !Keys.Pending.empty()) return true;
  struct pollfd p = {fileno(In), POLLIN, 0};
  return ::poll(&p, 1, 0) > 0;
}

// A wait like any other: the screen is shown first (writes come between
// drawing steps, so the memory holds a whole frame) and redrawn on a resize
// meanwhile. A stop signal waits until the write is done, so that the pages
// end on a whole line; a write stuck for good ends by the stop's alarm.
void TerminalPlatform::WaitForOutput(int fd) {
  if (Active && !Stopping && Con) {
    if (resizeAsked)
      Resize();
    else
      Show(*Con);
  }
  // The terminal is watched meanwhile: one that hangs up is noted as SIGHUP.
  struct pollfd p[2] = {{fd, POLLOUT, 0}, {Gone ? -1 : fileno(In), 0, 0}};
  if (::poll(p, 2, WaitSliceMs) > 0 && (p[1].revents & Broken)) TerminalGone();  // a signal cuts it short
}

void TerminalPlatform::SleepMs(uint32_t ms) {
  struct timespec end;
  ::clock_gettime(CLOCK_MONOTONIC, &end);
  end.tv_sec += ms / 1000;
  end.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
  if (end.tv_nsec >= 1000000000L) {
    end.tv_sec += 1;
    end.tv_nsec -= 1000000000L;
  }
  for (;;) {
    ServiceSignals();
    struct timespec now, step;
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    const long long left = (end.tv_sec - now.tv_sec) * 1000000000LL + (end.tv_nsec - now.tv_nsec);
    if (left <= 0) return;
    const long long slice = left < WaitSliceMs * 1000000LL ? left : WaitSliceMs * 1000000LL;
    step.tv_sec = static_cast<time_t>(slice / 1000000000LL);
    step.tv_nsec = static_cast<long>(slice % 1000000000LL);
    // Slept watching the terminal, which wakes the sleep only if it hangs up.
    struct pollfd p = {Gone ? -1 : fileno(In), 0, 0};
    if (::ppoll(&p, 1, &step, nullptr) > 0 && (p.revents & Broken)) TerminalGone();
  }
}

// Curses' own codes of the keys the PC has, by terminfo name.
void LearnKeyNames(TerminalPlatform& t) {
  t.KeyNames.clear();
  static const struct {
    int Code;
    const char* Name;
  } standard[] = {
      {KEY_BTAB, "kcbt"},   {KEY_HOME, "khome"}, {KEY_UP, "kcuu1"},      {KEY_PPAGE, "kpp"},      {KEY_LEFT, "kcub1"},
      {KEY_RIGHT, "kcuf1"}, {KEY_END, "kend"},   {KEY_DOWN, "kcud1"},    {KEY_NPAGE, "knp"},      {KEY_IC, "kich1"},
      {KEY_DC, "kdch1"},    {KEY_A1, "ka1"},     {KEY_A3, "ka3"},        {KEY_B2, "kb2"},         {KEY_C1, "kc1"},
      {KEY_C3, "kc3"},      {KEY_SHOME, "kHOM"}, {KEY_SR, "kri"},        {KEY_SPREVIOUS, "kPRV"}, {KEY_SLEFT, "kLFT"},
      {KEY_SRIGHT, "kRIT"}, {KEY_SEND, "kEND"},  {KEY_SF, "kind"},       {KEY_SNEXT, "kNXT"},     {KEY_SIC, "kIC"},
      {KEY_SDC, "kDC"},     {KEY_ENTER, "kent"}, {KEY_BACKSPACE, "kbs"},
  };
  for (const auto& k : standard) t.KeyNames[k.Code] = k.Name;
  // kf13 and on are F1-F12 with Shift, Ctrl and Alt.
  for (int n = 1; n <= 63; ++n) t.KeyNames[KEY_F(n)] = "kf" + std::to_string(n);

  // Ctrl with cursor keys has no fixed curses code: the terminfo entry names
  // the sequence, curses picks a number for it at start-up.
  static const char* const ctrlNames[] = {"kLFT5", "kRIT5", "kEND5", "kNXT5", "kHOM5", "kPRV5", "kUP5", "kDN5"};
  for (const char* name : ctrlNames) {
    const char* seq = Cap(name);
    const int code = seq ? key_defined(seq) : 0;
    if (code > 0) t.KeyNames[code] = name;
  }

  // What terminals send that their terminfo entries may not list: screen has
  // no Ctrl-cursor keys, an xterm under the wrong TERM sends ESC [1~ for Home,
  // and Alt keys come as ESC and the letter. Each gets a code of its own
  // unless the entry already has the sequence.
  static const struct {
    const char* Seq;
    const char* Name;
  } extra[] = {
      {"\033[1;5D", "kLFT5"}, {"\033[1;5C", "kRIT5"}, {"\033[1;5F", "kEND5"}, {"\033[6;5~", "kNXT5"},
      {"\033[1;5H", "kHOM5"}, {"\033[5;5~", "kPRV5"}, {"\033[1;5A", "kUP5"},  {"\033[1;5B", "kDN5"},
      {"\033[1~", "khome"},   {"\033[4~", "kend"},    {"\033[7~", "khome"},   {"\033[8~", "kend"},
      {"\033[H", "khome"},    {"\033[F", "kend"},     {"\033OH", "khome"},    {"\033OF", "kend"},
      {"\033[Z", "kcbt"},     {"\033OM", "kent"},
  };
  std::unordered_map<std::string, int> codeOf;
  for (const auto& [code, name] : t.KeyNames) codeOf[name] = code;
  int nextCode = 0x1000;
  auto add = [&](const std::string& seq, const std::string& name) {
    if (key_defined(seq.c_str()) != 0) return;  // known already, or a prefix of a known one
    auto it = codeOf.find(name);
    const int code = it != codeOf.end() ? it->second : nextCode++;
    if (define_key(seq.c_str(), code) != OK) return;
    t.KeyNames[code] = name;
    codeOf[name] = code;
  };
  for (const auto& e : extra) add(e.Seq, e.Name);
  for (char c = 'a'; c <= 'z'; ++c) {
    add(std::string("\033") + c, std::string("M-") + c);
    add(std::string("\033") + static_cast<char>(c - 'a' + 'A'), std::string("M-") + c);
  }
  for (char c = '0'; c <= '9'; ++c) add(std::string("\033") + c, std::string("M-") + c);
}
