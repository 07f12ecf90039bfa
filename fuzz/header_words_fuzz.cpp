// Header words through the fill-in: any header text, any strftime format
// for {date:...}, any time and any input name, in a UTF-8 locale's reading
// and another's. A time is what strftime gives for the whole format, cut at
// 255 bytes; a filled header holds no control character that was not typed,
// no more than its cut, and a text without words comes out as typed; the
// words found agree with the page count asked for.
#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

#include "format/header_fields.h"
#include "fuzz_support.h"
#include "settings/job_settings.h"

namespace {

constexpr size_t Cut = 60;  // the composer's, for header texts

// The input split at its first zero byte.
std::string_view TakeUntilZero(std::string_view& rest) {
  const size_t end = std::min(rest.find('\0'), rest.size());
  const std::string_view piece = rest.substr(0, end);
  rest.remove_prefix(std::min(end + 1, rest.size()));
  return piece;
}

bool IsControl(char c) { return static_cast<unsigned char>(c) < 32 || c == 127; }

// strftime over the whole format at once, where it fits a large buffer.
bool WholeTime(std::time_t t, const std::string& format, std::string& text) {
  static char buffer[1 << 16];
  std::tm local{};
  if (format.empty() || localtime_r(&t, &local) == nullptr) return false;
  const size_t n = std::strftime(buffer, sizeof buffer, format.c_str(), &local);
  text.assign(buffer, n);
  return n > 0;
}

void CheckTime(std::time_t t, const std::string& format) {
  const std::string cut = TimeText(t, format);
  Require(cut.size() <= MaxSettingText, "a time holds at most a settings text");
  std::string whole;
  if (WholeTime(t, format, whole))
    Require(cut == whole.substr(0, MaxSettingText), "a time is the whole format's, cut at 255 bytes");
}

void CheckFilled(const std::string& text, const FieldFacts& facts) {
  const FieldText prepared = PrepareFields(text, facts);
  std::string filled;
  FillPage(prepared, 7, facts.LastPage, Cut, filled);
  Require(filled.size() <= Cut, "a filled text keeps to its cut");
  // The typed text has no control characters: the words bring in none.
  Require(std::none_of(filled.begin(), filled.end(), IsControl), "no control character is filled in");
  if (!HasFieldWords(text)) Require(filled == text.substr(0, Cut), "a text without words is as typed");

  JobSettings s;
  SetDefaults(s);
  s.TopHeader = text;
  const bool counted = std::any_of(prepared.Parts.begin(), prepared.Parts.end(), [](const auto& part) {
    return part.first == FieldText::Part::Pages || part.first == FieldText::Part::JobPages;
  });
  Require(LayoutHasPageCount(s) == counted, "the page count is asked for where {pages} or {jobpages} is filled in");
  Require(LayoutHasFields(s) == HasFieldWords(text), "the layout has the words its text has");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 9) return 0;
  FieldFacts facts;
  facts.Utf8Locale = (data[0] & 1) != 0;
  facts.LastPage = data[0] >> 1;
  int64_t seconds = 0;
  std::memcpy(&seconds, data + 1, sizeof seconds);
  facts.Now = static_cast<std::time_t>(seconds % 400000000000);  // years -10700 to 14600
  facts.Modified = facts.Now / 3;
  std::string_view rest(reinterpret_cast<const char*>(data + 9), size - 9);
  const std::string format(TakeUntilZero(rest));
  facts.File = std::string(TakeUntilZero(rest));
  std::string typed(rest.substr(0, MaxSettingText));
  std::replace_if(typed.begin(), typed.end(), IsControl, ' ');

  CheckTime(facts.Now, format);
  // A word's format ends at its first '}'.
  const std::string inWord = format.substr(0, format.find('}'));
  CheckFilled("{date:" + inWord + "} {file} {name}", facts);
  CheckFilled(typed, facts);
  // After typed text a brace of it may take the word apart: its format is
  // then typed text too.
  std::string typedWord = inWord;
  std::replace_if(typedWord.begin(), typedWord.end(), IsControl, ' ');
  CheckFilled(typed + "{mtime:" + typedWord + "}{{page}}", facts);
  return 0;
}
