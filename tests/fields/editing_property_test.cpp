// Random forms edited with random keys: whatever the keys, pictures, kinds,
// alignments and hooks, editing must not crash, must keep every field's text
// within what typing and reloading can give it, must show the current field
// exactly as its picture lays it out, and must keep the cursor on the field.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "fields/field_fixture.h"

namespace {

// PushKeys draws from these in 40 of 100 keys, because evenly drawn bytes would seldom hit the
// keys that move, delete or leave a field.
constexpr uint8_t KnownCodes[] = {8,   9,   13,  27,  128, 129, 130, 131, 132, 133, 143, 146,
                                  160, 196, 199, 200, 203, 205, 207, 208, 210, 211, 243, 244};

// The variables one field can be bound to; Build binds the member that fits the kind it draws. The
// engine writes to the bound variable when a field is stored, so these must stay in place while
// the form is edited.
struct Variables {
  std::string Text;
  uint8_t Byte = 0;
  uint16_t Word = 0;
  int16_t Integer = 0;
  int32_t Long = 0;
  double Real = 0;
  uint16_t Day = 0;
};

// Builds a form, feeds it keys and checks it, taking each random choice from the one generator, so
// that a seed repeats its form, keys and hook actions in the same order.
struct RandomForm {
  std::mt19937 Rng;
  FieldEngine& Eng;
  uint8_t Count = 0;
  // Indexed by field id, which starts at 1; element 0 is left unused.
  Variables Vars[MaxInputFields + 1];
  size_t Ceiling[MaxInputFields + 1] = {};  // the longest text the field may hold
  // The first problem found, or empty. Check runs inside a hook, where a gtest assertion could not
  // end the test, so the problem is kept here until editing is over.
  std::string Failure;

  RandomForm(uint32_t seed, FieldEngine& eng) : Rng(seed), Eng(eng) {}

  int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(Rng); }
  bool Chance(int percent) { return Pick(1, 100) <= percent; }

  std::string Printable(int length) {
    std::string s;
    for (int i = 0; i < length; ++i) s += static_cast<char>(Pick(32, 126));
    return s;
  }

  // Eight of the 15 marks are input classes, the other seven are literals. About one picture in
  // ten is empty and nearly as many are 40 to 80 long, to reach the extremes that short pictures
  // miss.
  std::string Picture() {
    static const std::string marks = "#@*!#@*!-/.() x";
    const int length = Chance(10) ? 0 : Chance(10) ? Pick(40, 80) : Pick(1, 12);
    std::string p;
    for (int i = 0; i < length; ++i) p += marks[Pick(0, static_cast<int>(marks.size()) - 1)];
    return p;
  }

  // The text the field would get from its variable now.
  size_t LoadedLength(uint8_t id) {
    *CurrentFieldTable(Eng)->Fields[0] = Field(Eng, id);
    // Slot 0 serves as scratch: it holds a copy of the field's record, so the reload leaves the
    // real field's text and cursor as they are.
    Load_Field(Eng, 0);
    return Field(Eng, 0).Text.size();
  }

