#include "settings/settings_table.h"

#include <type_traits>

#include "text/number_text.h"

namespace {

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

}  // namespace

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
          if constexpr (!std::is_same_v<decltype(m), std::string JobSettings::*>)
            s.*m = static_cast<std::remove_reference_t<decltype(s.*m)>>(v.Number);
        },
        e.Member);
  }
}

void ApplySettingOptions(const std::vector<SettingOption>& options, JobSettings& s) {
  for (const SettingOption& o : options) StoreSetting(SettingsTable()[o.Index], o.Value, s);
}

uint8_t NumberFieldWidth(const SettingEntry& e) {
  if (std::holds_alternative<uint8_t JobSettings::*>(e.Member)) return 3;
  if (std::holds_alternative<uint16_t JobSettings::*>(e.Member)) return 5;
  return 6;
}

NumberReading ReadSettingNumber(const SettingEntry& e, std::string_view text, int32_t& number) {
  if (text.size() > NumberFieldWidth(e)) return NumberReading::TooLong;
  if (!ReadTypedNumber(text, number)) return NumberReading::Unreadable;
  if (number < e.Minimum || number > e.Maximum) return NumberReading::OutOfRange;
  return NumberReading::Taken;
}

void SetDefaults(JobSettings& s) {
  for (const SettingEntry& e : SettingsTable()) StoreSetting(e, {e.DefaultText, e.DefaultNumber}, s);
}
