#include "app/settings_screen.h"

#include <variant>

#include "app/preview.h"
#include "app/version.h"
#include "console/console.h"
#include "console/keys.h"
#include "fields/fields.h"

namespace {

struct FormLabel {
  uint8_t Column = 0, Row = 0;
  const char* Text = nullptr;  // nullptr: no label
};

using SettingMember =
    std::variant<std::string JobSettings::*, uint8_t JobSettings::*, uint16_t JobSettings::*, int16_t JobSettings::*>;

// Width times Mark; none: the kind's own picture.
struct FormPicture {
  char Mark = 0;
  uint8_t Width = 0;
};

// One field of the form with its label. The setting's type says how the
// field is bound: a text, a byte, a word or an integer. A letter field edits
// a one-character copy of its setting's letter instead.
struct FormRow {
  FormLabel Label;
  uint8_t Column, Row;  // the field's first cell
  FormPicture Picture;
  int32_t Minimum, Maximum;  // number fields
  SettingMember Setting;
  bool Letter = false;
  FormLabel Heading = {};  // drawn before Label
};

// File names keep their case: twenty "*" rather than capitals, since names
// on this system are case-sensitive. "EVEN " starts on the last column of
// "Justify ...", as the form has it.
constexpr FormRow Rows[FormFields] = {
    {{1, 3, "Input file "}, 15, 3, {'*', 20}, 0, 0, &JobSettings::InputFile},
    {{1, 4, "Output  \"  "}, 15, 4, {'*', 20}, 0, 0, &JobSettings::OutputFile},
    {{1, 6, "Top.Header "}, 15, 6, {'*', 60}, 0, 0, &JobSettings::TopHeader},
    {{1, 7, "Divider    "}, 15, 7, {}, 33, 255, &JobSettings::Divider},
    {{1, 8, "Sub Header "}, 15, 8, {'*', 60}, 0, 0, &JobSettings::SubHeader},
    {{1, 9, "Header row "}, 15, 9, {}, 0, 60, &JobSettings::HeaderRows},
    {{1, 10, "Header marg"}, 15, 10, {}, 0, 50, &JobSettings::HeaderMargin},
    {{40, 10, "EVEN "}, 45, 10, {'!', 1}, 0, 0, &JobSettings::EvenJustify, true, {30, 10, "Justify ..."}},
    {{50, 10, "ODD  "}, 55, 10, {'!', 1}, 0, 0, &JobSettings::OddJustify, true},
    {{1, 12, "Body length"}, 15, 12, {}, 1, 70, &JobSettings::BodyLength},
    {{1, 13, "Lft.control"}, 15, 13, {}, -60, 60, &JobSettings::LeftControl},
    {{1, 14, "Pg.Start   "}, 15, 14, {}, 0, 0, &JobSettings::PageStart},
    {{1, 15, "Pg.Prefix  "}, 15, 15, {'*', 40}, 0, 0, &JobSettings::PagePrefix},
    {{1, 17, "Even   \"   "}, 15, 17, {'!', 1}, 0, 0, &JobSettings::EvenNumberJustify, true},
    {{1, 18, "Odd justify"}, 15, 18, {'!', 1}, 0, 0, &JobSettings::OddNumberJustify, true},
    {{1, 20, "Bot.Header "}, 15, 20, {'*', 60}, 0, 0, &JobSettings::BotHeader},
    {{1, 21, "ASCII char "}, 15, 21, {}, 33, 255, &JobSettings::FootDivider},
    {{1, 22, "Lines/page "}, 15, 22, {}, 0, 80, &JobSettings::LinesPerPage},
};

constexpr std::string_view PreviewHint = "F2 shows the pages these settings make, before anything is written";
// The hint beside the pages' format, where that is not the default.
constexpr std::string_view ShortPreviewHint = "F2 shows the pages before they are written";
// In white: bold on a monochrome display and with 8 colours.
constexpr uint8_t FormatFore = 15;

// How the job writes its pages, where that differs from the default; empty
// where it does not.
std::string FormatNotice(const PageFormat& f) {
  if (f == PageFormat{}) return std::string();
  return std::string("Pages: ") + (f.Encoding == PageEncoding::Utf8 ? "UTF-8" : "code page 437") + ", " +
         (f.LineEnds == PageLineEnds::Lf ? "LF" : "CR LF") + " line ends";
}

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;  // clang 14 does not deduce it for aggregates

void DrawLabel(Console& con, const FormLabel& l) {
  if (l.Text) PutStringAt(con, l.Column, l.Row, 14, 0, l.Text);
}

void BindRow(FieldEngine& eng, uint8_t id, const FormRow& r, JobSettings& s, std::string& copy) {
  const std::string picture(r.Picture.Width, r.Picture.Mark);
  if (r.Letter) return Bind_String(eng, id, copy, picture);
  std::visit(
      Overloaded{
          [&](std::string JobSettings::*m) { Bind_String(eng, id, s.*m, picture); },
          [&](uint8_t JobSettings::*m) {
            Bind_Byte(eng, id, s.*m, picture, static_cast<uint8_t>(r.Minimum), static_cast<uint8_t>(r.Maximum));
          },
          [&](uint16_t JobSettings::*m) {
            Bind_Word(eng, id, s.*m, picture, static_cast<uint16_t>(r.Minimum), static_cast<uint16_t>(r.Maximum));
          },
          [&](int16_t JobSettings::*m) {
            Bind_Integer(eng, id, s.*m, picture, static_cast<int16_t>(r.Minimum), static_cast<int16_t>(r.Maximum));
          },
      },
      r.Setting);
}

// A header letter is the first character of its text, a page-number letter
// a character of its own.
std::string LetterText(const JobSettings& s, const SettingMember& m) {
  if (const auto* text = std::get_if<std::string JobSettings::*>(&m)) return (s.**text).substr(0, 1);
  return std::string(1, static_cast<char>(s.*std::get<uint8_t JobSettings::*>(m)));
}

void TakeLetter(JobSettings& s, const SettingMember& m, const std::string& copy) {
  if (copy.empty()) return;
  if (const auto* text = std::get_if<std::string JobSettings::*>(&m))
    s.** text = copy.substr(0, 1);
  else
    s.*std::get<uint8_t JobSettings::*>(m) = static_cast<uint8_t>(copy[0]);
}

void SetLetterCopies(const JobSettings& s, SettingsForm& form) {
  for (uint8_t i = 0; i < FormFields; ++i)
    if (Rows[i].Letter) form.LetterCopies[i] = LetterText(s, Rows[i].Setting);
}

}  // namespace

