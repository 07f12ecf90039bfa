// Binding fields to the caller's variables, loading and storing their texts
// by the kind table (fields/kinds.h), pictures, drawing and the cursor's
// place.
#include <algorithm>

#include "fields/dates.h"
#include "fields/fields.h"
#include "fields/kinds.h"

namespace {

// The steps of every bind: the id checked, the kind set, the defaults copied
// at the first bind, then what the kind's text and picture rest on (the
// variable, the limits, decimals or date format) set by take, the text
// loaded, the picture (or the kind's own) and its length limit, and the
// cursor placed for them.
template <class Take>
void BindField(FieldEngine& eng, uint8_t id, uint8_t kind, std::string_view picture, Take take) {
  Check_Field_ID(eng, id);
  FieldRecord& f = Field(eng, id);
  f.Kind = kind;
  if (!f.DefaultsApplied) Apply_Defaults(eng, id);
  take(f);
  Load_Field(eng, id);
  const std::string given = picture.empty() ? KindOf(kind).DefaultPicture(f) : std::string(picture);
  f.Picture = given.substr(0, MaxFieldText);
  f.LengthLimit = InputPositions(f.Picture);
  Place_Cursor(eng, id);
}

// A maximum of 0, or one below the minimum, stands for the kind's largest
// value.
template <class T>
T Upper(const FieldRecord& f, T min, T max) {
  return max == 0 || max < min ? static_cast<T>(KindOf(f.Kind).Largest) : max;
}

template <class T>
void TakeWholeLimits(FieldRecord& f, T min, T max) {
  f.Limits.Maximum = Upper(f, min, max);
  f.Limits.Minimum = min;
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

// A text field has no picture of its own: an empty picture gives it no
// input positions.
void Bind_String(FieldEngine& eng, uint8_t id, std::string& variable, std::string_view picture) {
  BindField(eng, id, KindText, picture, [&](FieldRecord& f) { f.Variable.Text = &variable; });
}

void Bind_Byte(FieldEngine& eng, uint8_t id, uint8_t& variable, std::string_view picture, uint8_t min, uint8_t max) {
  BindField(eng, id, KindByte, picture, [&](FieldRecord& f) {
    f.Variable.Byte = &variable;
    TakeWholeLimits(f, min, max);
  });
}

void Bind_Word(FieldEngine& eng, uint8_t id, uint16_t& variable, std::string_view picture, uint16_t min, uint16_t max) {
  BindField(eng, id, KindWord, picture, [&](FieldRecord& f) {
    f.Variable.Word = &variable;
    TakeWholeLimits(f, min, max);
  });
}

void Bind_Integer(FieldEngine& eng, uint8_t id, int16_t& variable, std::string_view picture, int16_t min, int16_t max) {
  BindField(eng, id, KindInteger, picture, [&](FieldRecord& f) {
    f.Variable.Integer = &variable;
    TakeWholeLimits(f, min, max);
  });
}

void Bind_Long(FieldEngine& eng, uint8_t id, int32_t& variable, std::string_view picture, int32_t min, int32_t max) {
  BindField(eng, id, KindLong, picture, [&](FieldRecord& f) {
    f.Variable.Long = &variable;
    TakeWholeLimits(f, min, max);
  });
}

void Bind_Real(FieldEngine& eng, uint8_t id, double& variable, std::string_view picture, double min, double max,
               uint8_t decimals) {
  BindField(eng, id, KindReal, picture, [&](FieldRecord& f) {
    f.Decimals = decimals;
    if (decimals != AnyDecimals) f.RightAligned = true;
    f.Variable.Real = &variable;
    f.Limits.RealMaximum = Upper(f, min, max);
    f.Limits.RealMinimum = min;
  });
}

void Bind_Date(FieldEngine& eng, uint8_t id, uint16_t& dayNumber, uint8_t format, uint16_t earliest, uint16_t latest) {
  BindField(eng, id, KindDate, "", [&](FieldRecord& f) {
    f.Limits.DateFormat = IsDateFormat(format) ? format : 1;
    f.Variable.Word = &dayNumber;
    f.Limits.Latest = Upper(f, earliest, latest);
    f.Limits.Earliest = earliest;
  });
}

void Apply_Defaults(FieldEngine& eng, uint8_t id) {
  FieldRecord& f = Field(eng, id);
  static_cast<FieldOptions&>(f) = eng.Defaults;
  Place_Cursor(eng, id);
  f.DefaultsApplied = true;
}

void Load_Field(FieldEngine& eng, uint8_t id) {
  FieldRecord& f = Field(eng, id);
  f.Text = KindOf(f.Kind).Show(f).substr(0, MaxFieldText);
  Place_Cursor(eng, id);
}

// Writes the same reading of the text that Validate_Field checked.
void Store_Field(FieldEngine& eng, uint8_t id) {
  const FieldRecord& f = Field(eng, id);
  const FieldKind& kind = KindOf(f.Kind);
  kind.Store(f, kind.Read(eng, f));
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
