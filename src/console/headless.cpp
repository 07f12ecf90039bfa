#include "console/headless.h"

bool HeadlessPlatform::NextEvent(KeyEvent& ev, int timeoutMs) {
  if (Keys.empty()) {
    if (timeoutMs < 0)
      throw KeysExhausted("headless console: the key script is used up, but the program waits for a key");
    Clock += static_cast<uint64_t>(timeoutMs);
    return false;
  }
  ev = Keys.front();
  Keys.pop_front();
  return true;
}

void PushChars(HeadlessPlatform& p, std::string_view chars) {
  for (char c : chars) PushKey(p, static_cast<uint8_t>(c));
}

void PushKey(HeadlessPlatform& p, uint8_t ch) { p.Keys.push_back(CharEvent(ch)); }

void PushScan(HeadlessPlatform& p, uint8_t scan) { p.Keys.push_back(ScanEvent(scan)); }

void PushMouse(HeadlessPlatform& p, uint8_t code) { p.Keys.push_back(PointerEvent(code)); }