void DrawSettingsScreen(Console& con, const PageFormat& format) {
  MoveCursor(con, 1, 1);
  SetForeground(con, 0);
  SetBackground(con, 7);
  ClearToLineEnd(con);
  WriteText(con, "LEAFTRIM - Page Formatter Version ");
  WriteText(con, ProgramVersion);
  WriteText(con, std::string(14, ' ') + "F10 when done");
  for (const FormRow& r : Rows) {
    DrawLabel(con, r.Heading);
    DrawLabel(con, r.Label);
  }
  const std::string notice = FormatNotice(format);
  if (notice.empty()) {
    PutStringAt(con, 1, 23, 7, 0, PreviewHint);
  } else {
    PutStringAt(con, 1, 23, 7, 0, ShortPreviewHint);
    PutStringAt(con, ScreenCols + 1 - static_cast<int>(notice.size()), 23, FormatFore, 0, notice);
  }
}

void DefineSettingsFields(FieldEngine& eng, JobSettings& s, SettingsForm& form) {
  // A ring: back from field 1 is 18, on from 18 is 1.
  for (uint8_t id = 1; id <= FormFields; ++id) {
    const uint8_t prev = id == 1 ? FormFields : id - 1;
    const uint8_t next = id == FormFields ? 1 : id + 1;
    Add_Field(eng, id, prev, next, prev, next, Rows[id - 1].Column, Rows[id - 1].Row);
  }
  SetLetterCopies(s, form);
  for (uint8_t id = 1; id <= FormFields; ++id) BindRow(eng, id, Rows[id - 1], s, form.LetterCopies[id - 1]);
}

void CopyLettersBack(JobSettings& s, SettingsForm& form) {
  s = SettingsAsShown(s, form);
  // The next pass redraws the kept fields from their copies before it binds
  // them again, so an emptied copy would show no letter where one is kept.
  SetLetterCopies(s, form);
}

JobSettings SettingsAsShown(const JobSettings& s, const SettingsForm& form) {
  JobSettings shown = s;
  for (uint8_t i = 0; i < FormFields; ++i)
    if (Rows[i].Letter) TakeLetter(shown, Rows[i].Setting, form.LetterCopies[i]);
  return shown;
}

void HookPreviewKey(FieldEngine& eng, Dialogs& d, IoState& io, const JobSettings& s, const SettingsForm& form,
                    const PageFormat& format) {
  CurrentFieldTable(eng)->Key_Hook = [&d, &io, &s, &form, format](FieldEngine& e, uint8_t& key, uint8_t&, uint8_t&) {
    if (key != KeyF2) return;
    key = KeyNone;
    const uint8_t id = CurrentFieldTable(e)->CurrentField;
    if (Validate_Field(e, id) != FieldAccepted) return;
    Store_Field(e, id);
    ShowPreview(d, io, SettingsAsShown(s, form), format);
  };
}
