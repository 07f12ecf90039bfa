/*
 * Builds the notes from the settings, the format and the losses the run counted, appending one
 * line in a fixed order for each condition that holds.
 */
#include "command/job_notes.h"

std::string JobNotes(const JobSettings& s, const PageFormat& format, const JobLosses& losses) {
  std::string notes;
  const uint32_t pageLines = FullPageLines(s, format);
  // A page that just fits gets no note: with LinesPerPage 66, 66 lines pass and 67 are reported.
  if (s.LinesPerPage > 0 && pageLines > s.LinesPerPage)  // 0: pages as long as they come
    notes += "leaftrim: pages are " + std::to_string(pageLines) + " lines, longer than the page length " +
             std::to_string(s.LinesPerPage) + "\n";
  if (losses.CutLines > 0) {
    // In UTF-8 the limit counts bytes, so a cut line can hold fewer characters than the number
    // printed.
    const std::string unit = format.Encoding == PageEncoding::Utf8 ? " bytes" : " characters";
    notes += "leaftrim: " + (losses.CutLines == 1 ? "1 line was" : std::to_string(losses.CutLines) + " lines were") +
             " cut at " + std::to_string(MaxSettingText) + unit + ", the first at line " +
             std::to_string(losses.FirstCutLine) + "\n";
  }
  if (losses.EndOfTextLine > 0)
    notes += "leaftrim: a Ctrl-Z ended the text in line " + std::to_string(losses.EndOfTextLine) + "; " +
             (losses.AfterEndOfText == 1 ? "the byte after it was"
                                         : "the " + std::to_string(losses.AfterEndOfText) + " bytes after it were") +
             " left out\n";
  return notes;
}
