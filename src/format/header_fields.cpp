#include "format/header_fields.h"

#include <algorithm>
#include <charconv>

#include "files/file_times.h"
#include "format/page_format.h"
#include "process/job_clock.h"
#include "text/code_page.h"
#include "text/utf8.h"

namespace {

// Brace: "{{" or "}}", which stand for one brace.
enum class Word : uint8_t { None, Brace, File, Name, Date, MTime, Page, Pages, JobPage, JobPages };

struct FoundWord {
  Word Kind = Word::None;
  size_t Length = 0;   // from the '{' to the '}', both in
  std::string Format;  // {date:...} and {mtime:...}
};

// The word that text begins with, if it begins with one.
FoundWord WordAt(std::string_view text) {
  FoundWord w;
  if (text.starts_with("{{") || text.starts_with("}}")) {
    w.Kind = Word::Brace;
    w.Length = 2;
    return w;
  }
  if (text.empty() || text[0] != '{') return w;
  const size_t close = text.find('}');
  if (close == std::string_view::npos) return w;
  const std::string_view inner = text.substr(1, close - 1);
  const size_t colon = inner.find(':');
  const std::string_view name = inner.substr(0, colon);
  Word kind = Word::None;
  if (name == "date")
    kind = Word::Date;
  else if (name == "mtime")
    kind = Word::MTime;
  else if (colon != std::string_view::npos)
    return w;  // only the dates take a format
  else if (name == "file")
    kind = Word::File;
  else if (name == "name")
    kind = Word::Name;
  else if (name == "page")
    kind = Word::Page;
  else if (name == "pages")
    kind = Word::Pages;
  else if (name == "jobpage")
    kind = Word::JobPage;
  else if (name == "jobpages")
    kind = Word::JobPages;
  w.Kind = kind;
  w.Length = close + 1;
  w.Format = colon == std::string_view::npos ? "%Y-%m-%d" : std::string(inner.substr(colon + 1));
  return w;
}

// Text in the locale's encoding as settings text (code page 437, or UTF-8
// for utf8Texts), with no control character: a line end or an escape in a
// name or a date would break the page's lines or reach a terminal.
std::string SettingsText(std::string_view text, bool utf8, bool utf8Texts) {
  std::string out;
  if (!utf8 && utf8Texts) {  // bytes of another locale, drawn as code page 437
    out = SettingsText(text, false, false);
    EncodeLayout(out, PageEncoding::Utf8);
    return out;
  }
  if (!utf8) {
    for (const char c : text) out += static_cast<unsigned char>(c) < 32 || c == 127 ? '?' : c;
    return out;
  }
  for (size_t i = 0; i < text.size();) {
    char32_t code = 0;
    const size_t n = Utf8Character(text.substr(i), code);
    if (utf8Texts) {
      // Any character but a control character, as it came.
      if (n == 0 || code < 32 || code == 127 || (code >= 0x80 && code < 0xA0))
        out += '?';
      else
        out.append(text.substr(i, n));
      i += n == 0 ? 1 : n;
      continue;
    }
    const int byte = n == 0 ? -1 : ByteOfTyped(code);
    out += byte < 0 ? '?' : static_cast<char>(byte);
    i += n == 0 ? 1 : n;
  }
  return out;
}

// Tells on of each word of text from the left, with its place, as long as
// it gives true: the text between them is plain.
template <class OnWord>
void ForEachWord(std::string_view text, OnWord on) {
  for (size_t at = text.find_first_of("{}"); at != std::string_view::npos;) {
    const FoundWord w = WordAt(text.substr(at));
    if (w.Kind != Word::None && !on(at, w)) return;
    at = text.find_first_of("{}", at + std::max<size_t>(w.Length, 1));
  }
}

std::string_view WithoutFolders(std::string_view name) {
  const size_t slash = name.rfind('/');
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

void AppendNumber(uint32_t n, std::string& into) {
  // The largest uint32_t has 10 digits, so the conversion fits and ec needs no test. to_chars
  // writes no ending zero, hence the append up to end.
  char digits[16];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, n);
  into.append(digits, end);
}

}  // namespace

FieldFacts FactsOfInput(const TextFile& in, std::string_view name) {
  FieldFacts f;
  f.File = name.empty() ? "-" : std::string(name);
  f.Now = JobNow();
  if (!ModifiedTime(in, f.Modified)) f.Modified = f.Now;
  TakeLocale();
  f.Utf8Locale = LocaleIsUtf8();
  return f;
}

