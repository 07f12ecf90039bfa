#include "form/settings_screen.h"

#include <variant>

#include "console/console.h"
#include "console/keys.h"
#include "fields/fields.h"
#include "form/form_places.h"
#include "form/help_screen.h"
#include "form/preview.h"
#include "output/output_kinds.h"
#include "paper/sheet_setup.h"
#include "process/version.h"
#include "settings/settings_table.h"

namespace {

const SettingEntry& Row(uint8_t id) { return SettingOfField(id); }

bool IsLetter(const SettingEntry& e) {
  return e.Kind == SettingKind::HeaderLetter || e.Kind == SettingKind::NumberLetter;
}

// Row 23's keys; the title row has room for F1's alone.
constexpr std::string_view KeysHint = "F2 shows the pages before they are written   F10 when done";
// Beside the pages' format, where that is not the default.
constexpr std::string_view ShortKeysHint = "F2 shows the pages   F10 when done";
// In white: bold on a monochrome display and with 8 colours.
constexpr uint8_t FormatFore = 15;

// How the job writes its pages, where that differs from the default; empty
// where it does not.
std::string FormatNotice(const PageFormat& f) {
  // A kind with a name of its own (a document, which has no bytes of its
  // own to name) shows it, and a document its sheets.
  if (f.Kind != PageKind::ByName)
    if (const OutputKind& kind = OutputKindOf(f.Kind); !kind.Shown.empty())
      return "Pages: " + std::string(kind.Shown) + (kind.OnPaper ? ", " + SheetWords(f) : "");
  if (f.Encoding == PageEncoding::Cp437 && f.LineEnds == PageLineEnds::CrLf) return std::string();
  return std::string("Pages: ") + (f.Encoding == PageEncoding::Utf8 ? "UTF-8" : "code page 437") + ", " +
         (f.LineEnds == PageLineEnds::Lf ? "LF" : "CR LF") + " line ends";
}

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;  // clang 14 does not deduce it for aggregates

void DrawLabel(Console& con, const FormText& l) {
  if (l.Text) PutStringAt(con, l.Column, l.Row, 14, 0, l.Text);
}

void BindRow(FieldEngine& eng, uint8_t id, const SettingEntry& r, JobSettings& s, std::string& copy) {
  const std::string picture = FieldPicture(r);
  if (IsLetter(r)) return Bind_String(eng, id, copy, picture);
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
      r.Member);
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
  for (uint8_t id = 1; id <= FormFields; ++id)
    if (IsLetter(Row(id))) form.LetterCopies[id - 1] = LetterText(s, Row(id).Member);
}

}  // namespace

void DrawSettingsScreen(Console& con, const PageFormat& format) {
  MoveCursor(con, 1, 1);
  SetForeground(con, 0);
  SetBackground(con, 7);
  ClearToLineEnd(con);
  WriteText(con, "LEAFTRIM - Page Formatter Version ");
  WriteText(con, ProgramVersion);
  WriteText(con, std::string(14, ' ') + "F1 for help");
  for (uint8_t id = 1; id <= FormFields; ++id) {
    DrawLabel(con, PlaceOfField(id).Heading);
    DrawLabel(con, PlaceOfField(id).Label);
  }
  const std::string notice = FormatNotice(format);
  if (notice.empty()) {
    PutStringAt(con, 1, 23, 7, 0, KeysHint);
  } else {
    PutStringAt(con, 1, 23, 7, 0, ShortKeysHint);
    PutStringAt(con, ScreenCols + 1 - static_cast<int>(notice.size()), 23, FormatFore, 0, notice);
  }
}

void DefineSettingsFields(FieldEngine& eng, JobSettings& s, SettingsForm& form) {
  // A ring: back from field 1 is 18, on from 18 is 1.
  for (uint8_t id = 1; id <= FormFields; ++id) {
    const uint8_t prev = id == 1 ? FormFields : id - 1;
    const uint8_t next = id == FormFields ? 1 : id + 1;
    Add_Field(eng, id, prev, next, prev, next, PlaceOfField(id).Column, PlaceOfField(id).Row);
  }
  SetLetterCopies(s, form);
  for (uint8_t id = 1; id <= FormFields; ++id) BindRow(eng, id, Row(id), s, form.LetterCopies[id - 1]);
}

void CopyLettersBack(JobSettings& s, SettingsForm& form) {
  s = SettingsAsShown(s, form);
  // The next pass redraws the kept fields from their copies before it binds
  // them again, so an emptied copy would show no letter where one is kept.
  SetLetterCopies(s, form);
}

JobSettings SettingsAsShown(const JobSettings& s, const SettingsForm& form) {
  JobSettings shown = s;
  for (uint8_t id = 1; id <= FormFields; ++id)
    if (IsLetter(Row(id))) TakeLetter(shown, Row(id).Member, form.LetterCopies[id - 1]);
  return shown;
}

void HookPreviewKey(FieldEngine& eng, Dialogs& d, IoState& io, const JobSettings& s, const SettingsForm& form,
                    const PageFormat& format) {
  CurrentFieldTable(eng)->Key_Hook = [&d, &io, &s, &form, format](FieldEngine& e, uint8_t& key, uint8_t&, uint8_t&) {
    if (key == KeyF1) {
      key = KeyNone;
      return ShowHelp(d, HelpTopic::Form);
    }
    if (key != KeyF2) return;
    key = KeyNone;
    const uint8_t id = CurrentFieldTable(e)->CurrentField;
    if (Validate_Field(e, id) != FieldAccepted) return;
    Store_Field(e, id);
    ShowPreview(d, io, SettingsAsShown(s, form), format);
  };
}
