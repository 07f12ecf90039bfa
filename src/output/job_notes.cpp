/*
 * Each count or line number in the job's result that is above zero adds its own note, so a job
 * with nothing to tell gives an empty list.
 */
#include "output/job_notes.h"

#include "format/body_listing.h"
#include "format/composer.h"

std::vector<JobNote> NotesOf(const JobSettings& s, const PagesWritten& written) {
  std::vector<JobNote> notes;
  const uint32_t pageLines = FullPageLines(s, written.Composed);
  if (s.LinesPerPage > 0 && pageLines > s.LinesPerPage)  // 0: pages as long as they come
    notes.push_back(LongPagesNote{pageLines, s.LinesPerPage});
  const JobLosses& lost = written.Losses;
  const bool wraps = written.Composed.Wrap != WrapMode::Cut;
  // A wrapping job counts in bytes whatever its encoding, a cutting one only for UTF-8 pages.
  if (lost.CutLines > 0)
    notes.push_back(CutLinesNote{lost.CutLines, lost.FirstCutLine,
                                 wraps || written.Composed.Encoding == PageEncoding::Utf8,
                                 wraps ? WrappedLineRead : MaxSettingText, wraps, written.CutIn});
  // Lines count from 1, so 0 means that no Ctrl-Z ended the text.
  if (lost.EndOfTextLine > 0) notes.push_back(TextEndNote{lost.EndOfTextLine, lost.AfterEndOfText, written.TextEndIn});
  if (written.MissingGlyphs > 0) notes.push_back(NoGlyphNote{written.MissingGlyphs});
  if (written.EdgeCuts > 0) notes.push_back(EdgeCutNote{written.EdgeCuts, wraps});
  return notes;
}
