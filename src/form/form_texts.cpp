/*
 * Turns the four header and prefix texts from UTF-8 into screen cells and back around the form's
 * editing. ShowTexts must run before TextsAsLoaded, which compares the edited texts with the
 * copies kept then.
 */
#include "form/form_texts.h"

#include <string>
#include <string_view>

#include "settings/settings_table.h"
#include "text/code_page.h"
#include "text/utf8.h"

namespace {

constexpr std::string JobSettings::*Texts[] = {&JobSettings::TopHeader, &JobSettings::SubHeader,
                                               &JobSettings::PagePrefix, &JobSettings::BotHeader};

std::string Cells(std::string_view utf8) {
  std::string cells;
  for (size_t i = 0; i < utf8.size();) {
    char32_t code = 0;
    const size_t n = Utf8Character(utf8.substr(i), code);
    const int byte = n == 0 ? -1 : code < 0x80 ? static_cast<int>(code) : ByteOfGlyph(code);
    cells += byte < 0 ? '?' : static_cast<char>(byte);
    // A byte that starts no valid character becomes one '?' and is stepped over alone, so the loop
    // always moves on.
    i += n == 0 ? 1 : n;
  }
  return cells;
}

}  // namespace

void ShowTexts(FormTexts& t, JobSettings& s) {
  t.Utf8 = s.Utf8Texts;
  if (!t.Utf8) return;
  t.Loaded = s;
  for (const auto text : Texts) s.*text = Cells(s.*text);
  s.Utf8Texts = false;
  t.Shown = s;
}

JobSettings TextsAsLoaded(const FormTexts& t, const JobSettings& s) {
  if (!t.Utf8) return s;
  JobSettings job = s;
  TextsToUtf8(job);
  // Judged text by text: editing Top.Header leaves a Sub Header nobody touched exactly as loaded.
  for (const auto text : Texts)
    if (s.*text == t.Shown.*text) job.*text = t.Loaded.*text;
  return job;
}
