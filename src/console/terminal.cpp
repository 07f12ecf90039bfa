#include "console/terminal.h"

#ifndef _XOPEN_SOURCE_EXTENDED
#define _XOPEN_SOURCE_EXTENDED 1
#endif
#include <fcntl.h>
#include <langinfo.h>
#include <ncursesw/curses.h>
#include <ncursesw/term.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unordered_map>
#include <vector>

#include "console/console.h"
#include "console/glyphs.h"
#include "console/key_decoder.h"
#include "files/program_stop.h"

namespace {

constexpr int WaitSliceMs = 50;  // longest blind wait: signals and resizes are seen this often
// How long a stop signal may wait for the program to act on it. The program
// looks for signals whenever it waits or asks the clock; a system call that
// blocks (a write to a pipe nobody reads, an open of a FIFO nobody writes)
// would keep it from ever looking, so an alarm ends it from the handler.
constexpr unsigned StopGraceSeconds = 2;

// Signals noted by the handlers and acted on where the program waits or asks
// the clock. Process-wide, as signals are.
volatile sig_atomic_t stopSignal = 0;
volatile sig_atomic_t suspendAsked = 0;
volatile sig_atomic_t resizeAsked = 0;

// The emergency restore for crash signals: precomputed, written with write(2).
char crashRestore[512];
size_t crashRestoreLen = 0;
int crashFd = -1;
struct termios crashModes;
bool crashHaveModes = false;

constexpr int StopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};
constexpr int CrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP};

// Async-signal-safe: the precomputed restore string and the shell's modes.
void EmergencyRestore() {
  if (crashFd < 0) return;
  ssize_t ignored = ::write(crashFd, crashRestore, crashRestoreLen);
  (void)ignored;
  if (crashHaveModes) ::tcsetattr(crashFd, TCSANOW, &crashModes);
}

void OnStopSignal(int sig) {
  if (stopSignal) return;
  stopSignal = sig;
  ::alarm(StopGraceSeconds);
}

// The program did not get to the stop in time: it is stuck in a system call.
// What it has written stays written; what it still holds is lost with it.
void OnStopOverdue(int) {
  EmergencyRestore();
  ::_exit(128 + stopSignal);
}

void OnSuspend(int) { suspendAsked = 1; }
void OnResize(int) { resizeAsked = 1; }

