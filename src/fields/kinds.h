// The field kinds as one table: for each kind, what its binds, its text, its
// validation and its store do differently. The rest of the engine asks the
// table and never the kind code itself.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

struct FieldEngine;
struct FieldRecord;

// What a field's text reads as. Whole and Real hold the value, or for a text
// that does not read what the store writes all the same (0, or for a date
// the day number its digits give).
struct FieldReading {
  bool Ok = true;
  int32_t Whole = 0;  // byte, word, integer and long integer; a date's day number
  double Real = 0;
};

struct FieldKind {
  uint8_t Code;  // the record's Kind
  // The picture a bind takes when it is given none; real and date fields
  // make theirs from their decimals and their date format.
  std::string (*DefaultPicture)(const FieldRecord& f);
  // Takes the place of a given maximum of 0 or one below the minimum.
  double Largest;
  // The text for the variable's current value.
  std::string (*Show)(const FieldRecord& f);
  // The one reading of the field's text: validation checks it, the store
  // writes it.
  FieldReading (*Read)(FieldEngine& eng, const FieldRecord& f);
  // The correction prompt for a text that does not read.
  std::string (*Unreadable)(const FieldRecord& f);
  bool (*InRange)(const FieldRecord& f, const FieldReading& r);
  // The minimum and the maximum as the range prompt writes them.
  std::pair<std::string, std::string> (*RangeEnds)(const FieldRecord& f);
  void (*Store)(const FieldRecord& f, const FieldReading& r);
};

// The kind with that code; any code the engine does not know is unbound.
const FieldKind& KindOf(uint8_t code);
