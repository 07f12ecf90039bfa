// Whole-number texts against a plain reference, under the rules of text files
// (decimal digits within 32 bits, or "$" and up to 32 bits of hex digits) and
// of number fields (leading spaces passed over, magnitudes up to 2147483647).
#include <cstdint>
#include <string_view>

#include "fuzz_support.h"
#include "text/number_text.h"

namespace {

int Digit(char c, int base) {
  int d = -1;
  if (c >= '0' && c <= '9') d = c - '0';
  if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
  if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
  return d < base ? d : -1;
}

bool Reference(std::string_view s, bool field, int32_t& out) {
  if (field)
    while (!s.empty() && s[0] == ' ') s.remove_prefix(1);
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  int base = 10;
  if (!s.empty() && s[0] == '$') {
    base = 16;
    s.remove_prefix(1);
  }
  if (s.empty()) return false;
  uint64_t v = 0;
  for (char c : s) {
    const int d = Digit(c, base);
    if (d < 0) return false;
    v = v * base + d;
    if (v > 0xFFFFFFFFull) return false;
  }
  if (base == 10 || field) {
    if (v > (negative && !field ? 2147483648ull : 2147483647ull)) return false;
    out = static_cast<int32_t>(negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v));
  } else {
    const uint32_t bits = static_cast<uint32_t>(v);
    out = static_cast<int32_t>(negative ? 0u - bits : bits);
  }
  return true;
}

void Compare(std::string_view run, const NumberRules& rules, bool field) {
  int32_t got = 0, want = 0;
  const bool ok = ReadNumberText(run, rules, got);
  Require(ok == Reference(run, field, want), "the same texts read as numbers");
  Require(!ok || got == want, "the same value");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view run(reinterpret_cast<const char*>(data), size);
  Compare(run, FileNumbers, false);
  Compare(run, FieldNumbers, true);
  return 0;
}
