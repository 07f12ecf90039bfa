#include "format/settings_record.h"

#include <cstdint>
#include <string>

#include "files/textfile_reader.h"
#include "files/textfile_writer.h"

namespace {

std::string ReadTextLine(TextFile& f) {
  std::string text = ReadText(f, MaxSettingText);
  SkipLine(f);
  return text;
}

// The number reader skips line ends, so an empty number line takes its
// number from the next line that holds one.
int32_t ReadNumberLine(TextFile& f) {
  const int32_t value = ReadNumber(f);
  SkipLine(f);
  return value;
}

uint8_t ReadByteLine(TextFile& f) { return static_cast<uint8_t>(ReadNumberLine(f)); }

void ReadHeaderLetter(TextFile& f, std::string& letter) {
  std::string text = ReadText(f, 2);
  SkipLine(f);
  if (!text.empty()) letter = std::move(text);
}

// The line's first character; CR for an empty line, 26 past the end. Read
// as text rather than as a character so that the line end of an empty line
// is left for the skip, whichever line end the file uses.
uint8_t ReadNumberLetter(TextFile& f) {
  if (AtEnd(f)) return EndOfText;
  const std::string text = ReadText(f, 1);
  SkipLine(f);
  return text.empty() ? CR : static_cast<uint8_t>(text[0]);
}

void WriteNumberLine(TextFile& f, int32_t value) {
  PutNumber(f, value);
  EndLine(f);
}

void WriteCharLine(TextFile& f, uint8_t ch) {
  PutChar(f, ch);
  EndLine(f);
}

}  // namespace

void ReadSettingsRecord(TextFile& f, JobSettings& s) {
  s.InputFile = ReadTextLine(f);
  s.OutputFile = ReadTextLine(f);
  s.TopHeader = ReadTextLine(f);
  s.Divider = ReadByteLine(f);
  s.SubHeader = ReadTextLine(f);
  s.HeaderRows = ReadByteLine(f);
  s.HeaderMargin = ReadByteLine(f);
  ReadHeaderLetter(f, s.OddJustify);
  ReadHeaderLetter(f, s.EvenJustify);
  s.BodyLength = ReadByteLine(f);
  s.LeftControl = static_cast<int16_t>(ReadNumberLine(f));
  s.PageStart = static_cast<uint16_t>(ReadNumberLine(f));
  s.PagePrefix = ReadTextLine(f);
  s.OddNumberJustify = ReadNumberLetter(f);
  s.EvenNumberJustify = ReadNumberLetter(f);
  s.BotHeader = ReadTextLine(f);
  s.FootDivider = ReadByteLine(f);
  s.LinesPerPage = ReadByteLine(f);
}

void WriteSettingsRecord(TextFile& f, const JobSettings& s) {
  PutLine(f, s.InputFile);
  PutLine(f, s.OutputFile);
  PutLine(f, s.TopHeader);
  WriteNumberLine(f, s.Divider);
  PutLine(f, s.SubHeader);
  WriteNumberLine(f, s.HeaderRows);
  WriteNumberLine(f, s.HeaderMargin);
  PutLine(f, s.OddJustify);
  PutLine(f, s.EvenJustify);
  WriteNumberLine(f, s.BodyLength);
  WriteNumberLine(f, s.LeftControl);
  WriteNumberLine(f, s.PageStart);
  PutLine(f, s.PagePrefix);
  WriteCharLine(f, s.OddNumberJustify);
  WriteCharLine(f, s.EvenNumberJustify);
  PutLine(f, s.BotHeader);
  WriteNumberLine(f, s.FootDivider);
  WriteNumberLine(f, s.LinesPerPage);
}
