/*
 * Supplies the functions that turn a field's variable into text, read the text back, check its
 * range and write the value, gathered in one table that KindOf searches by code. Show goes from
 * variable to text. Read makes a FieldReading from the text, and InRange and Store then work on
 * that reading, so Read has to run first. Store looks neither at Ok nor at the limits: a caller
 * that wants them obeyed checks before storing.
 */
#include "fields/kinds.h"

#include <algorithm>
#include <type_traits>

#include "fields/dates.h"
#include "fields/fields.h"
#include "fields/numbers.h"
#include "text/number_text.h"

namespace {

std::string NoPicture(const FieldRecord&) { return std::string(); }
std::string ShowNothing(const FieldRecord&) { return std::string(); }
FieldReading ReadsAnything(FieldEngine&, const FieldRecord&) { return FieldReading{}; }
std::string NeverUnreadable(const FieldRecord&) { return std::string(); }
bool AlwaysInRange(const FieldRecord&, const FieldReading&) { return true; }
std::pair<std::string, std::string> NoRange(const FieldRecord&) { return {}; }
void StoreNothing(const FieldRecord&, const FieldReading&) {}

std::string InvalidNumber(const FieldRecord&) {
  return std::string(InvalidNumberWords) + " - press any key ... and make correction!";
}

// Text fields.
std::string ShowText(const FieldRecord& f) { return *f.Variable.Text; }
// The reading is ignored because a text field has nothing to convert: the field's own text is the
// value.
void StoreText(const FieldRecord& f, const FieldReading&) { *f.Variable.Text = f.Text; }

// Byte, word, integer and long integer fields, told apart by the width of
// their variable.
template <int N>
std::string Hashes(const FieldRecord&) {
  return std::string(N, '#');
}

// The template argument picks the union member, so a table row must name the member that the
// kind's bind has set.
template <auto Variable>
std::string ShowWhole(const FieldRecord& f) {
  const int64_t value = *(f.Variable.*Variable);
  return f.BlankWhenZero && value == 0 ? std::string() : std::to_string(value);
}

FieldReading ReadWhole(FieldEngine&, const FieldRecord& f) {
  FieldReading r;
  r.Ok = ReadNumberText(f.Text, FieldNumbers, r.Whole);
  return r;
}

bool WholeInRange(const FieldRecord& f, const FieldReading& r) {
  return r.Whole >= f.Limits.Minimum && r.Whole <= f.Limits.Maximum;
}

std::pair<std::string, std::string> WholeEnds(const FieldRecord& f) {
  return {std::to_string(f.Limits.Minimum), std::to_string(f.Limits.Maximum)};
}

// The low bits that fit the variable.
template <auto Variable>
void StoreWhole(const FieldRecord& f, const FieldReading& r) {
  // The pointer's own type decides the cast. Without a range check before it, 300 stored in a byte
  // variable would become 44 (300 - 256).
  auto* v = f.Variable.*Variable;
  *v = static_cast<std::remove_pointer_t<decltype(v)>>(r.Whole);
}

// Real fields. With fixed decimals the picture supplies the point as a
// literal, so the text holds digits only.
std::string RealPicture(const FieldRecord& f) {
  // With 2 decimals this gives ten "#", the point and two more "#"; with 0 decimals the picture
  // ends in the point.
  if (f.Decimals == AnyDecimals) return std::string(15, '#');
  return std::string(10, '#') + "." + std::string(f.Decimals, '#');
}

std::string ShowReal(const FieldRecord& f) {
  const double value = *f.Variable.Real;
  if (f.BlankWhenZero && value == 0) return std::string();
  std::string text = RealText(value, f.Decimals);
  // The point must not be in the text, since the picture already has it: 12.5 with 2 decimals is
  // written "12.50" and kept as "1250".
  if (f.Decimals != AnyDecimals) std::erase(text, '.');
  return text;
}

// A real field's display string without the fill characters at both ends:
// the text its value is read from.
std::string RealFieldText(FieldEngine& eng, const FieldRecord& f) {
  const char fill = CurrentFieldTable(eng)->FillChar;
  // The text alone would lose the decimal point, "1250" reading as 1250 instead of 12.50, so the
  // value is read from the text merged with its picture.
  const std::string s = Merge_Picture(f.Text, f.Picture, f.RightAligned, fill);
  const size_t first = s.find_first_not_of(fill);
  if (first == std::string::npos) return std::string();
  // A character other than the fill is known to exist here, so the search from the end cannot
  // fail.
  return s.substr(first, s.find_last_not_of(fill) - first + 1);
}

// The number the field's display string stands for, without its fill.
FieldReading ReadReal(FieldEngine& eng, const FieldRecord& f) {
  FieldReading r;
  // A text that does not read leaves Real at its initial 0.
  r.Ok = ReadRealNumber(RealFieldText(eng, f), r.Real);
  return r;
}

bool RealInRange(const FieldRecord& f, const FieldReading& r) {
  return r.Real >= f.Limits.RealMinimum && r.Real <= f.Limits.RealMaximum;
}

std::pair<std::string, std::string> RealEnds(const FieldRecord& f) {
  return {RealText(f.Limits.RealMinimum, f.Decimals), RealText(f.Limits.RealMaximum, f.Decimals)};
}

void StoreReal(const FieldRecord& f, const FieldReading& r) { *f.Variable.Real = r.Real; }

// Date fields: the digits of the date as typed, the picture supplying the
// separators.
std::string DatePicture(const FieldRecord& f) {
  // Day number 0 is used for its layout only: the blanks in it become input positions and the
  // other characters stay as literals.
  std::string layout = DayNumberToText(0, f.Limits.DateFormat);
  std::replace(layout.begin(), layout.end(), ' ', '#');
  return layout;
}

std::string ShowDate(const FieldRecord& f) {
  const uint16_t day = *f.Variable.Word;
  if (f.BlankWhenZero && day == 0) return std::string();
  return DigitsOnly(DayNumberToText(day, f.Limits.DateFormat));
}

FieldReading ReadDate(FieldEngine&, const FieldRecord& f) {
  FieldReading r;
  r.Ok = IsValidDate(f.Text, f.Limits.DateFormat);
  // The day number is worked out even when Ok is false. An empty text gives 0 without asking the
  // date conversion.
  r.Whole = f.Text.empty() ? 0 : DateToDayNumber(f.Text, f.Limits.DateFormat);
  return r;
}

std::string WrongDateFormat(const FieldRecord& f) {
  return "Error format is " + std::string(DateFormatName(f.Limits.DateFormat)) +
         "  - press any key ... and make correction!";
}

bool DateInRange(const FieldRecord& f, const FieldReading& r) {
  return r.Whole >= f.Limits.Earliest && r.Whole <= f.Limits.Latest;
}

std::pair<std::string, std::string> DateEnds(const FieldRecord& f) {
  return {DayNumberToText(f.Limits.Earliest, f.Limits.DateFormat),
          DayNumberToText(f.Limits.Latest, f.Limits.DateFormat)};
}

void StoreDate(const FieldRecord& f, const FieldReading& r) { *f.Variable.Word = static_cast<uint16_t>(r.Whole); }

// Rows are found by Code, not by index (KindDate is 9 but stands eighth), so their order is free
// except that the unbound row must stay first. The default pictures have room for the longest
// value, sign included: 3 for 255, 6 for -32768, 11 for -2147483648.
const FieldKind Kinds[] = {
    {KindUnbound, NoPicture, 0, ShowNothing, ReadsAnything, NeverUnreadable, AlwaysInRange, NoRange, StoreNothing},
    {KindText, NoPicture, 0, ShowText, ReadsAnything, NeverUnreadable, AlwaysInRange, NoRange, StoreText},
    {KindByte, Hashes<3>, 255, ShowWhole<&FieldVariable::Byte>, ReadWhole, InvalidNumber, WholeInRange, WholeEnds,
     StoreWhole<&FieldVariable::Byte>},
    {KindWord, Hashes<5>, 65535, ShowWhole<&FieldVariable::Word>, ReadWhole, InvalidNumber, WholeInRange, WholeEnds,
     StoreWhole<&FieldVariable::Word>},
    {KindInteger, Hashes<6>, 32767, ShowWhole<&FieldVariable::Integer>, ReadWhole, InvalidNumber, WholeInRange,
     WholeEnds, StoreWhole<&FieldVariable::Integer>},
    {KindLong, Hashes<11>, 2147483647, ShowWhole<&FieldVariable::Long>, ReadWhole, InvalidNumber, WholeInRange,
     WholeEnds, StoreWhole<&FieldVariable::Long>},
    {KindReal, RealPicture, RealLargest, ShowReal, ReadReal, InvalidNumber, RealInRange, RealEnds, StoreReal},
    {KindDate, DatePicture, 65535, ShowDate, ReadDate, WrongDateFormat, DateInRange, DateEnds, StoreDate},
};

}  // namespace

// A code without a row, such as 7, gets the first row, which shows nothing and stores nothing.
const FieldKind& KindOf(uint8_t code) {
  for (const FieldKind& k : Kinds)
    if (k.Code == code) return k;
  return Kinds[0];
}
