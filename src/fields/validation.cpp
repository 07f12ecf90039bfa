// Checking a field's text against its kind and limits before it is stored,
// the correction prompt on the message row, and the engine's bell.
#include "console/keys.h"
#include "fields/dates.h"
#include "fields/fields.h"
#include "fields/numbers.h"

namespace {

constexpr std::string_view InvalidNumberPrompt = "Invalid number - press any key ... and make correction!";

std::string RangePrompt(const std::string& min, const std::string& max) {
  return ("Error value must be in the range " + min + " to " + max + " - press any key & correct")
      .substr(0, ScreenCols);
}

// The prompt a text that fails gives, or the empty text when it passes.
std::string Complaint(FieldEngine& eng, const FieldRecord& f) {
  const FieldLimits& l = f.Limits;
  switch (f.Kind) {
    case KindByte:
    case KindWord:
    case KindInteger:
    case KindLong: {
      int32_t value = 0;
      if (!ReadWholeNumber(f.Text, value)) return std::string(InvalidNumberPrompt);
      if (value < l.Minimum || value > l.Maximum)
        return RangePrompt(std::to_string(l.Minimum), std::to_string(l.Maximum));
      return std::string();
    }
    case KindReal: {
      double value = 0;
      if (!ReadRealNumber(RealFieldText(eng, f), value)) return std::string(InvalidNumberPrompt);
      if (value < l.RealMinimum || value > l.RealMaximum)
        return RangePrompt(RealText(l.RealMinimum, f.Decimals), RealText(l.RealMaximum, f.Decimals));
      return std::string();
    }
    case KindDate: {
      if (!IsValidDate(f.Text, l.DateFormat))
        return "Error format is " + std::string(DateFormatName(l.DateFormat)) +
               "  - press any key ... and make correction!";
      const uint16_t day = DateToDayNumber(f.Text, l.DateFormat);
      if (day < l.Earliest || day > l.Latest)
        return RangePrompt(DayNumberToText(l.Earliest, l.DateFormat), DayNumberToText(l.Latest, l.DateFormat));
      return std::string();
    }
    default:  // text and unbound fields always pass
      return std::string();
  }
}

}  // namespace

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
  if (!CurrentFieldTable(eng)->Bell) return;
  ToneOn(*eng.Con, 750);
  SoundWaitMs(*eng.Con, 150);
  ToneOff(*eng.Con);
}