void OnCrash(int sig) {
  EmergencyRestore();
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

void Handle(int sig, void (*fn)(int), int flags) {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = fn;
  sa.sa_flags = flags;
  sigemptyset(&sa.sa_mask);
  ::sigaction(sig, &sa, nullptr);
}

uint64_t CoarseMs() {
  struct timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1000000;
}

const char* Cap(const char* name) {
  char* s = tigetstr(name);
  return (s == nullptr || s == reinterpret_cast<char*>(-1)) ? nullptr : s;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

chtype PieceChar(LinePiece p, char ascii) {
  switch (p) {
    case LinePiece::HLine: return ACS_HLINE;
    case LinePiece::VLine: return ACS_VLINE;
    case LinePiece::TopLeft: return ACS_ULCORNER;
    case LinePiece::TopRight: return ACS_URCORNER;
    case LinePiece::BottomLeft: return ACS_LLCORNER;
    case LinePiece::BottomRight: return ACS_LRCORNER;
    case LinePiece::TeeLeft: return ACS_LTEE;
    case LinePiece::TeeRight: return ACS_RTEE;
    case LinePiece::TeeDown: return ACS_TTEE;
    case LinePiece::TeeUp: return ACS_BTEE;
    case LinePiece::Cross: return ACS_PLUS;
    case LinePiece::Shade: return ACS_CKBOARD;
    case LinePiece::Block: return ACS_BLOCK;
    case LinePiece::Diamond: return ACS_DIAMOND;
    case LinePiece::Bullet: return ACS_BULLET;
    case LinePiece::Degree: return ACS_DEGREE;
    case LinePiece::PlusMinus: return ACS_PLMINUS;
    case LinePiece::ArrowLeft: return ACS_LARROW;
    case LinePiece::ArrowRight: return ACS_RARROW;
    case LinePiece::ArrowUp: return ACS_UARROW;
    case LinePiece::ArrowDown: return ACS_DARROW;
    case LinePiece::None: break;
  }
  return static_cast<unsigned char>(ascii);
}

struct TerminalPlatform final : Platform {
  SCREEN* Screen = nullptr;
  FILE* Out = nullptr;
  FILE* In = nullptr;
  struct termios ShellModes;
  bool Active = false;
  bool Utf8 = true;
  bool Colour = false;
  int ColourSteps = 8;    // 16: bright colours of their own; 8: bright as bold
  bool PairZero = false;  // pair numbers start at 0 (too few pairs for an offset)
  bool HasBlink = false;
  bool MouseMotion = false;
  bool MetaEscape = false;
  const char* ShapeCap = nullptr;  // DECSCUSR, where the terminal has it

  std::unordered_map<int, std::string> KeyNames;  // curses key code -> terminfo name
  KeyDecoder Keys;

  const Console* Con = nullptr;
  uint8_t Shown[ScreenRows * RowBytes];
  bool ShownValid = false;
  int ShownCurX = -1, ShownCurY = -1;
  int Look = -1;  // the CursorShape shown, -1 when not known
  bool TooSmall = false, TooSmallShown = false;

  bool Sounding = false;
  bool Stopping = false;
  std::vector<std::string> KeptRows;

  void Present(const Console& con) override;
  bool NextEvent(KeyEvent& ev, int timeoutMs) override;
  void SleepMs(uint32_t ms) override;
  uint64_t NowMs() override {
    ServiceSignals();
    return CoarseMs();
  }
  void Tone(uint16_t) override {
    // The terminal has only its bell: one ring per sound, however many
    // pitches the sound runs through.
    if (!Sounding) beep();
    Sounding = true;
  }
  void ToneOff() override { Sounding = false; }
  void Bell() override { beep(); }

  void ServiceSignals();
  void Suspend();
  void Resize();
  void Send(const char* s) {
    if (s) std::fputs(s, Out);
  }
  void SendModes();
  void SendModesOff();
  void DrawCell(int col, int row, uint8_t ch, uint8_t attr);
  void ShowCursor(const Console& con);
};

TerminalPlatform* active = nullptr;  // the one terminal of the process

void TerminalPlatform::ServiceSignals() {
  if (!Active || Stopping) return;
  if (stopSignal) {
    Stopping = true;
    StopProgram(128 + stopSignal);
  }
  if (suspendAsked) Suspend();
  if (resizeAsked) Resize();
}

// Modes of our own on top of curses': mouse motion reports and (xterm) Alt
// keys as ESC prefixes; switched off again by the restore strings.
void TerminalPlatform::SendModes() {
  if (MouseMotion) Send("\033[?1003h");
  if (MetaEscape) Send("\033[?1036h");
  std::fflush(Out);
}

void TerminalPlatform::SendModesOff() {
  if (MouseMotion) Send("\033[?1003l");
  if (MetaEscape) Send("\033[?1036l");
  if (ShapeCap) Send(Cap("Se"));
  std::fflush(Out);
}

// Ctrl-Z: put the terminal back as the shell had it, stop, and repaint on fg.
void TerminalPlatform::Suspend() {
  suspendAsked = 0;
  SendModesOff();
  endwin();
  Handle(SIGTSTP, SIG_DFL, 0);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(SIGTSTP);
  // Continued.
  Handle(SIGTSTP, OnSuspend, SA_RESTART);
  refresh();  // back into curses' program mode
  keypad(stdscr, TRUE);
  SendModes();
  resizeAsked = 1;  // the size may have changed meanwhile; redraw everything anyway
}

void TerminalPlatform::Resize() {
  resizeAsked = 0;
  struct winsize ws;
  if (::ioctl(fileno(Out), TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
    resize_term(ws.ws_row, ws.ws_col);
  TooSmall = LINES < ScreenRows || COLS < ScreenCols;
  TooSmallShown = false;
  ShownValid = false;
  Look = -1;
  erase();
  clearok(curscr, TRUE);
  if (Con) Present(*Con);
}

void TerminalPlatform::DrawCell(int col, int row, uint8_t ch, uint8_t attr) {
  attr_t a = A_NORMAL;
  short pair = 0;
  if (Colour) {
    const int fg = attr & 0x0F, bg = (attr >> 4) & 7;
    const int index = ColourSteps == 16 ? bg * 16 + fg : bg * 8 + (fg & 7);
    pair = static_cast<short>(PairZero ? index : index + 1);
    if (ColourSteps == 8 && (fg & 8)) a |= A_BOLD;
  } else {
    // The monochrome adapter's attributes: reverse on any background but black,
    // underline for blue on black, bright as bold; black on black is unseen.
    if ((attr & 0x77) == 0) ch = ' ';
    if (attr & 0x70)
      a |= A_REVERSE;
    else if ((attr & 7) == 1)
      a |= A_UNDERLINE;
    if (attr & 8) a |= A_BOLD;
  }
  if ((attr & 0x80) && HasBlink) a |= A_BLINK;
  if (Utf8) {
    wchar_t text[2] = {static_cast<wchar_t>(GlyphOf(ch)), 0};
    cchar_t cell;
    setcchar(&cell, text, a, pair, nullptr);
    mvadd_wch(row, col, &cell);
  } else {
    const NarrowGlyph g = NarrowGlyphOf(ch);
    mvaddch(row, col, PieceChar(g.Piece, g.Ascii) | a | COLOR_PAIR(pair));
  }
}

void TerminalPlatform::ShowCursor(const Console& con) {
  const CursorShape shape = ShapeOfCursor(con);
  if (static_cast<int>(shape) == Look) return;
  Look = static_cast<int>(shape);
  if (shape == CursorShape::Hidden) {
    curs_set(0);
    return;
  }
  if (ShapeCap) {
    curs_set(1);
    Send(tiparm(ShapeCap, shape == CursorShape::Block ? 1 : 3));  // blinking, as the PC's
  } else {
    curs_set(shape == CursorShape::Block ? 2 : 1);
  }
}

void TerminalPlatform::Present(const Console& con) {
  if (!Active) return;
  Con = &con;
  ServiceSignals();
  if (TooSmall) {
    if (TooSmallShown) return;
    erase();
    char text[96];
    std::snprintf(text, sizeof text, "Terminal too small: need %dx%d, have %dx%d", ScreenCols, ScreenRows, COLS,
                  LINES);
    mvaddnstr(0, 0, text, COLS);
    curs_set(0);
    Look = -1;
    refresh();
    TooSmallShown = true;
    return;
  }
  bool changed = false;
  for (int r = 0; r < ScreenRows; ++r) {
    const uint8_t* mem = con.Mem + r * RowBytes;
    uint8_t* shown = Shown + r * RowBytes;
    if (ShownValid && std::memcmp(mem, shown, RowBytes) == 0) continue;
    for (int c = 0; c < ScreenCols; ++c) {
      if (ShownValid && mem[2 * c] == shown[2 * c] && mem[2 * c + 1] == shown[2 * c + 1]) continue;
      DrawCell(c, r, mem[2 * c], mem[2 * c + 1]);
    }
    std::memcpy(shown, mem, RowBytes);
    changed = true;
  }
  ShownValid = true;
  const int x = con.WinX1 + con.CurX - 2, y = con.WinY1 + con.CurY - 2;
  if (!changed && x == ShownCurX && y == ShownCurY && Look >= 0) {
    ShowCursor(con);
    std::fflush(Out);
    return;
  }
  ShownCurX = x;
  ShownCurY = y;
  move(y < ScreenRows ? y : ScreenRows - 1, x < ScreenCols ? x : ScreenCols - 1);
  refresh();
  ShowCursor(con);
  std::fflush(Out);
}

bool TerminalPlatform::NextEvent(KeyEvent& ev, int timeoutMs) {
  const uint64_t start = CoarseMs();
  for (bool first = true;; first = false) {
    ServiceSignals();
    uint64_t now = CoarseMs();
    DecodeIdle(Keys, now);
    if (TakeKey(Keys, ev)) return true;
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
    const long long left =
        (end.tv_sec - now.tv_sec) * 1000000000LL + (end.tv_nsec - now.tv_nsec);
    if (left <= 0) return;
    const long long slice = left < WaitSliceMs * 1000000LL ? left : WaitSliceMs * 1000000LL;
    step.tv_sec = static_cast<time_t>(slice / 1000000000LL);
    step.tv_nsec = static_cast<long>(slice % 1000000000LL);
    ::nanosleep(&step, nullptr);
  }
}

// Curses' own codes of the keys the PC has, by terminfo name.
void LearnKeyNames(TerminalPlatform& t) {
  t.KeyNames.clear();
  static const struct {
    int Code;
    const char* Name;
  } standard[] = {
      {KEY_BTAB, "kcbt"},   {KEY_HOME, "khome"}, {KEY_UP, "kcuu1"},      {KEY_PPAGE, "kpp"},
      {KEY_LEFT, "kcub1"},  {KEY_RIGHT, "kcuf1"}, {KEY_END, "kend"},      {KEY_DOWN, "kcud1"},
      {KEY_NPAGE, "knp"},   {KEY_IC, "kich1"},   {KEY_DC, "kdch1"},      {KEY_A1, "ka1"},
      {KEY_A3, "ka3"},      {KEY_B2, "kb2"},     {KEY_C1, "kc1"},        {KEY_C3, "kc3"},
      {KEY_SHOME, "kHOM"},  {KEY_SR, "kri"},     {KEY_SPREVIOUS, "kPRV"}, {KEY_SLEFT, "kLFT"},
      {KEY_SRIGHT, "kRIT"}, {KEY_SEND, "kEND"},  {KEY_SF, "kind"},       {KEY_SNEXT, "kNXT"},
      {KEY_SIC, "kIC"},     {KEY_SDC, "kDC"},    {KEY_ENTER, "kent"},    {KEY_BACKSPACE, "kbs"},
  };
  for (const auto& k : standard) t.KeyNames[k.Code] = k.Name;
  for (int n = 1; n <= 12; ++n) t.KeyNames[KEY_F(n)] = "kf" + std::to_string(n);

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

void SetUpColours(TerminalPlatform& t) {
  t.Colour = has_colors();
  if (!t.Colour) return;
  start_color();
  static const short ansi[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                                COLOR_RED, COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
  t.ColourSteps = (COLORS >= 16 && COLOR_PAIRS > 128) ? 16 : 8;
  const int count = t.ColourSteps * 8;
  t.PairZero = COLOR_PAIRS <= count;
  if (t.PairZero) assume_default_colors(COLOR_BLACK, COLOR_BLACK);  // pair 0 is black on black
  for (int bg = 0; bg < 8; ++bg)
    for (int fg = 0; fg < t.ColourSteps; ++fg) {
      const int index = bg * t.ColourSteps + fg;
      if (t.PairZero && index == 0) continue;
      const short f = static_cast<short>(ansi[fg & 7] + (fg & 8));
      init_pair(static_cast<short>(t.PairZero ? index : index + 1), f, ansi[bg]);
    }
}

// The precomputed restore for crash signals and Ctrl-Z: our own modes off,
// then what endwin would send.
void BuildRestoreString(TerminalPlatform& t) {
  std::string s;
  if (t.MouseMotion) s += "\033[?1003l\033[?1006l\033[?1002l\033[?1000l";
  if (t.MetaEscape) s += "\033[?1036l";
  if (const char* se = Cap("Se")) s += se;
  for (const char* name : {"sgr0", "cnorm", "rmkx", "rmcup"})
    if (const char* c = Cap(name)) s += c;
  if (s.size() >= sizeof crashRestore) s.resize(sizeof crashRestore - 1);
  std::memcpy(crashRestore, s.data(), s.size());
  crashRestore[s.size()] = 0;
  crashRestoreLen = s.size();
}

void InstallSignals() {
  for (int sig : StopSignals) Handle(sig, OnStopSignal, SA_RESTART);
  Handle(SIGALRM, OnStopOverdue, 0);
  Handle(SIGTSTP, OnSuspend, SA_RESTART);
  Handle(SIGWINCH, OnResize, SA_RESTART);
  for (int sig : CrashSignals) Handle(sig, OnCrash, SA_RESETHAND | SA_NODEFER);
}

void ResetSignals() {
  // The terminal is given back: past here a stop signal's alarm has nothing
  // left to rescue.
  ::alarm(0);
  Handle(SIGALRM, SIG_DFL, 0);
  for (int sig : StopSignals) Handle(sig, SIG_DFL, 0);
  for (int sig : CrashSignals) Handle(sig, SIG_DFL, 0);
  Handle(SIGTSTP, SIG_DFL, 0);
  Handle(SIGWINCH, SIG_DFL, 0);
}

}  // namespace

bool StartTerminal(Console& con, std::string& error) {
  if (active && active->Active) {
    error = "the terminal is already started";
    return false;
  }
  FILE* out = std::fopen("/dev/tty", "w");
  FILE* in = out ? std::fopen("/dev/tty", "r") : nullptr;
  if (!out || !in) {
    error = std::string("no terminal: /dev/tty: ") + std::strerror(errno);
    if (out) std::fclose(out);
    return false;
  }
  const char* name = std::getenv("TERM");
  if (!name || !*name) {
    std::fclose(out);
    std::fclose(in);
    error = "no terminal type: TERM is not set";
    return false;
  }
  ::fcntl(fileno(out), F_SETFD, FD_CLOEXEC);
  ::fcntl(fileno(in), F_SETFD, FD_CLOEXEC);

  static TerminalPlatform platform;
  TerminalPlatform& t = platform;
  tcgetattr(fileno(in), &t.ShellModes);
  std::setlocale(LC_CTYPE, "");
  t.Utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;

  InstallSignals();  // before curses, so it keeps its hands off them
  use_extended_names(TRUE);
  t.Screen = newterm(nullptr, out, in);
  if (!t.Screen) {
    ResetSignals();
    std::fclose(out);
    std::fclose(in);
    error = std::string("unknown terminal type '") + name + "'";
    return false;
  }
  if (!Cap("cup")) {
    endwin();
    delscreen(t.Screen);
    ResetSignals();
    std::fclose(out);
    std::fclose(in);
    error = std::string("terminal type '") + name + "' cannot place the cursor";
    return false;
  }
  t.Out = out;
  t.In = in;
  set_escdelay(25);
  cbreak();  // the terminal's own Ctrl-C, Ctrl-Z and Ctrl-\ keep working
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  SetUpColours(t);
  t.HasBlink = Cap("blink") != nullptr;
  t.ShapeCap = Cap("Ss");
  LearnKeyNames(t);

  mouseinterval(0);  // presses at once, no waiting to tell clicks apart
  t.MouseMotion =
      mousemask(BUTTON1_PRESSED | BUTTON1_CLICKED | BUTTON3_PRESSED | BUTTON3_CLICKED | REPORT_MOUSE_POSITION,
                nullptr) != 0 &&
      has_mouse();
  t.MetaEscape = std::strncmp(name, "xterm", 5) == 0;
  BuildRestoreString(t);
  crashModes = t.ShellModes;
  crashHaveModes = true;
  crashFd = fileno(out);

  t.Keys = KeyDecoder{};
  t.ShownValid = false;
  t.Look = -1;
  t.TooSmall = LINES < ScreenRows || COLS < ScreenCols;
  t.TooSmallShown = false;
  t.Sounding = false;
  t.Stopping = false;
  t.KeptRows.clear();
  t.Active = true;
  active = &t;

  erase();
  refresh();
  t.SendModes();
  InitConsole(con, &t);
  con.Mono = !t.Colour;
  t.Con = &con;
  if (::isatty(STDOUT_FILENO)) SpoolStandardOutput();
  SetTerminalRestore(&StopTerminal);
  static bool exitHook = false;
  if (!exitHook) std::atexit([] { RestoreTerminal(); });
  exitHook = true;
  t.Present(con);
  return true;
}

void StopTerminal() {
  TerminalPlatform* t = active;
  if (!t || !t->Active) return;
  t->Active = false;
  crashFd = -1;
  t->SendModesOff();
  mousemask(0, nullptr);
  curs_set(1);
  endwin();
  std::fflush(t->Out);
  ResetSignals();
  FlushStandardOutputSpool();
  for (const std::string& row : t->KeptRows) {
    std::fputs(row.c_str(), t->Out);
    std::fputc('\n', t->Out);
  }
  std::fflush(t->Out);
}

void KeepScreenText(const Console& con) {
  if (!active || !active->Active) return;
  active->KeptRows.clear();
  std::vector<std::string> rows;
  for (int r = 1; r <= ScreenRows; ++r) {
    std::string text;
    size_t used = 0;
    for (int c = 1; c <= ScreenCols; ++c) {
      const uint8_t ch = con.Mem[CellOffset(c, r)];
      if (active->Utf8)
        AppendUtf8(text, GlyphOf(ch));
      else
        text += NarrowGlyphOf(ch).Ascii;
      if (ch != ' ' && ch != 0 && ch != 255) used = text.size();
    }
    text.resize(used);
    if (!text.empty()) active->KeptRows.push_back(text);
  }
}
