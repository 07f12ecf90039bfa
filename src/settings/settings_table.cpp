/*
 * Carries values between the table's rows and a JobSettings through each row's member pointer, and
 * moves the header texts between code page 437 and UTF-8. StoreSetting writes a row's value, for
 * defaults and options alike. Utf8Texts says which encoding the texts are in, so both conversions
 * test it first and change it only once the texts are done.
 */
#include "settings/settings_table.h"

#include <cstdio>
#include <type_traits>
#include <utility>

#include "text/code_page.h"
#include "text/number_text.h"
#include "text/utf8.h"

namespace {

// SettingOf gives the first row with a member, so a second row for the same member gets another
// row's address and the build stops.
constexpr bool EachMemberOnce() {
  for (const SettingEntry& e : SettingsTable())
    if (SettingOf(e.Member) != &e) return false;
  return true;
}
static_assert(EachMemberOnce(), "every setting is one member of JobSettings, once");

constexpr bool EachTextHasItsLongest() {
  for (const SettingEntry& e : SettingsTable())
    if ((e.Kind == SettingKind::Text) != (e.Longest > 0) || e.Longest > MaxSettingText) return false;
  return true;
}
static_assert(EachTextHasItsLongest(), "a text, and only a text, holds at most its Longest characters");

// The settings' texts, each with its name for messages.
constexpr std::pair<const char*, std::string JobSettings::*> Texts[] = {{"top header", &JobSettings::TopHeader},
                                                                        {"sub header", &JobSettings::SubHeader},
                                                                        {"page prefix", &JobSettings::PagePrefix},
                                                                        {"bottom header", &JobSettings::BotHeader}};

}  // namespace

void TextsToUtf8(JobSettings& s) {
  // Converting twice would take each byte of a UTF-8 character for a glyph of its own.
  if (s.Utf8Texts) return;
  for (const auto& [name, text] : Texts) s.*text = Cp437AsUtf8(s.*text);
  s.Utf8Texts = true;
}

std::string TextsToCodePage(JobSettings& s) {
  if (!s.Utf8Texts) return std::string();
  // Built in a copy, so a character that fails in a later text leaves the earlier ones in s
  // unconverted.
  JobSettings bytes = s;
  for (const auto& [name, text] : Texts) {
    std::string& out = bytes.*text;
    out.clear();
    const std::string_view in = s.*text;
    for (size_t i = 0; i < in.size();) {
      char32_t code = 0;
      const size_t n = Utf8Character(in.substr(i), code);
      if (n == 0) return std::string(name) + ": byte " + std::to_string(static_cast<uint8_t>(in[i])) + " is not UTF-8";
      // Codes under 0x80 keep their value, control characters too; é (U+00E9) becomes byte 130.
      const int byte = code < 0x80 ? static_cast<int>(code) : ByteOfGlyph(code);
      if (byte < 0) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(code));
        return std::string(name) + ": '" + std::string(in.substr(i, n)) + "' (" + hex + ") is not in code page 437";
      }
      out += static_cast<char>(byte);
      i += n;
    }
  }
  bytes.Utf8Texts = false;
  s = bytes;
  return std::string();
}

std::string SettingName(const SettingEntry& e) {
  if (!e.Option) return e.Words;
  std::string name = e.Option;
  for (char& c : name)
    if (c == '-') c = ' ';
  return name;
}

void StoreSetting(const SettingEntry& e, const SettingValue& v, JobSettings& s) {
  if (const auto* text = std::get_if<std::string JobSettings::*>(&e.Member)) {
    s.** text = v.Text;
  } else {
    std::visit(
        [&](auto m) {
          // std::visit compiles this for every member type, so the text case must drop out here.
          // The cast turns 300 into 44 for a byte member.
          if constexpr (!std::is_same_v<decltype(m), std::string JobSettings::*>)
            s.*m = static_cast<std::remove_reference_t<decltype(s.*m)>>(v.Number);
        },
        e.Member);
  }
}

void ApplySettingOptions(const std::vector<SettingOption>& options, JobSettings& s) {
  // The texts turn to UTF-8 before any option is stored; a UTF-8 option stored earlier would be
  // converted a second time.
  for (const SettingOption& o : options)
    if (o.Utf8) TextsToUtf8(s);
  for (const SettingOption& o : options) {
    const SettingEntry& e = SettingsTable()[o.Index];
    SettingValue v = o.Value;
    if (s.Utf8Texts && !o.Utf8 && e.Kind == SettingKind::Text) v.Text = Cp437AsUtf8(v.Text);
    StoreSetting(e, v, s);
  }
}

uint8_t NumberFieldWidth(const SettingEntry& e) {
  if (std::holds_alternative<uint8_t JobSettings::*>(e.Member)) return 3;
  if (std::holds_alternative<uint16_t JobSettings::*>(e.Member)) return 5;
  return 6;
}

NumberReading ReadSettingNumber(const SettingEntry& e, std::string_view text, int32_t& number) {
  // Length goes before value: "0050" is too long for a byte's field, though 50 may be in range,
  // and number stays untouched.
  if (text.size() > NumberFieldWidth(e)) return NumberReading::TooLong;
  if (!ReadTypedNumber(text, number)) return NumberReading::Unreadable;
  if (number < e.Minimum || number > e.Maximum) return NumberReading::OutOfRange;
  return NumberReading::Taken;
}

// Utf8Texts has no row, so it keeps its value.
void SetDefaults(JobSettings& s) {
  for (const SettingEntry& e : SettingsTable()) StoreSetting(e, {e.DefaultText, e.DefaultNumber}, s);
}
