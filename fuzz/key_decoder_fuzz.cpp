// The key decoder fed what a terminal might send: bytes as curses hands
// them on, with a few byte values standing for the other things that reach
// it (time passing, a key curses named, a mouse report, a wide character).
// It never misbehaves, keeps its sequence short, and every event it gives is
// one the console can take: a character, a real scan code, or a mouse code.
#include <iterator>
#include <string_view>

#include "console/key_decoder.h"
#include "console/keys.h"
#include "fuzz_support.h"

namespace {

constexpr std::string_view KeyNames[] = {"kf1",   "kf10",  "kf12", "kf13", "kf36", "kf63", "kf64", "kcbt",
                                         "khome", "kLFT5", "kent", "kbs",  "M-e",  "M-0",  "M-!",  "nothing"};

enum : uint8_t { TimePasses = 0xF0, NamedKey, Mouse, WideChar };

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KeyDecoder d;
  uint64_t now = 0;
  auto next = [&](size_t& i) -> uint8_t { return i + 1 < size ? data[++i] : 0; };
  for (size_t i = 0; i < size; ++i) {
    switch (const uint8_t b = data[i]) {
      case TimePasses:
        now += next(i);
        DecodeIdle(d, now);
        break;
      case NamedKey: DecodeNamedKey(d, KeyNames[next(i) % std::size(KeyNames)], now); break;
      case Mouse: {
        const uint8_t how = next(i);
        MouseReport m;
        m.X = next(i);
        m.Y = next(i);
        m.LeftPress = how & 1;
        m.RightPress = how & 2;
        m.Motion = how & 4;
        DecodeMouse(d, m, now);
        break;
      }
      case WideChar: {
        const uint8_t hi = next(i);
        DecodeChar(d, static_cast<char32_t>(hi << 8 | next(i)), now);
        break;
      }
      default: DecodeChar(d, b, now);
    }
    Require(d.Pending.size() <= 33, "an escape sequence under way stays short");
    const int wait = DecoderWaitMs(d, now);
    Require(wait >= -1 && wait <= static_cast<int>(EscTimeoutMs) + 1, "the wait asked for is at most the Esc wait");
    KeyEvent ev;
    while (TakeKey(d, ev)) {
      if (ev.What == KeyEvent::Pointer)
        Require((ev.Mouse >= MouseUp && ev.Mouse <= MouseLeftButton) || ev.Mouse == MouseWheelUp ||
                    ev.Mouse == MouseWheelDown,
                "a mouse event has a mouse code");
      else if (ev.Char == KeyExtended)
        Require(ev.Scan != ScanNone, "an extended key has a scan code");
    }
  }
  return 0;
}
