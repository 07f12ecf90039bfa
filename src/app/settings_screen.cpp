#include "app/settings_screen.h"

#include <string>

#include "app/program.h"
#include "console/console.h"
#include "fields/fields.h"

namespace {

struct Label {
  uint8_t Column, Row;
  const char* Text;
};

// "EVEN " starts on the last column of "Justify ...", as the form has it.
constexpr Label Labels[] = {
    {1, 3, "Input file "},  {1, 4, "Output  \"  "}, {1, 6, "Top.Header "}, {1, 7, "Divider    "},
    {1, 8, "Sub Header "},  {1, 9, "Header row "},  {1, 10, "Header marg"}, {30, 10, "Justify ..."},
    {40, 10, "EVEN "},      {50, 10, "ODD  "},      {1, 12, "Body length"}, {1, 13, "Lft.control"},
    {1, 14, "Pg.Start   "}, {1, 15, "Pg.Prefix  "}, {1, 17, "Even   \"   "}, {1, 18, "Odd justify"},
    {1, 20, "Bot.Header "}, {1, 21, "ASCII char "}, {1, 22, "Lines/page "},
};

// Column and row of fields 1..18.
constexpr uint8_t FieldPlace[18][2] = {
    {15, 3},  {15, 4},  {15, 6},  {15, 7},  {15, 8},  {15, 9},  {15, 10}, {45, 10}, {55, 10},
    {15, 12}, {15, 13}, {15, 14}, {15, 15}, {15, 17}, {15, 18}, {15, 20}, {15, 21}, {15, 22},
};

constexpr uint8_t FormFields = 18;

std::string LetterText(uint8_t letter) { return std::string(1, static_cast<char>(letter)); }

void SetLetterCopies(Program& p) {
  const JobSettings& s = p.Settings;
  p.EvenCopy = s.EvenJustify.substr(0, 1);
  p.OddCopy = s.OddJustify.substr(0, 1);
  p.EvenNumberCopy = LetterText(s.EvenNumberJustify);
  p.OddNumberCopy = LetterText(s.OddNumberJustify);
}

}  // namespace

void DrawSettingsScreen(Console& con) {
  MoveCursor(con, 1, 1);
  SetForeground(con, 0);
  SetBackground(con, 7);
  ClearToLineEnd(con);
  WriteText(con, "LEAFTRIM - Page Formatter Version ");
  WriteText(con, "0F01");
  WriteText(con, std::string(14, ' ') + "F10 when done");
  for (const Label& l : Labels) PutStringAt(con, l.Column, l.Row, 14, 0, l.Text);
}

void DefineSettingsFields(Program& p) {
  FieldEngine& eng = p.Fields;
  JobSettings& s = p.Settings;
  // A ring: back from field 1 is 18, on from 18 is 1.
  for (uint8_t id = 1; id <= FormFields; ++id) {
    const uint8_t prev = id == 1 ? FormFields : id - 1;
    const uint8_t next = id == FormFields ? 1 : id + 1;
    Add_Field(eng, id, prev, next, prev, next, FieldPlace[id - 1][0], FieldPlace[id - 1][1]);
  }

  SetLetterCopies(p);

  // File names keep their case: twenty "*" rather than capitals, since
  // names on this system are case-sensitive.
  const std::string name(20, '*'), header(60, '*'), prefix(12, '*');
  Bind_String(eng, 1, s.InputFile, name);
  Bind_String(eng, 2, s.OutputFile, name);
  Bind_String(eng, 3, s.TopHeader, header);
  Bind_Byte(eng, 4, s.Divider, "", 33, 255);
  Bind_String(eng, 5, s.SubHeader, header);
  Bind_Byte(eng, 6, s.HeaderRows, "", 0, 60);
  Bind_Byte(eng, 7, s.HeaderMargin, "", 0, 50);
  Bind_String(eng, 8, p.EvenCopy, "!");
  Bind_String(eng, 9, p.OddCopy, "!");
  Bind_Byte(eng, 10, s.BodyLength, "", 1, 70);
  Bind_Integer(eng, 11, s.LeftControl, "", -60, 60);
  Bind_Word(eng, 12, s.PageStart, "", 0, 0);
  Bind_String(eng, 13, s.PagePrefix, prefix);
  Bind_String(eng, 14, p.EvenNumberCopy, "!");
  Bind_String(eng, 15, p.OddNumberCopy, "!");
  Bind_String(eng, 16, s.BotHeader, header);
  Bind_Byte(eng, 17, s.FootDivider, "", 33, 255);
  Bind_Byte(eng, 18, s.LinesPerPage, "", 0, 80);
}

void CopyLettersBack(Program& p) {
  JobSettings& s = p.Settings;
  if (!p.EvenCopy.empty()) s.EvenJustify = p.EvenCopy.substr(0, 1);
  if (!p.OddCopy.empty()) s.OddJustify = p.OddCopy.substr(0, 1);
  if (!p.EvenNumberCopy.empty()) s.EvenNumberJustify = static_cast<uint8_t>(p.EvenNumberCopy[0]);
  if (!p.OddNumberCopy.empty()) s.OddNumberJustify = static_cast<uint8_t>(p.OddNumberCopy[0]);
  // The next pass redraws the kept fields from their copies before it binds
  // them again, so an emptied copy would show no letter where one is kept.
  SetLetterCopies(p);
}