  void Build() {
    Count = static_cast<uint8_t>(Pick(1, 8));
    // The defaults are drawn before the fields are created, so that the new fields start from
    // them.
    FieldDefaults& d = Eng.Defaults;
    d.RightAligned = Chance(50);
    d.EraseOnFirstKey = Chance(30);
    d.AdvanceWhenFull = Chance(30);
    d.EmptyAllowed = Chance(70);
    d.BlankWhenZero = Chance(70);
    d.Allowed = NoCharRestriction();
    d.Forbidden = NoCharRestriction();
    if (Chance(15))
      for (int i = 0; i < 40; ++i) d.Allowed.set(Pick(0, 255));
    if (Chance(15))
      for (int i = 0; i < 20; ++i) d.Forbidden.set(Pick(32, 126));
    Create_Fields(Eng, Count);
    FieldTable& t = *CurrentFieldTable(Eng);
    t.InsertMode = Chance(70);
    t.EscAllowed = Chance(70);
    t.Bell = Chance(50);
    t.FillChar = Chance(70) ? ' ' : '_';
    for (uint8_t id = 1; id <= Count; ++id) {
      // A link of 0 ends editing. Links up to Count + 2 also name fields that do not exist, which
      // the engine has to cope with.
      const auto link = [&] { return static_cast<uint8_t>(Chance(10) ? 0 : Pick(1, Count + 2)); };
      Add_Field(Eng, id, link(), link(), link(), link(), 1, id);  // placed again once the picture is known
      Variables& v = Vars[id];
      const std::string picture = Picture();
      switch (Pick(0, 6)) {
        case 0:
          v.Text = Printable(Pick(0, 30));
          Bind_String(Eng, id, v.Text, picture);
          break;
        case 1:
          v.Byte = static_cast<uint8_t>(Pick(0, 255));
          // The two bounds are drawn independently, here and for words and dates, so the lower may
          // exceed the upper, as with 80 and 20. The starting value may lie outside them as well.
          Bind_Byte(Eng, id, v.Byte, picture, static_cast<uint8_t>(Pick(0, 100)), static_cast<uint8_t>(Pick(0, 255)));
          break;
        case 2:
          v.Word = static_cast<uint16_t>(Pick(0, 65535));
          Bind_Word(Eng, id, v.Word, picture, static_cast<uint16_t>(Pick(0, 100)),
                    static_cast<uint16_t>(Pick(0, 65535)));
          break;
        case 3:
          v.Integer = static_cast<int16_t>(Pick(-32768, 32767));
          Bind_Integer(Eng, id, v.Integer, picture, static_cast<int16_t>(Pick(-100, 0)),
                       static_cast<int16_t>(Pick(0, 100)));
          break;
        case 4:
          v.Long = Pick(-2147483647, 2147483647);
          Bind_Long(Eng, id, v.Long, picture, Pick(-1000000, 0), Pick(0, 1000000));
          break;
        case 5:
          // Gives -1000.00 to 1000.00 in steps of 0.01, so about half the values start outside the
          // bounds of -500 and 500.
          v.Real = Pick(-100000, 100000) / 100.0;
          Bind_Real(Eng, id, v.Real, picture, -500, 500, static_cast<uint8_t>(Chance(50) ? 255 : Pick(0, 4)));
          break;
        default:
          v.Day = static_cast<uint16_t>(Pick(0, 65535));
          Bind_Date(Eng, id, v.Day, static_cast<uint8_t>(Pick(1, 6)), static_cast<uint16_t>(Pick(0, 30000)),
                    static_cast<uint16_t>(Pick(0, 65535)));
      }
      FieldRecord& f = Field(Eng, id);
      const int width = static_cast<int>(f.Picture.size());
      // Keeps the field on the 80-column row: a picture 12 wide starts at column 69 at the latest
      // and ends at 80. The picture is known only after binding, which is why the column is drawn
      // here.
      Add_Field(Eng, id, 255, 255, 255, 255, static_cast<uint8_t>(Pick(1, std::max(1, 81 - width))), id);
      // The field has just moved, and Check compares the cursor column with the field's column, so
      // the cursor is placed anew.
      Place_Cursor(Eng, id);
      if (Chance(30)) {
        const std::string message = Printable(Pick(0, 30));
        // Column 0 asks for a centred message. Rows 21 to 23 lie clear of the fields, which use
        // rows 1 to 8.
        const int column = Chance(30) ? 0 : Pick(1, 80 - static_cast<int>(message.size()));
        Add_Message(Eng, id, message, static_cast<uint8_t>(column), static_cast<uint8_t>(Pick(21, 23)));
      }
      // A bound text may already be longer than the limit for typing, for example 30 characters
      // under a picture of 3, so the larger of the two counts.
      Ceiling[id] = std::max<size_t>(f.LengthLimit, f.Text.size());
    }
  }

  // Of 100 keys about 45 are printable, 40 known codes, 5 the letter Y that confirms the erase
  // prompt, 5 arbitrary codes and 5 scan codes.
  void PushKeys(HeadlessPlatform& p, int n) {
    for (int i = 0; i < n; ++i) {
      const int kind = Pick(1, 100);
      if (kind <= 45)
        PushKey(p, static_cast<uint8_t>(Pick(32, 126)));
      else if (kind <= 85)
        PushKey(p, KnownCodes[Pick(0, sizeof KnownCodes - 1)]);
      else if (kind <= 90)
        PushChars(p, Chance(50) ? "y" : "Y");
      else if (kind <= 95)
        PushKey(p, static_cast<uint8_t>(Pick(1, 255)));
      else
        PushScan(p, static_cast<uint8_t>(Pick(1, 140)));
    }
  }

