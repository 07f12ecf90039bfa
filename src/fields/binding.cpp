// Field kinds: binding fields to the caller's variables, the conversions
// between a variable's value and a field's text, pictures, drawing and the
// cursor's place.
#include <algorithm>

#include "fields/dates.h"
#include "fields/fields.h"
#include "fields/numbers.h"
#include "files/number_text.h"

namespace {

template <class T>
T* Bound(FieldRecord& f) {
  T** p = std::get_if<T*>(&f.Variable);
  return p ? *p : nullptr;
}

std::string WholeText(int64_t value, bool blankWhenZero) {
  return blankWhenZero && value == 0 ? std::string() : std::to_string(value);
}

// The text a field shows for its variable's current value.
std::string ValueText(FieldRecord& f) {
  switch (f.Kind) {
    case KindText:
      if (auto* v = Bound<std::string>(f)) return *v;
      break;
    case KindByte:
      if (auto* v = Bound<uint8_t>(f)) return WholeText(*v, f.BlankWhenZero);
      break;
    case KindWord:
      if (auto* v = Bound<uint16_t>(f)) return WholeText(*v, f.BlankWhenZero);
      break;
    case KindInteger:
      if (auto* v = Bound<int16_t>(f)) return WholeText(*v, f.BlankWhenZero);
      break;
    case KindLong:
      if (auto* v = Bound<int32_t>(f)) return WholeText(*v, f.BlankWhenZero);
      break;
    case KindReal:
      if (auto* v = Bound<double>(f)) {
        if (f.BlankWhenZero && *v == 0) return std::string();
        std::string text = RealText(*v, f.Decimals);
        // With fixed decimals the picture supplies the point as a literal.
        if (f.Decimals != 255) std::erase(text, '.');
        return text;
      }
      break;
    case KindDate:
      if (auto* v = Bound<uint16_t>(f)) {
        if (f.BlankWhenZero && *v == 0) return std::string();
        return DigitsOnly(DayNumberToText(*v, f.Limits.DateFormat));
      }
      break;
  }
  return std::string();  // an unbound field shows nothing
}

int32_t WholeValue(const std::string& text) {
  int32_t value = 0;
  return ReadNumberText(text, FieldNumbers, value) ? value : 0;
}

// The real number a real field's display string stands for; 0 when it does
// not read.
double RealValue(FieldEngine& eng, const FieldRecord& f) {
  std::string s = RealFieldText(eng, f);
  if (s.empty()) return 0;
  if (s[0] == '.') s.insert(0, "0");
  if (s.size() > 1 && s[0] == '-' && s[1] == '.') s.insert(1, "0");
  if (s.back() == '.') s.pop_back();
  double value = 0;
  return ReadRealNumber(s, value) ? value : 0;
}

// The first steps of every bind but Bind_String: the id checked, the kind
// set, the defaults copied at the first bind.
FieldRecord& BeginBind(FieldEngine& eng, uint8_t id, uint8_t kind) {
  Check_Field_ID(eng, id);
  FieldRecord& f = Field(eng, id);
  f.Kind = kind;
  if (f.DefaultsApplied)
    Place_Cursor(eng, id);
  else
    Apply_Defaults(eng, id);
  return f;
}

// The last steps: the picture (or the kind's own) and its length limit.
void EndBind(FieldEngine& eng, uint8_t id, std::string_view picture, std::string_view defaultPicture) {
  FieldRecord& f = Field(eng, id);
  f.Picture = (picture.empty() ? defaultPicture : picture).substr(0, MaxFieldText);
  f.LengthLimit = InputPositions(f.Picture);
  Place_Cursor(eng, id);
}

void BindWhole(FieldEngine& eng, uint8_t id, uint8_t kind, FieldVariable variable, std::string_view picture,
               std::string_view defaultPicture, int32_t min, int32_t max, int32_t largest) {
  FieldRecord& f = BeginBind(eng, id, kind);
  f.Variable = variable;
  Load_Field(eng, id);
  f.Limits.Maximum = max == 0 || max < min ? largest : max;
  f.Limits.Minimum = min;
  EndBind(eng, id, picture, defaultPicture);
}

}  // namespace

