// Checking a field's text against its kind and limits before it is stored,
// the correction prompt on the message row, and the engine's bell.
#include "console/keys.h"
#include "fields/fields.h"
#include "fields/kinds.h"
#include "text/number_text.h"

namespace {

// The prompt a text that fails gives, or the empty text when it passes.
std::string Complaint(FieldEngine& eng, const FieldRecord& f) {
  const FieldKind& kind = KindOf(f.Kind);
  const FieldReading r = kind.Read(eng, f);
  if (!r.Ok) return kind.Unreadable(f);
  if (kind.InRange(f, r)) return std::string();
  const auto [min, max] = kind.RangeEnds(f);
  return RangePrompt(min, max);
}

}  // namespace

std::string RangePrompt(const std::string& min, const std::string& max) {
  return (OutOfRangeWords(min, max) + " - press any key & correct").substr(0, ScreenCols);
}

uint8_t Validate_Field(FieldEngine& eng, uint8_t id) {
  const FieldRecord& f = Field(eng, id);
  if (f.Text.empty() && f.EmptyAllowed) return FieldAccepted;
  const std::string complaint = Complaint(eng, f);
  if (complaint.empty()) return FieldAccepted;
  if (Field_Prompt(eng, complaint) != KeyEsc) return FieldRefused;
  Load_Field(eng, id);
  return FieldReloaded;
}

uint8_t Field_Prompt(FieldEngine& eng, std::string_view text) {
  Field_Beep(eng);
  const FieldTable& t = *CurrentFieldTable(eng);
  std::string line(ScreenCols, ' ');
  if (text.size() <= ScreenCols)
    line.replace((ScreenCols - text.size()) / 2, text.size(), text);
  else
    line = text.substr((text.size() - ScreenCols) / 2, ScreenCols);
  return ShowUntilKey(*eng.Con, 1, t.MessageRow, t.MessageForeground, t.MessageBackground, line);
}

void Field_Beep(FieldEngine& eng) {
  if (CurrentFieldTable(eng)->Bell) Beep(*eng.Con);
}
