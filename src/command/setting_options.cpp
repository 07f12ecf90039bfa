/*
 * Turns the value given to a setting's option into the setting's value, and lists these options
 * for the usage text. A value is first read into code page 437 bytes, one for each character, or
 * kept whole as UTF-8 where the caller allows it and the setting is a text. The setting's kind
 * then decides whether those bytes are a text, a number, a character code or a letter. A refusal
 * leaves the value untouched and says why in problem.
 */
#include "command/setting_options.h"

#include <algorithm>
#include <cstdio>

#include "text/chars.h"
#include "text/code_page.h"
#include "text/number_text.h"
#include "text/utf8.h"

namespace {

std::string Spelled(const SettingEntry& e) { return std::string("--") + e.Option; }

// What a field's keyboard gives the settings: code page 437 characters, no
// control characters.
bool TypedText(const SettingEntry& e, std::string_view given, bool utf8, std::string& text, std::string& problem,
               bool anyCharacter, bool& kept) {
  text.clear();
  kept = false;
  const std::string_view all = given;
  while (!given.empty()) {
    // Through uint8_t, so that a byte from 128 up is not negative and taken for a control
    // character below.
    int byte = static_cast<uint8_t>(given[0]);
    size_t length = 1;
    if (utf8) {
      char32_t code = 0;
      length = Utf8Character(given, code);
      if (length == 0) {
        problem = "option " + Spelled(e) + ": byte " + std::to_string(byte) + " is not UTF-8";
        return false;
      }
      byte = ByteOfTyped(code);
      // The bound keeps control characters out: U+0085 has to fail here even where any character
      // may stand.
      if (byte < 0 && anyCharacter && code >= 0xA0) {
        // A character the code page lacks: the whole text stays UTF-8.
        kept = true;
        // Replaces the bytes converted so far. What follows this character is still unchecked, so
        // the caller has to go through the text again.
        text.assign(all);
        return true;
      }
      if (byte < 0) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(code));
        problem = "option " + Spelled(e) + ": '" + std::string(given.substr(0, length)) + "' (" + hex + ") " +
                  (ByteOfGlyph(code) < 0 ? "is not in code page 437" : "is a control character");
        return false;
      }
    } else if (byte < ' ' || byte == 127) {
      problem = "option " + Spelled(e) + ": character " + std::to_string(byte) + " is a control character";
      return false;
    }
    text.push_back(static_cast<char>(byte));
    given.remove_prefix(length);
  }
  return true;
}

// text is the number, given what the command line gave; the problems are
// the form's corrections without their "press any key".
bool TakeNumber(const SettingEntry& e, const std::string& text, std::string_view given, SettingValue& v,
                std::string& problem) {
  // Shows the value as given, since text may by now be a character's code.
  const std::string shown = "option " + Spelled(e) + "=" + std::string(given) + ": ";
  int32_t number = 0;
  switch (ReadSettingNumber(e, text, number)) {
    case NumberReading::TooLong:
      problem = shown + "the field holds at most " + std::to_string(NumberFieldWidth(e)) + " characters";
      return false;
    case NumberReading::Unreadable: problem = shown + std::string(InvalidNumberWords); return false;
    case NumberReading::OutOfRange:
      problem = shown + OutOfRangeWords(std::to_string(e.Minimum), std::to_string(e.Maximum));
      return false;
    case NumberReading::Taken: break;
  }
  v.Number = number;
  return true;
}

bool TakeLetter(const SettingEntry& e, const std::string& text, std::string_view given, SettingValue& v,
                std::string& problem) {
  // Zero stands for an empty value or one of several characters, and is refused before the search.
  const char letter = text.size() == 1 ? UpperAscii(text[0]) : 0;
  if (letter == 0 || JustifyLetters.find(letter) == std::string_view::npos) {
    std::string letters;
    for (const char c : JustifyLetters) letters += letters.empty() ? std::string(1, c) : std::string(" ") + c;
    problem = "option " + Spelled(e) + " takes one of " + letters + ", not '" + std::string(given) + "'";
    return false;
  }
  // Both forms of the letter are set, the text and its code: j gives "J" and 74, if J is among the
  // letters.
  v.Text = std::string(1, letter);
  v.Number = static_cast<uint8_t>(letter);
  return true;
}

}  // namespace

bool TakeSettingOption(const SettingEntry& e, std::string_view given, bool utf8, SettingValue& v, std::string& problem,
                       bool anyCharacter, bool* utf8Text) {
  std::string text;
  bool kept = false;
  // Only a text may stay UTF-8; the other kinds are read from single bytes.
  if (!TypedText(e, given, utf8, text, problem, anyCharacter && e.Kind == SettingKind::Text, kept)) return false;
  if (kept) {  // the rest of it is read as a UTF-8 text is: every character but a control character
    // Counts characters, not bytes, against the limit: "€uro" is 6 bytes but 4 characters.
    size_t characters = 0;
    for (size_t i = 0; i < text.size(); ++characters) {
      char32_t code = 0;
      const size_t n = Utf8Character(std::string_view(text).substr(i), code);
      if (n == 0 || code < 32 || code == 127 || (code >= 0x80 && code < 0xA0)) {
        problem = "option " + Spelled(e) + ": '" + text + "' holds a control character or a byte that is no UTF-8";
        return false;
      }
      i += n;
    }
    if (characters > e.Longest) {
      problem = "option " + Spelled(e) + " takes at most " + std::to_string(e.Longest) + " characters, not " +
                std::to_string(characters);
      return false;
    }
    v.Text = text;
    // Set only on this path and never cleared, so the caller has to start it at false.
    if (utf8Text != nullptr) *utf8Text = true;
    return true;
  }
  switch (e.Kind) {
    case SettingKind::Text:
      // Here a byte is a character, so the size is the count.
      if (text.size() > e.Longest) {
        problem = "option " + Spelled(e) + " takes at most " + std::to_string(e.Longest) + " characters, not " +
                  std::to_string(text.size());
        return false;
      }
      v.Text = text;
      return true;
    case SettingKind::Character:
      // One character that is no digit stands for itself; anything else is
      // its code.
      if (text.size() == 1 && (text[0] < '0' || text[0] > '9')) text = std::to_string(static_cast<uint8_t>(text[0]));
      return TakeNumber(e, text, given, v, problem);
    case SettingKind::Number: return TakeNumber(e, text, given, v, problem);
    case SettingKind::HeaderLetter:
    case SettingKind::NumberLetter: return TakeLetter(e, text, given, v, problem);
  }
  return false;
}

std::string SettingOptionsUsage() {
  std::string text;
  for (const SettingEntry& e : SettingsTable()) {
    // A setting without an option cannot be given on the command line, so it gets no line.
    if (!e.Option) continue;
    std::string line = "      --" + std::string(e.Option) + "=" + std::string(OptionValue(e));
    // Help starts after 31 characters, or two spaces after a longer option: a line of 20 is padded
    // to 31, one of 35 to 37.
    line.resize(std::max<size_t>(line.size() + 2, 31), ' ');
    line += e.Help;
    // Only these two kinds are read as numbers, so only they show a range.
    if (e.Kind == SettingKind::Number || e.Kind == SettingKind::Character)
      line += " (" + std::to_string(e.Minimum) + " to " + std::to_string(e.Maximum) + ")";
    text += line + "\n";
  }
  return text;
}