bool IsPictureChar(char c) { return c == '#' || c == '@' || c == '*' || c == '!'; }

uint8_t InputPositions(std::string_view picture) {
  return static_cast<uint8_t>(std::count_if(picture.begin(), picture.end(), IsPictureChar));
}

uint8_t PicturePosition(std::string_view picture, int k) {
  if (k < 1) return 0;
  for (size_t i = 0; i < picture.size(); ++i)
    if (IsPictureChar(picture[i]) && --k == 0) return static_cast<uint8_t>(i + 1);
  return 0;
}

std::string RealFieldText(FieldEngine& eng, const FieldRecord& f) {
  const char fill = CurrentFieldTable(eng)->FillChar;
  const std::string s = Merge_Picture(f.Text, f.Picture, f.RightAligned, fill);
  const size_t first = s.find_first_not_of(fill);
  if (first == std::string::npos) return std::string();
  return s.substr(first, s.find_last_not_of(fill) - first + 1);
}

void Bind_String(FieldEngine& eng, uint8_t id, std::string& variable, std::string_view picture) {
  Check_Field_ID(eng, id);
  FieldRecord& f = Field(eng, id);
  f.Kind = KindText;
  f.Variable = &variable;
  f.Text = variable.substr(0, MaxFieldText);
  f.Picture = picture.substr(0, MaxFieldText);
  f.LengthLimit = InputPositions(f.Picture);
  if (f.DefaultsApplied)
    Place_Cursor(eng, id);
  else
    Apply_Defaults(eng, id);
}

void Bind_Byte(FieldEngine& eng, uint8_t id, uint8_t& variable, std::string_view picture, uint8_t min,
               uint8_t max) {
  BindWhole(eng, id, KindByte, &variable, picture, "###", min, max, 255);
}

void Bind_Word(FieldEngine& eng, uint8_t id, uint16_t& variable, std::string_view picture, uint16_t min,
               uint16_t max) {
  BindWhole(eng, id, KindWord, &variable, picture, "#####", min, max, 65535);
}

void Bind_Integer(FieldEngine& eng, uint8_t id, int16_t& variable, std::string_view picture, int16_t min,
                  int16_t max) {
  BindWhole(eng, id, KindInteger, &variable, picture, "######", min, max, 32767);
}

void Bind_Long(FieldEngine& eng, uint8_t id, int32_t& variable, std::string_view picture, int32_t min,
               int32_t max) {
  BindWhole(eng, id, KindLong, &variable, picture, "###########", min, max, 2147483647);
}

void Bind_Real(FieldEngine& eng, uint8_t id, double& variable, std::string_view picture, double min, double max,
               uint8_t decimals) {
  FieldRecord& f = BeginBind(eng, id, KindReal);
  f.Decimals = decimals;
  if (decimals != 255) f.RightAligned = true;
  f.Variable = &variable;
  Load_Field(eng, id);
  f.Limits.RealMaximum = max == 0 || max < min ? RealLargest : max;
  f.Limits.RealMinimum = min;
  const std::string defaultPicture =
      decimals == 255 ? std::string(15, '#') : std::string(10, '#') + "." + std::string(decimals, '#');
  EndBind(eng, id, picture, defaultPicture);
}

void Bind_Date(FieldEngine& eng, uint8_t id, uint16_t& dayNumber, uint8_t format, uint16_t earliest,
               uint16_t latest) {
  FieldRecord& f = BeginBind(eng, id, KindDate);
  f.Limits.DateFormat = format >= 1 && format <= 6 ? format : 1;
  f.Variable = &dayNumber;
  Load_Field(eng, id);
  f.Limits.Latest = latest == 0 || latest < earliest ? 65535 : latest;
  f.Limits.Earliest = earliest;
  std::string layout = DayNumberToText(0, f.Limits.DateFormat);
  std::replace(layout.begin(), layout.end(), ' ', '#');
  EndBind(eng, id, "", layout);
}

