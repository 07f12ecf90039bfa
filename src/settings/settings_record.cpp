#include "settings/settings_record.h"

#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "files/textfile_errors.h"
#include "files/textfile_reader.h"
#include "files/textfile_writer.h"
#include "process/run_time_errors.h"
#include "settings/settings_table.h"
#include "text/chars.h"

namespace {

bool IsNumberLine(const SettingEntry& e) { return e.Kind == SettingKind::Number || e.Kind == SettingKind::Character; }

// One line into v. The number reader skips line ends, so an empty number
// line takes its number from the next line that holds one. An empty header
// letter line leaves v as it is: the letter is kept. A page-number letter is
// the line's first character; CR for an empty line, 26 past the end; it is
// read as text rather than as a character so that the line end of an empty
// line is left for the skip, whichever line end the file uses.
void ReadLineInto(TextFile& f, const SettingEntry& e, SettingValue& v) {
  switch (e.Kind) {
    case SettingKind::Text: v.Text = ReadText(f, MaxSettingText); break;
    case SettingKind::Number:
    case SettingKind::Character: v.Number = ReadNumber(f); break;
    case SettingKind::HeaderLetter:
      if (std::string text = ReadText(f, 2); !text.empty()) v.Text = std::move(text);
      break;
    case SettingKind::NumberLetter: {
      if (AtEnd(f)) {
        v.Number = EndOfText;
        return;
      }
      const std::string text = ReadText(f, 1);
      v.Number = text.empty() ? CR : static_cast<uint8_t>(text[0]);
      break;
    }
  }
  SkipLineWithin(f, LineReadLimit);
}

// What is wrong with line as the number of e, read as its field on the form
// reads what is typed into it (empty when nothing is; number is then its
// value).
std::string NumberLineProblem(const SettingEntry& e, const std::string& line, int32_t& number) {
  if (line.find_first_not_of(" \t") == std::string::npos) return " holds no number";
  const std::string quoted = "'" + Printable(line) + "'";
  switch (ReadSettingNumber(e, line, number)) {
    case NumberReading::TooLong:
      return ": " + quoted + " is longer than the field's " + std::to_string(NumberFieldWidth(e)) + " characters";
    case NumberReading::Unreadable: return ": " + quoted + " is not a number";
    case NumberReading::OutOfRange:
      return ": " + std::to_string(number) + " is not in " + std::to_string(e.Minimum) + " to " +
             std::to_string(e.Maximum);
    case NumberReading::Taken: break;
  }
  return std::string();
}

// The read's pending fault at line where, taken: a line longer than any
// setting's, or the system's reason.
std::string ReadFault(IoState& io, const std::string& where) {
  const IoFault fault = TakeIoFault(io);
  if (fault.Code == IoDiskRead && fault.SysError == EFBIG)
    return where + " is longer than " + std::to_string(LineReadLimit / 1024) + " KB";
  return where + ": " + std::string(RunTimeErrorReason(fault.Code, fault.SysError));
}

// What the setting holds now, for the reads that may keep it.
SettingValue Held(const SettingEntry& e, const JobSettings& s) {
  SettingValue v;
  if (e.Kind == SettingKind::HeaderLetter) v.Text = s.*std::get<std::string JobSettings::*>(e.Member);
  return v;
}

std::string_view Trimmed(std::string_view text) {
  const size_t from = text.find_first_not_of(" \t");
  if (from == std::string_view::npos) return {};
  return text.substr(from, text.find_last_not_of(" \t") - from + 1);
}

OptionLine SplitOptionLine(uint32_t line, std::string_view text) {
  OptionLine o;
  o.Line = line;
  const size_t equals = text.find('=');
  o.HasValue = equals != std::string_view::npos;
  o.Name = Trimmed(text.substr(0, equals));
  if (o.HasValue) o.Value = Trimmed(text.substr(equals + 1));
  return o;
}

bool IsUtf8TextsLine(const OptionLine& o) {
  if (!o.HasValue || o.Name != Utf8TextsName) return false;
  std::string value = o.Value;
  for (char& c : value) c = LowerAscii(c);
  return value == Utf8TextsValue || value == "utf8";
}

// The lines from here to the end, the first of them line, into options, a
// text=utf-8 into s; blank ones are passed. False where a read fails with
// the I/O test off, with the line it failed at.
bool ReadOptionLines(TextFile& f, uint32_t line, JobSettings& s, std::vector<OptionLine>& options, uint32_t& failedAt) {
  std::string text;
  for (; !AtEnd(f); ++line) {
    failedAt = line;
    if (f.Io->Pending != 0) return false;
    ReadText(f, MaxSettingText, text);
    SkipLineWithin(f, LineReadLimit);
    if (f.Io->Pending != 0) return false;
    if (Trimmed(text).empty()) continue;
    OptionLine o = SplitOptionLine(line, text);
    if (IsUtf8TextsLine(o))
      s.Utf8Texts = true;
    else
      options.push_back(std::move(o));
  }
  failedAt = line;
  return f.Io->Pending == 0;
}

// The line the next read starts, from 1: the number reader may have passed
// empty lines on its way, so the 18 settings need not have taken 18 lines.
uint32_t LineHere(TextFile& f) {
  const uint64_t here = ReadOffset(f);
  SeekRead(f, 0);
  uint32_t line = 1;
  for (; ReadOffset(f) < here && !AtEnd(f); ++line) SkipLineWithin(f, LineReadLimit);
  SeekRead(f, here);
  return line;
}

}  // namespace

