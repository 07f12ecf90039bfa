/*
 * Delivers scripted events in order while moving the virtual clock as a real wait would.
 */
#include "console/headless.h"

#include <algorithm>

bool HeadlessPlatform::NextEvent(KeyEvent& ev, int timeoutMs) {
  if (Keys.empty() && timeoutMs < 0)
    throw KeysExhausted("headless console: the key script is used up, but the program waits for a key");
  // An endless wait never sets the clock to this maximum, as an empty script has already thrown.
  const uint64_t until = timeoutMs < 0 ? UINT64_MAX : Clock + static_cast<uint64_t>(timeoutMs);
  // At clock 100 with timeout 50, a key typed at 200 stays queued and the clock stops at 150.
  if (Keys.empty() || Keys.front().TypedAtMs > until) {
    Clock = until;
    return false;
  }
  Clock = std::max(Clock, Keys.front().TypedAtMs);
  ev = Keys.front().Event;
  Keys.pop_front();
  return true;
}

void PushChars(HeadlessPlatform& p, std::string_view chars) {
  for (char c : chars) PushKey(p, static_cast<uint8_t>(c));
}

void PushKey(HeadlessPlatform& p, uint8_t ch) { p.Keys.push_back({CharEvent(ch), p.TypingAtMs}); }

void PushScan(HeadlessPlatform& p, uint8_t scan) { p.Keys.push_back({ScanEvent(scan), p.TypingAtMs}); }

void PushMouse(HeadlessPlatform& p, uint8_t code) { p.Keys.push_back({PointerEvent(code), p.TypingAtMs}); }
