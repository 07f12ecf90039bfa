#include "support/job_layouts.h"

namespace {

// Lines "line 1 of the text" to "line n of the text", ended by CR LF and LF
// in turn.
std::string Text(int lines) {
  std::string text;
  for (int i = 1; i <= lines; ++i) text += "line " + std::to_string(i) + " of the text" + (i % 2 ? "\r\n" : "\n");
  return text;
}

}  // namespace

const std::vector<JobLayout>& JobLayouts() {
  static const std::vector<JobLayout> layouts = {
      {"defaults", [](JobSettings&) {}, Text(120)},
      // A form feed ends its page after its line, a second one in the line
      // stays; short pages, so that the body's end comes between them.
      {"form feeds", [](JobSettings& s) { s.BodyLength = 5; },
       "first\r\nsecond\fsame line\r\n\fat the start\r\ntwo\f\ffeeds\r\n" + Text(12) + "last\f\r\n"},
      // Lines pushed past 255 keep their first 255 characters, which a
      // document cuts at its widest grid; a tab counts from the spaces.
      {"left control adds spaces", [](JobSettings& s) { s.LeftControl = 7; },
       "plain\r\n\tx\r\n" + Text(30) + std::string(250, 'w') + "\r\n" + std::string(255, 'x') + "\r\n", 132},
      // Short lines cut away whole.
      {"left control cuts characters", [](JobSettings& s) { s.LeftControl = -4; },
       "ab\r\nabc\r\n\r\nabcdefgh\r\n" + Text(60)},
      {"page start 0", [](JobSettings& s) { s.PageStart = 0; }, Text(120)},
      {"page start 65535", [](JobSettings& s) { s.PageStart = 65535; }, Text(120)},
      {"lines per page 0", [](JobSettings& s) { s.LinesPerPage = 0; }, Text(120)},
      {"lines per page 80", [](JobSettings& s) { s.LinesPerPage = 80; }, Text(120)},
      {"body length 1", [](JobSettings& s) { s.BodyLength = 1; }, Text(20)},
      {"empty headers with padding letters",
       [](JobSettings& s) {
         s.OddJustify = "C";
         s.EvenJustify = "N";
         s.OddNumberJustify = 'P';
         s.EvenNumberJustify = 'N';
       },
       Text(130)},
      {"headers, prefix and margin 0",
       [](JobSettings& s) {
         s.TopHeader = "Quarterly report";
         s.SubHeader = "  draft  ";
         s.BotHeader = "the end of the page";
         s.PagePrefix = "Page ";
         s.OddJustify = "R";
         s.EvenJustify = "S";
         s.HeaderMargin = 0;
         s.HeaderRows = 0;
         s.Divider = '=';
         s.FootDivider = '-';
       },
       Text(130)},
      {"headers, null and centre letters, page 0",
       [](JobSettings& s) {
         s.TopHeader = "Top of it";
         s.SubHeader = " sub ";
         s.BotHeader = "bottom";
         s.EvenJustify = "N";
         s.OddJustify = "C";
         s.PagePrefix = "p.";
         s.PageStart = 0;
         s.HeaderRows = 0;
         s.HeaderMargin = 0;
         s.BodyLength = 3;
       },
       Text(8)},
      {"words in the headers, the page count among them",
       [](JobSettings& s) {
         s.TopHeader = "{name}: page {page} of {pages}";
         s.BotHeader = "{file} {mtime:%Y}";
         s.PagePrefix = "Page {page}/{pages}";
         s.OddJustify = "R";
       },
       Text(130)},
      // Code page 437 in the settings, written in UTF-8 where the pages are;
      // UTF-8 in the text, copied as it comes.
      {"code page characters in the settings, UTF-8 in the text",
       [](JobSettings& s) {
         s.TopHeader = "R\x82sum\x82 \xAE\xAF \x9B\x9C\x9D \xE0\xE1";
         s.BotHeader = "\xC9\xCD\xBB the end of the page";
         s.PagePrefix = "\xF0 Page \x10 ";
         s.Divider = 205;
         s.FootDivider = 223;
         s.OddJustify = "R";
       },
       "plain first line\r\ncaf\xC3\xA9\r\nna\xC3\xAFve\r\n\xE2\x82\xAC"
       "5\r\n\xE2\x94\x80\xE2\x96\x91\r\n" +
           Text(60)},
  };
  return layouts;
}