void ReadSettingsRecord(TextFile& f, JobSettings& s, std::vector<OptionLine>* options) {
  for (const SettingEntry& e : SettingsTable()) {
    SettingValue v = Held(e, s);
    ReadLineInto(f, e, v);
    StoreSetting(e, v, s);
  }
  s.Utf8Texts = false;
  if (options == nullptr || AtEnd(f)) return;
  uint32_t failedAt = 0;
  ReadOptionLines(f, LineHere(f), s, *options, failedAt);
}

void WriteSettingsRecord(TextFile& f, const JobSettings& s, std::span<const OptionLine> options) {
  for (const SettingEntry& e : SettingsTable()) {
    std::visit(
        [&](auto m) {
          if constexpr (std::is_same_v<decltype(m), std::string JobSettings::*>)
            PutText(f, s.*m);
          else if (e.Kind == SettingKind::NumberLetter)
            PutChar(f, static_cast<uint8_t>(s.*m));
          else
            PutNumber(f, s.*m);
        },
        e.Member);
    EndLine(f);
  }
  if (s.Utf8Texts) {
    PutText(f, std::string(Utf8TextsName) + "=" + std::string(Utf8TextsValue));
    EndLine(f);
  }
  for (const OptionLine& o : options) {
    PutText(f, o.Name + "=" + o.Value);
    EndLine(f);
  }
}

std::string ReadCheckedSettingsRecord(TextFile& f, JobSettings& s, std::vector<OptionLine>* options) {
  JobSettings read = s;
  for (const SettingEntry& e : SettingsTable()) {
    const std::string where = "line " + std::to_string(SettingLine(e)) + " (" + SettingName(e) + ")";
    const bool missing = AtEnd(f);
    if (f.Io->Pending != 0) return ReadFault(*f.Io, where);
    if (missing) return where + " is missing";
    SettingValue v = Held(e, read);
    if (IsNumberLine(e)) {
      // Looked at, not read: the reader would take an empty line's number
      // from the line after it, and "49 garbage" as 49.
      std::string line;
      PeekText(f, MaxSettingText, line);
      if (f.Io->Pending != 0) return ReadFault(*f.Io, where);
      if (const std::string problem = NumberLineProblem(e, line, v.Number); !problem.empty()) return where + problem;
      SkipLineWithin(f, LineReadLimit);
    } else {
      ReadLineInto(f, e, v);
    }
    if (f.Io->Pending != 0) return ReadFault(*f.Io, where);
    StoreSetting(e, v, read);
  }
  std::vector<OptionLine> lines;
  uint32_t failedAt = 0;
  read.Utf8Texts = false;
  if (options != nullptr && !ReadOptionLines(f, SettingCount + 1, read, lines, failedAt))
    return ReadFault(*f.Io, "line " + std::to_string(failedAt));
  s = read;
  if (options != nullptr) *options = std::move(lines);
  return std::string();
}
