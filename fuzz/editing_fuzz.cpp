// The field editing loop fed key codes from the data, on a form with a field
// of every kind: it never misbehaves, texts stay within 80 characters, and
// every field's display keeps the length of its picture.
#include <string>

#include "console/console.h"
#include "console/headless.h"
#include "fields/fields.h"
#include "fuzz_support.h"

namespace {

struct Form {
  std::string Text = "hello", Letters = "AB";
  uint8_t Byte = 7;
  uint16_t Word = 0, Day = 36524;
  int16_t Integer = -5;
  int32_t Long = 123456;
  double Real = 3.25;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  HeadlessPlatform plat;
  Console con;
  InitConsole(con, &plat);
  FieldEngine eng;
  InitFieldEngine(eng, con);
  Form v;

  // The first byte shapes the form: alignment and options of every field.
  const uint8_t shape = data[0];
  eng.Defaults.RightAligned = shape & 1;
  eng.Defaults.AdvanceWhenFull = shape & 2;
  eng.Defaults.EraseOnFirstKey = shape & 4;
  eng.Defaults.EmptyAllowed = !(shape & 8);
  constexpr uint8_t count = 8;
  Create_Fields(eng, count);
  for (uint8_t id = 1; id <= count; ++id) {
    const uint8_t prev = id == 1 ? count : id - 1, next = id == count ? (shape & 16 ? 0 : 1) : id + 1;
    Add_Field(eng, id, prev, next, prev, next, 10, static_cast<uint8_t>(2 * id));
  }
  Bind_String(eng, 1, v.Text, shape & 32 ? "***-***" : "!!!!!!!!");
  Bind_Byte(eng, 2, v.Byte, "", 3, 200);
  Bind_Word(eng, 3, v.Word, "##,###", 0, 0);
  Bind_Integer(eng, 4, v.Integer, "", -60, 60);
  Bind_Long(eng, 5, v.Long, "", -1000000, 1000000);
  Bind_Real(eng, 6, v.Real, "", -500, 500, shape & 64 ? 2 : 255);
  Bind_Date(eng, 7, v.Day, static_cast<uint8_t>(1 + shape % 6), 0, 0);
  Bind_String(eng, 8, v.Letters, "@");

  for (size_t i = 1; i < size; ++i) {
    if (data[i] == 0 && i + 1 < size)
      PushScan(plat, data[++i]);
    else if (data[i] >= 128 && data[i] <= 133)
      PushMouse(plat, data[i]);
    else
      PushKey(plat, data[i]);
  }
  try {
    while (!plat.Keys.empty()) Edit_Fields(eng, data[1] % (count + 2));
  } catch (const KeysExhausted&) {
    // The script ended inside a prompt or a field: as good as a user leaving.
  }
  for (uint8_t id = 1; id <= count; ++id) {
    const FieldRecord& f = Field(eng, id);
    Require(f.Text.size() <= 80, "a field's text keeps to 80 characters");
    Require(Merge_Picture(f.Text, f.Picture, f.RightAligned, ' ').size() == f.Picture.size(),
            "the display keeps the picture's length");
  }
  return 0;
}
