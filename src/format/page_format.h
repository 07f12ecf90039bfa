// How a job writes its pages: the characters (code page 437 bytes, or the
// UTF-8 of their glyphs for Linux tools) and the line end (CR LF, or LF).
// Not a setting, so not in the settings file: the command line gives it, the
// program holds one record for the form and for --run, and hands the same
// record to the job and to the preview, which must compose what the job
// writes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "format/sheet_format.h"
#include "settings/job_settings.h"
#include "text/line_cells.h"

enum class PageEncoding : uint8_t { Cp437, Utf8 };
// What the bytes of pages in encoding are, read into cells.
constexpr Charset CharsetOf(PageEncoding encoding) {
  return encoding == PageEncoding::Utf8 ? Charset::Utf8 : Charset::Cp437;
}
enum class PageLineEnds : uint8_t { CrLf, Lf };
// What the pages are written as: text (in the encoding and line end), or a
// document of them for paper; each a row of output/output_kinds.h. ByName:
// the kind the output's name ends as, else text.
enum class PageKind : uint8_t { ByName, Text, Pdf, PostScript };
// Where each file of a job of many starts: on a new page, or on an odd one
// of the job (a blank page before it where needed), for two-sided printing.
enum class FileAlign : uint8_t { Page, Odd };
// What the number at a page's foot counts: the file's pages, from the first
// page's number in each file, or the job's.
enum class PageNumbering : uint8_t { File, Job };

// What a body line too long for the body's width becomes: cut (by the 255
// characters a line keeps, or a document's edge), or wrapped onto the body
// lines after it, at the width (Char) or at the last blank before it (Word).
enum class WrapMode : uint8_t { Cut, Char, Word };
constexpr uint8_t DefaultWrapWidth = 80, MinWrapWidth = 20;

struct PageFormat {
  PageEncoding Encoding = PageEncoding::Cp437;
  PageLineEnds LineEnds = PageLineEnds::CrLf;
  PageKind Kind = PageKind::ByName;
  // The paper of a document: a name the system's paper library knows
  // ("a4", "letter", ...) or a size ("210x148mm", "8.5x11in"); empty: the
  // system's.
  std::string Paper = {};
  SheetFormat Sheet = {};  // how a document's pages go on it
  // How the body lists its lines: every NumberStep-th line numbered (0:
  // none), wrapped at Width columns of its text, and terminal colour and
  // overstrike dropped (Strip; a document always drops them).
  uint16_t NumberStep = 0;
  WrapMode Wrap = WrapMode::Cut;
  uint8_t Width = DefaultWrapWidth;
  bool Strip = false;
  FileAlign Align = FileAlign::Page;
  PageNumbering Numbering = PageNumbering::File;

  friend bool operator==(const PageFormat&, const PageFormat&) = default;
};

// Whether pages drop a terminal's colour and overstrike: text pages with
// Strip, a document on paper always.
constexpr bool StripsInput(const PageFormat& format, bool onPaper) { return format.Strip || onPaper; }

// What ends every line of the pages; and what ends the form feed that ends
// a page: a DOS page's form feed has its line, but with LF the form feed
// alone ends the page, as printers' text filters and enscript expect (a
// line end after it would be a blank sheet).
std::string_view LineEndOf(PageLineEnds ends);
std::string_view FeedEndOf(PageLineEnds ends);

// Text laid out from the settings (code page 437 bytes), as the pages hold
// it: with Utf8 each byte from 128 on becomes the UTF-8 of the glyph the
// screen shows for it (176 ░, 196 ─, 130 é); bytes below 128 stay as they
// are (0 too, which the screen shows as a space). Widths were counted in
// characters before.
void EncodeLayout(std::string& text, PageEncoding encoding);

// True when text holds a byte from 128 on: only then does EncodeLayout
// change it.
bool HasHighBytes(std::string_view text);

// True when the settings' texts are written as they are, UTF-8 into UTF-8
// pages (a document's too): the settings say they are UTF-8
// (JobSettings::Utf8Texts). Otherwise they are code page 437 bytes, which
// EncodeLayout turns into the pages' encoding.
inline bool WritesUtf8Texts(const JobSettings& s, const PageFormat& format) {
  return s.Utf8Texts && format.Encoding == PageEncoding::Utf8;
}

// The number of characters of UTF-8 text as the pages' columns count them
// (a wide one two, an accent none); a byte of no character counts one.
size_t Utf8Columns(std::string_view text);

// text cut to its first most characters (UTF-8), a character never split.
void CutUtf8(std::string& text, size_t most);

// A body line as a code page 437 job writes it, of read (a short string:
// the line's first bytes) after spaces spaces (at most a short string of
// them): cut bytes taken from its start, and what goes past a short string
// behind the spaces lost.
inline std::string_view ByteBodyLine(std::string_view read, size_t cut, size_t spaces) {
  std::string_view body = read;
  if (cut > 0) body.remove_prefix(std::min(body.size(), cut));
  if (spaces > 0) body = body.substr(0, MaxSettingText - spaces);
  return body;
}

// How much of a body line a UTF-8 job reads: the 255 bytes a line keeps and
// the rest of a character cut at the 255th.
constexpr size_t Utf8LineRead = MaxSettingText + 3;

// A body line of a UTF-8 job: what is written of read (the line's first
// bytes, up to Utf8LineRead of them) after spaces spaces, with cut
// characters taken from its start. A line that is valid UTF-8, as far as it
// is kept, loses whole characters: the cut at 255 bytes (less the spaces)
// moves back to the start of the character it falls in, and the cut at the
// start takes cut characters. Any other line is cut and shifted by bytes,
// as a code page 437 job does.
std::string_view Utf8CutLine(std::string_view read, size_t cut, size_t spaces);

// The same, for every line: most need no cut and are written as they came,
// without a look at their bytes.
inline std::string_view Utf8BodyLine(std::string_view read, size_t cut, size_t spaces) {
  // The room a line has behind its spaces: a short string in all.
  if (cut == 0 && spaces <= MaxSettingText && read.size() <= MaxSettingText - spaces) return read;
  return Utf8CutLine(read, cut, spaces);
}
