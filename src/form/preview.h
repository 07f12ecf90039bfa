// The preview: the pages that the settings make of the input, on the whole
// screen and before anything is written, a page at a time. The pages come
// from the job's own composer (format/page_index.h); this unit draws them
// into the screen memory and reads the keys that move about in them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dialogs/dialogs.h"
#include "files/textfile.h"
#include "form/page_cells.h"
#include "format/page_format.h"
#include "settings/job_settings.h"

// Where the preview stands, for its status row.
struct PreviewPlace {
  uint64_t Page = 0;    // from 0
  uint64_t Pages = 0;   // pages of the job, 0 while not yet known
  uint32_t Number = 0;  // the number printed on the page
  uint32_t Line = 0;    // first line shown, from 0
  uint32_t Column = 0;  // first column shown, from 0
  // A full page's lines, where they are more than the page length asked
  // for (format/composer.h's FullPageLines); 0 where they are not.
  uint32_t PageLines = 0, PageLength = 0;
};

// Row 1, width characters: "Preview NAME: page P of T, no. N, line L col C"
// ("of ..." while T is not known), ", X lines > Y" for pages of X lines,
// longer than the page length Y, and the keys at the right end, or a note
// in their place ("not found"). Where that is too long the keys go (the
// page keys last), then the name's beginning (to a few characters), then
// the long page's words; a note always shows whole at the end, after a
// space.
// Wider than the screen, the row names the pager's keys as well.
std::string PreviewStatus(std::string_view inputName, const PreviewPlace& place, std::string_view note = {},
                          int width = 80);

// F2's preview of the pages a job with s and format makes of s.InputFile,
// read in format's encoding, over the whole screen until Esc or F2. PgDn,
// PgUp, Home, End, Ctrl-PgDn and Ctrl-PgUp go to the next, previous, first,
// last page and ten pages on or back; Down and Up move one line, Right and
// Left 8 columns; a key that cannot move beeps. As in a pager, q leaves too,
// Space and b go to the next and previous page, g and G to the first and
// last, the mouse wheel moves three lines; /TEXT Enter finds TEXT from the
// top line shown on (its page and line shown, the match highlighted), n and
// N the next and previous match, with "not found" on the status row where
// there is none; F1 or ? shows the preview's keys.
// The first page shows at once; the rest of the job is indexed between keys.
// An input the form's job refuses gets its " NOT FOUND!" notice instead.
// Nothing is written; the screen, the cursor and its shape come back as
// they were.
void ShowPreview(Dialogs& d, IoState& io, const JobSettings& s, const PageFormat& format);
