// A backend with no terminal, for tests and the headless job runner: keys come
// from a script, each typed at a moment of a virtual clock that waits
// advance, tones are recorded. Reading a key when the script is used up
// throws KeysExhausted, so a test fails with a clear message instead of
// blocking.
#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "console/keys.h"
#include "console/platform.h"

struct KeysExhausted : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct ToneRecord {
  uint16_t Hertz;  // 0: tone off
  uint64_t AtMs;   // virtual time of the change
};

struct HeadlessPlatform final : Platform {
  struct ScriptKey {
    KeyEvent Event;
    uint64_t TypedAtMs = 0;  // not there to be read before this moment
  };
  std::deque<ScriptKey> Keys;
  // The moment the keys pushed from now on are typed; at 0 they are there
  // from the start, as if typed ahead.
  uint64_t TypingAtMs = 0;
  uint64_t Clock = 0;   // virtual milliseconds
  uint64_t Waited = 0;  // total of all SleepMs calls
  std::vector<ToneRecord> Tones;
  int Bells = 0;
  int Presents = 0;
  // The terminal a test pretends to have, for cell views.
  int Cols = 80, Rows = 25;
  bool Unicode = false;

  void Present(const Console&) override { ++Presents; }
  bool NextEvent(KeyEvent& ev, int timeoutMs) override;
  bool InputWaiting() override { return !Keys.empty() && Keys.front().TypedAtMs <= Clock; }
  void SleepMs(uint32_t ms) override {
    Clock += ms;
    Waited += ms;
  }
  uint64_t NowMs() override { return Clock; }
  void Tone(uint16_t hertz) override { Tones.push_back({hertz, Clock}); }
  void ToneOff() override { Tones.push_back({0, Clock}); }
  void Bell() override { ++Bells; }
  void ViewSize(int& cols, int& rows) override {
    cols = Cols;
    rows = Rows;
  }
  bool ShowsUnicode() override { return Unicode; }
};

// Script helpers: plain characters, extended keys (0 + scan), mouse codes.
void PushChars(HeadlessPlatform& p, std::string_view chars);
void PushKey(HeadlessPlatform& p, uint8_t ch);
void PushScan(HeadlessPlatform& p, uint8_t scan);
void PushMouse(HeadlessPlatform& p, uint8_t code);
