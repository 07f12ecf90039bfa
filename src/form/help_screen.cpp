/*
 * Shows the program's help as full-screen pages that the user turns with the keys. The pages are
 * the written texts with the preview's keys added to the last one, put together once and then
 * shared by the drawing, the page count and the choice of the opening page. ShowHelp saves the
 * screen, then draws a page and reads a key in turn until Esc or F1.
 */
#include "form/help_screen.h"

#include "console/console.h"
#include "console/keys.h"
#include "dialogs/colour_scheme.h"
#include "dialogs/screen_save.h"
#include "form/pager_keys.h"

namespace {

constexpr uint8_t TitleFore = 0, TitleBack = 7;  // the form's title row
constexpr uint8_t HeadingFore = 14;              // the form's labels
constexpr uint8_t TextFore = 7, Back = 0;
// The title takes the top row and the keys the bottom one, so a page's text has the rows between;
// a line past this count would not be drawn.
constexpr int TextRows = ScreenRows - 2;  // rows 2-24

constexpr std::string_view Title = "LEAFTRIM - Help";
constexpr std::string_view KeysRow = "PgDn PgUp turn the pages of the help     Esc or F1 goes back";

// A line that starts in the first column is a heading. The dividers are
// drawn with their own code page 437 characters. The preview's keys follow
// the last page's text, from their table.
const std::vector<std::vector<std::string>> Written = {
    {
        "The fields",
        "  Input file    the text file to lay out; a pattern (*.TXT): all it names",
        "  Output \"      the file the pages are written to; PRN or PRN:QUEUE prints",
        "  Top.Header    the first header line of every page; empty: no such line",
        "  Divider       the character of the line under it, as a code (page 2)",
        "  Sub Header    a second header line, under the divider",
        "  Header row    empty lines at the top of every page, above the header",
        "  Header marg   spaces in front of the headers, dividers and page numbers",
        "  Justify ...   how the headers stand on EVEN and ODD pages (page 2)",
        "  Body length   lines of the text on every page",
        "  Lft.control   shifts every line of the text: 4 puts four spaces in front",
        "                of it, -4 takes its first four characters away",
        "  Pg.Start      the number of the first page",
        "  Pg.Prefix     the text in front of every page number",
        "  Even \"        how the page number stands on even pages (page 2)",
        "  Odd justify   how the page number stands on odd pages",
        "  Bot.Header    the header line at the foot of every page",
        "  ASCII char    the character of the footer's divider line, as a code",
        "  Lines/page    the lines every page is filled to before its footer",
        "  In the headers and Pg.Prefix, {page} {pages} {jobpage} {jobpages} {file}",
        "  {name} {date} {mtime} are filled in: the page's number and the last one's",
        "  in its file and in the job, the input's name with and without its folders,",
        "  today's date and the input's; {{ and }} stand for a brace: {{page}}.",
    },
    {
        "The form's keys",
        "  Tab, Enter, Down   the next field       Shift-Tab, Up   the field before",
        "  Left, Right        within the field     Home, End       its start, its end",
        "  Ins                insert or type over  Del, Backspace  delete a character",
        "  Alt-D              clear the field      Alt-E           clear every field",
        "  F1 this help       F2 the pages these settings make     F10 done",
        "  Esc leaves the form too, but the field being edited keeps its old value.",
        "",
        "The justify letters",
        "  L  left: the spaces in front go      R  right: the spaces after it go,",
        "                                          the text ends in column 60",
        "  C  centred in 60 columns             P  as typed, spaces after it",
        "  U  in capitals                       D  in small letters",
        "  S  the spaces in front go            T  the spaces after it go",
        "  N  the line becomes 60 NUL characters",
        "  Any other character leaves the text as it is.",
        "",
        "The dividers",
        "  Divider and ASCII char are code page 437 codes from 33 to 255:",
        "  176 \xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0   196 \xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4   205 "
        "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD   61 ========",
        "",
        "Listings, by the options the program starts with (leaftrim(1))",
        "  --line-numbers[=N]  --wrap=cut|char|word  --width=N (20-255)  --strip",
    },
    {
        "Pages on paper",
        "  With --format=pdf or ps (or an output named *.pdf, *.ps) the job writes a",
        "  document; row 23 names it and what of its sheets is not the default.",
        "  Options given as the program starts shape the sheets:",
        "  --paper=P          a4, letter, a5, legal, ... or 210x148mm ($PAPERSIZE)",
        "  --landscape        the sheet turned, wider than high",
        "  --nup=N            2: two pages side by side, 4: four as 2 x 2",
        "  --borders          a thin frame round each page",
        "  --font-size=PT     the text's size, at most what fits",
        "  --fit=CxR          the page's grid at least C columns and R rows",
        "  --margins=L,R,T,B  the margins in millimetres",
        "  --binding=MM       more on the inner margin: left on odd sheets",
        "  --pages=LIST       only pages 3-7,10,15- of the job, or odd or even sheets",
    },
    {
        "The questions",
        "  Left and Right choose an answer, Enter takes it, Esc says no.",
        "  Do it to it? writes the pages; What be next? starts again (RESET),",
        "  goes back to the form (EDIT) or ends the program (DOS).",
        "  Output PRN prints to the default printer, PRN:QUEUE to QUEUE: a PDF, or",
        "  as --format says; the notice SENT TO QUEUE AS JOB 7 tells the job's number.",
        "",
        "Many files",
        "  A pattern in Input file (*.TXT, SRC/*.C) lays out each file it names, in",
        "  name order, each from a new page (an odd one if started with",
        "  --file-align=odd), numbered through the job with --number-pages=job.",
        "",
        "The preview (F2)",
    },
};

// Works on a copy, as Written is const. The key lines are added to whichever page is last, so the
// page ending in the heading "The preview (F2)" has to stay at the end of Written for them to
// stand under it.
std::vector<std::vector<std::string>> WithPreviewKeys() {
  std::vector<std::vector<std::string>> pages = Written;
  std::vector<std::string>& last = pages.back();
  // The vector PagerKeysHelp returns lives until the loop ends, and nobody else holds it, so its
  // strings can be moved out.
  for (std::string& line : PagerKeysHelp()) last.push_back(std::move(line));
  last.push_back("");
  last.push_back("  Nothing is written while the preview shows the pages.");
  return pages;
}

// Draws the whole screen anew: title row, text rows, keys row. Nothing is cleared first; instead
// the rows are padded to the full width, so that they cover what the page before left there.
void DrawPage(Console& con, size_t page) {
  const std::string count = "page " + std::to_string(page + 1) + " of " + std::to_string(HelpPages().size());
  std::string title(Title);
  // The title is padded to leave just the room the count needs: "page 1 of 4" has 11 characters,
  // so in 80 columns the title gets 69 and the count ends in the last column.
  title.resize(ScreenCols - count.size(), ' ');
  PutStringAt(con, 1, 1, TitleFore, TitleBack, title + count);
  const std::vector<std::string>& lines = HelpPages()[page];
  for (int r = 0; r < TextRows; ++r) {
    // Rows below the page's last line are drawn too, as blanks; otherwise the end of a longer page
    // would stay on the screen under a shorter one.
    std::string text = size_t(r) < lines.size() ? lines[size_t(r)] : std::string();
    // An empty line has no first character to look at, hence the test before text[0].
    const bool heading = !text.empty() && text[0] != ' ';
    // Pads a short line and would also cut one longer than the screen is wide.
    text.resize(ScreenCols, ' ');
    PutStringAt(con, 1, r + 2, heading ? HeadingFore : TextFore, Back, text);
  }
  std::string keys(KeysRow);
  keys.resize(ScreenCols, ' ');
  PutStringAt(con, 1, ScreenRows, TextFore, Back, keys);
}

}  // namespace