  // Keeps the first failure, since later ones may merely follow from it. Within one field the last
  // problem that applies is the one reported.
  void Check(const Console& con, const char* when) {
    if (!Failure.empty()) return;
    const FieldTable& t = *CurrentFieldTable(Eng);
    for (uint8_t id = 1; id <= Count; ++id) {
      const FieldRecord& f = Field(Eng, id);
      // The ceiling only grows: the variable may have become shorter since, while the field still
      // holds the longer text loaded from it before.
      Ceiling[id] = std::max(Ceiling[id], LoadedLength(id));
      const std::string shown = Merge_Picture(f.Text, f.Picture, f.RightAligned, t.FillChar);
      const int last = f.Column + static_cast<int>(f.Picture.size()) - 1;
      std::string problem;
      if (f.Text.size() > MaxFieldText) problem = "text past 80";
      if (f.Text.size() > Ceiling[id]) problem = "text past its limit";
      if (shown.size() != f.Picture.size()) problem = "display string not as long as the picture";
      // One column left of the field is allowed. A field at column 10 with a picture of 5 admits 9
      // to 14.
      if (f.CursorColumn < f.Column - 1 || f.CursorColumn > last) problem = "cursor off the field";
      if (problem.empty()) continue;
      Failure = std::string(when) + ": field " + std::to_string(id) + ": " + problem + " (text \"" + f.Text +
                "\", picture \"" + f.Picture + "\", cursor " + std::to_string(f.CursorColumn) + ")";
      return;
    }
    // Only the current field is compared with the screen, because a later run redraws its start
    // field and not the whole form.
    const FieldRecord& cur = Field(Eng, t.CurrentField);
    const std::string shown = Merge_Picture(cur.Text, cur.Picture, cur.RightAligned, t.FillChar);
    if (RowText(con, cur.Row, cur.Column, static_cast<int>(shown.size())) != shown)
      Failure = std::string(when) + ": the screen does not show field " + std::to_string(t.CurrentField) + " (\"" +
                RowText(con, cur.Row, cur.Column, static_cast<int>(shown.size())) + "\" for \"" + shown + "\")";
  }
};

}  // namespace

using EditingProperty = FieldFixture;

TEST_F(EditingProperty, RandomKeysKeepEveryFieldWithinItsBounds) {
  for (uint32_t seed = 1; seed <= 400; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    // Each seed gets a fresh console and engine, so that a failing seed does not depend on the
    // ones before it.
    InitConsole(Con, &Watch);
    InitFieldEngine(Eng, Con);
    Plat.Keys.clear();
    RandomForm form(seed, Eng);
    form.Build();
    FieldTable& t = *CurrentFieldTable(Eng);
    // Checks the state that the previous key left behind, then sometimes drops the key (0), names
    // another or missing field, or asks for an action; 99 ends editing.
    t.Key_Hook = [&](FieldEngine&, uint8_t& key, uint8_t& f, uint8_t& action) {
      form.Check(Con, "before a key");
      if (form.Chance(2)) key = 0;
      if (form.Chance(3)) f = static_cast<uint8_t>(form.Pick(0, form.Count + 5));
      if (form.Chance(3)) action = static_cast<uint8_t>(form.Chance(25) ? 99 : form.Pick(0, 3));
    };
    const auto hook = [&](FieldEngine&, uint8_t& f, uint8_t& action) {
      if (form.Chance(3)) f = static_cast<uint8_t>(form.Pick(0, form.Count + 5));
      if (form.Chance(3)) action = static_cast<uint8_t>(form.Chance(25) ? 99 : form.Pick(0, 3));
    };
    t.Leave_Hook = hook;
    t.Enter_Hook = hook;
    form.PushKeys(Plat, 300);
    try {
      for (;;) {
        // Esc, a link of 0 or action 99 ends a run, and the loop starts another while keys remain.
        // The start field may be 0 or Count + 1, neither of which exists. Running out of keys
        // throws, and that is the way out of the loop.
        Edit_Fields(Eng, static_cast<uint8_t>(form.Pick(0, form.Count + 1)));
        form.Check(Con, "after editing ended");
      }
    } catch (const KeysExhausted&) {
    }
    form.Check(Con, "at the end");
    ASSERT_EQ(form.Failure, "");
  }
}