void Apply_Defaults(FieldEngine& eng, uint8_t id) {
  FieldRecord& f = Field(eng, id);
  static_cast<FieldOptions&>(f) = eng.Defaults;
  Place_Cursor(eng, id);
  f.DefaultsApplied = true;
}

void Load_Field(FieldEngine& eng, uint8_t id) {
  FieldRecord& f = Field(eng, id);
  f.Text = ValueText(f).substr(0, MaxFieldText);
  Place_Cursor(eng, id);
}

void Store_Field(FieldEngine& eng, uint8_t id) {
  FieldRecord& f = Field(eng, id);
  switch (f.Kind) {
    case KindText:
      if (auto* v = Bound<std::string>(f)) *v = f.Text;
      break;
    case KindByte:
      if (auto* v = Bound<uint8_t>(f)) *v = static_cast<uint8_t>(WholeValue(f.Text));
      break;
    case KindWord:
      if (auto* v = Bound<uint16_t>(f)) *v = static_cast<uint16_t>(WholeValue(f.Text));
      break;
    case KindInteger:
      if (auto* v = Bound<int16_t>(f)) *v = static_cast<int16_t>(WholeValue(f.Text));
      break;
    case KindLong:
      if (auto* v = Bound<int32_t>(f)) *v = WholeValue(f.Text);
      break;
    case KindReal:
      if (auto* v = Bound<double>(f)) *v = RealValue(eng, f);
      break;
    case KindDate:
      if (auto* v = Bound<uint16_t>(f)) *v = f.Text.empty() ? 0 : DateToDayNumber(f.Text, f.Limits.DateFormat);
      break;
  }
}

std::string Merge_Picture(std::string_view text, std::string_view picture, bool rightAligned, char fill) {
  std::string shown(picture);
  if (rightAligned) {
    size_t k = text.size();
    for (size_t i = shown.size(); i-- > 0;)
      if (IsPictureChar(picture[i])) shown[i] = k > 0 ? text[--k] : fill;
  } else {
    size_t k = 0;
    for (size_t i = 0; i < shown.size(); ++i)
      if (IsPictureChar(picture[i])) shown[i] = k < text.size() ? text[k++] : fill;
  }
  return shown;
}

void Draw_Field(FieldEngine& eng, uint8_t id, bool active) {
  const FieldTable& t = *CurrentFieldTable(eng);
  const FieldRecord& f = Field(eng, id);
  PutStringAt(*eng.Con, f.Column, f.Row, active ? t.ActiveForeground : t.InactiveForeground,
              active ? t.ActiveBackground : t.InactiveBackground,
              Merge_Picture(f.Text, f.Picture, f.RightAligned, t.FillChar));
}

void Place_Cursor(FieldEngine& eng, uint8_t id) {
  FieldRecord& f = Field(eng, id);
  const int length = static_cast<int>(f.Text.size());
  int p;
  if (f.RightAligned) {
    f.CursorPosition = static_cast<uint8_t>(length);
    p = PicturePosition(f.Picture, f.LengthLimit);
  } else {
    f.CursorPosition = static_cast<uint8_t>(length == 0 ? 1 : std::min(length + 1, int{f.LengthLimit}));
    p = PicturePosition(f.Picture, length + 1);
    if (p == 0) p = static_cast<int>(f.Picture.size());
  }
  f.CursorColumn = static_cast<uint8_t>(std::max(0, f.Column - 1 + p));
}

// Pre: the current table has fields (error 3 otherwise).
void Display_Fields(FieldEngine& eng) {
  FieldTable* t = CurrentFieldTable(eng);
  if (!t || !t->FieldsCreated) Field_Error(eng, 3);
  for (uint8_t i = 1; i <= t->FieldCount; ++i) {
    Load_Field(eng, i);
    Draw_Field(eng, i, false);
  }
  t->Displayed = true;
}