// The pages are built on the first call and kept for the rest of the run, so references into them
// stay valid. WithPreviewKeys must not call this function, since it runs while the static is being
// initialised.
const std::vector<std::vector<std::string>>& HelpPages() {
  static const std::vector<std::vector<std::string>> pages = WithPreviewKeys();
  return pages;
}

// The preview's keys are on the last page, index 3 of the four, and the form's help starts at
// index 0. Counting from the end keeps this right when a page is added before the last.
size_t HelpPageOf(HelpTopic topic) { return topic == HelpTopic::Preview ? HelpPages().size() - 1 : 0; }

void ShowHelp(Dialogs& d, HelpTopic topic) {
  Console& con = *d.Con;
  // Made before the view and the cursor shape are changed, so that it holds the old state; its
  // destructor puts that back when the loop is left.
  const SavedScreen saved(d, PutBack::All);
  con.View = nullptr;  // the form's size, on the screen memory, over a cell view too
  SetCursorShape(d, 0, 0);
  size_t page = HelpPageOf(topic);
  // The page is redrawn after whatever key came, also one that changed nothing. That is how the
  // help comes back on the screen after the terminal was resized.
  for (;;) {
    DrawPage(con, page);
    const uint8_t key = ReadKeyCode(con);
    if (key == KeyEsc || key == KeyF1) break;
    // The page limits are part of the condition, so PgDn on the last page is not taken here. It
    // falls through to the last branch and beeps, as PgUp does on the first page.
    if ((key == KeyPgDn || key == KeyDown) && page + 1 < HelpPages().size())
      ++page;
    else if ((key == KeyPgUp || key == KeyUp) && page > 0)
      --page;
    else if ((key < MouseUp || key > MouseLeftButton) && key != MouseWheelUp && key != MouseWheelDown &&
             key != TerminalResized)
      Beep(con);
  }
}
