#include "format/job_settings.h"

void SetDefaults(JobSettings& s) {
  s.InputFile.clear();
  s.OutputFile.clear();
  s.TopHeader.clear();
  s.Divider = LightShade;
  s.SubHeader.clear();
  s.HeaderRows = 3;
  s.HeaderMargin = 5;
  // Odd pages carry their headers on the left and their numbers on the
  // right; even pages the reverse.
  s.OddJustify = "L";
  s.EvenJustify = "R";
  s.BodyLength = 50;
  s.LeftControl = 0;
  s.PageStart = 1;
  s.PagePrefix.clear();
  s.OddNumberJustify = 'R';
  s.EvenNumberJustify = 'L';
  s.BotHeader.clear();
  s.FootDivider = BoxHorizontal;
  s.LinesPerPage = 60;
}