std::string TimeText(std::time_t t, const std::string& format) {
  std::tm local{};
  if (format.empty() || localtime_r(&t, &local) == nullptr) return std::string();
  // One conversion at a time, as strftime reads them ('%', its flags, a
  // width, an E or O, the conversion letter), so that a text longer than a
  // settings text holds is cut rather than lost. A width past MaxWidth pads
  // the conversion's own few bytes with more than is kept, so it pads
  // nothing less at MaxWidth.
  constexpr size_t MaxWidth = 2 * MaxSettingText;
  constexpr std::string_view Flags = "_-0^#";
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  std::string out;
  for (size_t at = 0; at < format.size() && out.size() < MaxSettingText;) {
    if (format[at] != '%') {
      const size_t next = std::min(format.find('%', at), format.size());
      out.append(format, at, next - at);
      at = next;
      continue;
    }
    size_t end = at + 1;
    while (end < format.size() && Flags.find(format[end]) != std::string_view::npos) ++end;
    std::string piece = format.substr(at, end - at);
    const size_t digits = end;
    while (end < format.size() && isDigit(format[end])) ++end;
    const std::string_view width = std::string_view(format).substr(digits, end - digits);
    size_t wide = 0;
    std::from_chars(width.data(), width.data() + std::min<size_t>(width.size(), 4), wide);
    piece += width.size() > 4 || wide > MaxWidth ? std::to_string(MaxWidth) : std::string(width);
    if (end < format.size() && (format[end] == 'E' || format[end] == 'O')) piece += format[end++];
    if (end < format.size()) piece += format[end++];
    char text[8 * MaxWidth];  // %z gives twice its width
    out.append(text, std::strftime(text, sizeof text, piece.c_str(), &local));
    at = end;
  }
  if (out.size() > MaxSettingText) out.resize(MaxSettingText);
  return out;
}

bool HasFieldWords(std::string_view text) {
  bool found = false;
  ForEachWord(text, [&](size_t, const FoundWord&) {
    found = true;
    return false;
  });
  return found;
}

bool LayoutHasFields(const JobSettings& s) {
  return HasFieldWords(s.TopHeader) || HasFieldWords(s.SubHeader) || HasFieldWords(s.BotHeader) ||
         HasFieldWords(s.PagePrefix);
}

bool LayoutHasPageCount(const JobSettings& s) {
  bool found = false;
  for (const std::string* text : {&s.TopHeader, &s.SubHeader, &s.BotHeader, &s.PagePrefix})
    ForEachWord(*text, [&](size_t, const FoundWord& w) {
      found = found || w.Kind == Word::Pages || w.Kind == Word::JobPages;
      return !found;
    });
  return found;
}

FieldText PrepareFields(std::string_view text, const FieldFacts& facts) {
  FieldText t;
  t.Utf8 = facts.Utf8Texts;
  (facts.JobNumbers ? t.FileShift : t.JobShift) = facts.PagesBefore;
  t.JobLastPage = facts.JobLastPage;
  std::string done;
  const auto part = [&](FieldText::Part kind) {
    if (!done.empty()) t.Parts.emplace_back(FieldText::Part::Done, std::move(done));
    done.clear();
    t.Parts.emplace_back(kind, std::string());
  };
  size_t plain = 0;  // where the plain text after the last word starts
  ForEachWord(text, [&](size_t at, const FoundWord& w) {
    done += text.substr(plain, at - plain);
    plain = at + w.Length;
    switch (w.Kind) {
      case Word::None: break;
      case Word::Brace: done += text[at]; break;
      case Word::File: done += SettingsText(facts.File, facts.Utf8Locale, facts.Utf8Texts); break;
      case Word::Name: done += SettingsText(WithoutFolders(facts.File), facts.Utf8Locale, facts.Utf8Texts); break;
      case Word::Date: done += SettingsText(TimeText(facts.Now, w.Format), facts.Utf8Locale, facts.Utf8Texts); break;
      case Word::MTime:
        done += SettingsText(TimeText(facts.Modified, w.Format), facts.Utf8Locale, facts.Utf8Texts);
        break;
      case Word::Page:
        part(FieldText::Part::Page);
        t.HasPage = true;
        break;
      case Word::Pages: part(FieldText::Part::Pages); break;
      case Word::JobPage: part(FieldText::Part::JobPage); break;
      case Word::JobPages: part(FieldText::Part::JobPages); break;
    }
    return true;
  });
  done += text.substr(plain);
  if (!done.empty()) t.Parts.emplace_back(FieldText::Part::Done, std::move(done));
  return t;
}

void FillPage(const FieldText& text, uint32_t page, uint32_t lastPage, size_t cut, std::string& into) {
  into.clear();
  for (const auto& [kind, done] : text.Parts) {
    switch (kind) {
      case FieldText::Part::Done: into += done; break;
      case FieldText::Part::Page: AppendNumber(page - text.FileShift, into); break;
      case FieldText::Part::Pages: AppendNumber(lastPage - text.FileShift, into); break;
      case FieldText::Part::JobPage: AppendNumber(page + text.JobShift, into); break;
      case FieldText::Part::JobPages: AppendNumber(text.JobLastPage.value_or(lastPage + text.JobShift), into); break;
    }
  }
  if (text.Utf8)
    CutUtf8(into, cut);
  else if (into.size() > cut)
    into.resize(cut);
}
