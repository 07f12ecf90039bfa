// The settings form as the main loop puts it up: its fixed texts, the
// fields' places and bindings, the letter copies and the number ranges.
#include "form/settings_screen.h"

#include <gtest/gtest.h>

#include <functional>

#include "form/program_fixture.h"
#include "process/version.h"
#include "support/case_name.h"
#include "support/settings_fixture.h"

namespace {

std::string Trimmed(std::string s) { return s.substr(0, s.find_last_not_of(' ') + 1); }

TEST_F(ProgramTest, TheDefaultFormShowsTheLabelsAndTheDefaultValues) {
  RunLoop(AcceptAndLeave());
  const Console& form = Form(0);

  const std::string title = RowText(form, 1);
  // The version, 14 spaces and a notice of at most 13 characters.
  const std::string head = "LEAFTRIM - Page Formatter Version " + std::string(ProgramVersion) + std::string(14, ' ');
  EXPECT_EQ(Trimmed(title), head + "F1 for help");
  EXPECT_EQ(RowAttrs(form, 1), std::string(80, '\x70')) << "the whole title row black on grey";

  // Every label, and every field where its default value shows (a number
  // field holding 0 shows empty).
  const char* const rows[] = {
      nullptr,
      nullptr,  // the title row
      "",
      "Input file",
      "Output  \"",
      "",
      "Top.Header",
      "Divider       176",
      "Sub Header",
      "Header row    3",
      "Header marg   5              Justify ..EVEN R    ODD  L",
      "",
      "Body length   50",
      "Lft.control",
      "Pg.Start      1",
      "Pg.Prefix",
      "",
      "Even   \"      L",
      "Odd justify   R",
      "",
      "Bot.Header",
      "ASCII char    196",
      "Lines/page    60",
  };
  for (int row = 2; row <= 22; ++row) EXPECT_EQ(Trimmed(RowText(form, row)), rows[row]) << "row " << row;
  EXPECT_EQ(Trimmed(RowText(form, 23)), FormHint);
  EXPECT_EQ(RowAttrs(form, 23), std::string(80, '\x07'));
  for (int row = 24; row <= 25; ++row) EXPECT_EQ(Trimmed(RowText(form, row)), "") << "row " << row;

  // Labels yellow on black; field 1 active, the others inactive.
  EXPECT_EQ(CellAttr(form, 1, 3), 0x0E);
  EXPECT_EQ(CellAttr(form, 50, 10), 0x0E);
  EXPECT_EQ(CellAttr(form, 11, 22), 0x0E);
  EXPECT_EQ(CellAttr(form, 15, 3), 0x1F);
  EXPECT_EQ(CellAttr(form, 34, 3), 0x1F);
  EXPECT_EQ(CellAttr(form, 15, 13), 0x02);
  EXPECT_EQ(CellAttr(form, 55, 10), 0x02);
  EXPECT_EQ(CellAttr(form, 54, 15), 0x02) << "the prefix field is 40 wide";
  EXPECT_EQ(CellAttr(form, 55, 15), CellAttr(form, 55, 14));
}

// Row 23 names how the pages are written when that is not the default: the
// hint grows shorter and the encoding and line end stand at the row's right
// end in white, in plain words that every terminal shows; every time the
// form comes back.
struct FormatRowCase {
  const char* Name;
  PageFormat Format;
  std::string Notice;  // empty: the hint alone
};

class FormatOnTheForm : public ProgramTest, public testing::WithParamInterface<FormatRowCase> {};

TEST_P(FormatOnTheForm, IsNamedOnRow23) {
  const FormatRowCase& c = GetParam();
  P->Format = c.Format;
  RunLoop(std::string("<F10>") + Answer::EditAgain + AcceptAndLeave());
  for (size_t n : {0, 1}) {
    const Console& form = Form(n);
    if (c.Notice.empty()) {
      EXPECT_EQ(Trimmed(RowText(form, 23)), FormHint);
      EXPECT_EQ(RowAttrs(form, 23), std::string(80, '\x07'));
      continue;
    }
    const std::string hint = "F2 shows the pages   F10 when done";
    EXPECT_EQ(RowText(form, 23), hint + std::string(80 - hint.size() - c.Notice.size(), ' ') + c.Notice);
    EXPECT_EQ(RowAttrs(form, 23), std::string(80 - c.Notice.size(), '\x07') + std::string(c.Notice.size(), '\x0F'));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, FormatOnTheForm,
    testing::Values(FormatRowCase{"defaults", {}, ""},
                    FormatRowCase{"utf8", {PageEncoding::Utf8, PageLineEnds::CrLf}, "Pages: UTF-8, CR LF line ends"},
                    FormatRowCase{"lf", {PageEncoding::Cp437, PageLineEnds::Lf}, "Pages: code page 437, LF line ends"},
                    FormatRowCase{"utf8_lf", {PageEncoding::Utf8, PageLineEnds::Lf}, "Pages: UTF-8, LF line ends"},
                    FormatRowCase{
                        "pdf_a4", {PageEncoding::Utf8, PageLineEnds::Lf, PageKind::Pdf, "a4"}, "Pages: PDF, A4"},
                    FormatRowCase{"postscript_letter",
                                  {PageEncoding::Cp437, PageLineEnds::CrLf, PageKind::PostScript, "letter"},
                                  "Pages: PostScript, Letter"},
                    FormatRowCase{"pdf_two_up",
                                  {PageEncoding::Utf8, PageLineEnds::Lf, PageKind::Pdf, "a4", SheetFormat{.Up = 2}},
                                  "Pages: PDF, A4 landscape, 2 up"},
                    FormatRowCase{"postscript_a5_landscape_framed",
                                  {PageEncoding::Cp437, PageLineEnds::CrLf, PageKind::PostScript, "a5",
                                   SheetFormat{.Landscape = true, .Up = 4, .Borders = true}},
                                  "Pages: PostScript, A5 landscape, 4 up, borders"},
                    FormatRowCase{"pdf_odd_sheets_of_a_size",
                                  {PageEncoding::Cp437, PageLineEnds::CrLf, PageKind::Pdf, "210x148mm",
                                   SheetFormat{.FontSize = 9.5, .Pages = {{}, SheetSides::Odd}}},
                                  "Pages: PDF, 210x148mm, 9.5 pt, pages odd"},
                    FormatRowCase{"text_asked_for", {PageEncoding::Cp437, PageLineEnds::CrLf, PageKind::Text}, ""}),
    ByName());

// Each field's id, its place and the setting it is bound to, seen from the
// keys: a value typed into field id after (id - 1) Tabs lands in its setting.
struct TypedCase {
  const char* Name;
  int Id;
  std::string Typed;  // after the field was cleared
  std::function<void(JobSettings&)> Change;
  int Col, Row;  // where the field shows the value
  const char* Shown;
};

class FormField : public ProgramTest, public testing::WithParamInterface<TypedCase> {};

TEST_P(FormField, StoresWhatIsTypedInItsOwnSetting) {
  const TypedCase& c = GetParam();
  RunLoop(ToField(c.Id) + "<AltD>" + c.Typed + AcceptAndLeave());
  JobSettings expected = Defaults();
  c.Change(expected);
  EXPECT_EQ(P->Settings, expected);
  const Console& atAccept = Rec.KeyWaits.at(Rec.KeyWaits.size() - 5);  // F10, then two keys per question
  EXPECT_EQ(RowText(atAccept, c.Row).substr(c.Col - 1, std::string(c.Shown).size()), c.Shown);
}

const TypedCase TypedCases[] = {
    {"input_file_keeps_its_case", 1, "Book.txt", [](JobSettings& s) { s.InputFile = "Book.txt"; }, 15, 3, "Book.txt"},
    {"output_file", 2, "out.TXT", [](JobSettings& s) { s.OutputFile = "out.TXT"; }, 15, 4, "out.TXT"},
    {"top_header", 3, "Top", [](JobSettings& s) { s.TopHeader = "Top"; }, 15, 6, "Top"},
    {"divider", 4, "61", [](JobSettings& s) { s.Divider = 61; }, 15, 7, "61 "},
    {"sub_header", 5, "Sub", [](JobSettings& s) { s.SubHeader = "Sub"; }, 15, 8, "Sub"},
    {"header_rows", 6, "7", [](JobSettings& s) { s.HeaderRows = 7; }, 15, 9, "7  "},
    {"header_margin", 7, "9", [](JobSettings& s) { s.HeaderMargin = 9; }, 15, 10, "9  "},
    {"even_letter_in_capitals", 8, "c", [](JobSettings& s) { s.EvenJustify = "C"; }, 45, 10, "C"},
    {"odd_letter_in_capitals", 9, "t", [](JobSettings& s) { s.OddJustify = "T"; }, 55, 10, "T"},
    {"body_length_30", 10, "30", [](JobSettings& s) { s.BodyLength = 30; }, 15, 12, "30 "},
    {"left_control_minus_60", 11, "-60", [](JobSettings& s) { s.LeftControl = -60; }, 15, 13, "-60"},
    {"left_control_60", 11, "60", [](JobSettings& s) { s.LeftControl = 60; }, 15, 13, "60 "},
    {"page_start_0", 12, "0", [](JobSettings& s) { s.PageStart = 0; }, 15, 14, "0"},
    {"page_start_65535", 12, "65535", [](JobSettings& s) { s.PageStart = 65535; }, 15, 14, "65535"},
    {"prefix", 13, "Page ", [](JobSettings& s) { s.PagePrefix = "Page "; }, 15, 15, "Page "},
    {"prefix_of_40_with_words", 13, "Page {page} of {pages}, printed {date}!",
     [](JobSettings& s) { s.PagePrefix = "Page {page} of {pages}, printed {date}!"; }, 15, 15,
     "Page {page} of {pages}, printed {date}!"},
    {"even_number_letter_in_capitals", 14, "p", [](JobSettings& s) { s.EvenNumberJustify = 'P'; }, 15, 17, "P"},
    {"odd_number_letter_in_capitals", 15, "d", [](JobSettings& s) { s.OddNumberJustify = 'D'; }, 15, 18, "D"},
    {"bottom_header", 16, "Bot", [](JobSettings& s) { s.BotHeader = "Bot"; }, 15, 20, "Bot"},
    {"foot_divider", 17, "42", [](JobSettings& s) { s.FootDivider = 42; }, 15, 21, "42 "},
    {"lines_per_page", 18, "0", [](JobSettings& s) { s.LinesPerPage = 0; }, 15, 22, "0 "},
    // An emptied letter field keeps the letter it stood for.
    {"emptied_even_letter", 8, "", [](JobSettings&) {}, 45, 10, " "},
    {"emptied_odd_letter", 9, "", [](JobSettings&) {}, 55, 10, " "},
    {"emptied_even_number_letter", 14, "", [](JobSettings&) {}, 15, 17, " "},
    {"emptied_odd_number_letter", 15, "", [](JobSettings&) {}, 15, 18, " "},
    // An emptied number field is let through and stores 0, below a range's
    // least too (a field showing 0 shows empty, and keeps its 0 so).
    {"emptied_header_rows", 6, "", [](JobSettings& s) { s.HeaderRows = 0; }, 15, 9, "   "},
    {"emptied_body_length", 10, "", [](JobSettings& s) { s.BodyLength = 0; }, 15, 12, "   "},
    {"emptied_page_start", 12, "", [](JobSettings& s) { s.PageStart = 0; }, 15, 14, "     "},
};

INSTANTIATE_TEST_SUITE_P(Table, FormField, testing::ValuesIn(TypedCases), ByName());

struct RefusedCase {
  const char* Name;
  int Id;
  const char* Typed;
  const char* Prompt;
};

class OutOfRange : public ProgramTest, public testing::WithParamInterface<RefusedCase> {};

// The range prompt comes up on row 24; Esc there brings the old value back,
// and the form is then accepted with it.
TEST_P(OutOfRange, IsRefusedWithTheRangePromptAndTheOldValueStays) {
  const RefusedCase& c = GetParam();
  RunLoop(ToField(c.Id) + "<AltD>" + c.Typed + "<F10><Esc>" + AcceptAndLeave());
  const Console& atPrompt = Rec.KeyWaits.at(Rec.KeyWaits.size() - 6);
  EXPECT_NE(RowText(atPrompt, 24).find(c.Prompt), std::string::npos) << RowText(atPrompt, 24);
  EXPECT_EQ(CellAttr(atPrompt, 1, 24), 0x4E);
  EXPECT_EQ(P->Settings, [] {
    JobSettings s = Defaults();
    return s;
  }());
}

const RefusedCase RefusedCases[] = {
    {"body_length_71", 10, "71", "Error value must be in the range 1 to 70 - press any key & correct"},
    {"body_length_0", 10, "0", "Error value must be in the range 1 to 70 - press any key & correct"},
    {"left_control_minus_61", 11, "-61", "Error value must be in the range -60 to 60 - press any key & correct"},
    {"left_control_61", 11, "61", "Error value must be in the range -60 to 60 - press any key & correct"},
    {"page_start_65536", 12, "65536", "Error value must be in the range 0 to 65535 - press any key & correct"},
    {"divider_32", 4, "32", "Error value must be in the range 33 to 255 - press any key & correct"},
    {"lines_per_page_81", 18, "81", "Error value must be in the range 0 to 80 - press any key & correct"},
};

INSTANTIATE_TEST_SUITE_P(Table, OutOfRange, testing::ValuesIn(RefusedCases), ByName());

// Alt-E answered Y empties every field and stores what it shows: the texts
// empty, the numbers 0 (shown empty). An emptied justify letter keeps its
// letter, as it does for Alt-D, and shows it when the form comes back.
TEST_F(ProgramTest, EraseAllLeavesEveryFieldEmptyAndStoresIt) {
  RunLoop("IN.TXT<Tab>OUT.TXT<Tab>Top<AltE>y<F10>" + std::string(Answer::EditAgain) + AcceptAndLeave());
  JobSettings erased = Defaults();
  erased.InputFile = erased.OutputFile = erased.TopHeader = erased.SubHeader = erased.PagePrefix = erased.BotHeader =
      "";
  erased.Divider = erased.HeaderRows = erased.HeaderMargin = erased.BodyLength = erased.FootDivider =
      erased.LinesPerPage = 0;
  erased.LeftControl = 0;
  erased.PageStart = 0;
  EXPECT_EQ(P->Settings, erased);
  const Console& form = Form(1);
  for (int row : {3, 4, 6, 7, 9, 12, 13, 14, 15, 20, 21, 22})
    EXPECT_EQ(RowText(form, row).substr(14), std::string(66, ' ')) << "row " << row;
  EXPECT_EQ(Trimmed(RowText(form, 10)), "Header marg                  Justify ..EVEN R    ODD  L");
}

// The fields form a ring: back from field 1 is field 18, on from 18 is 1.
TEST_F(ProgramTest, TheFieldsWrapAroundBetweenTheLastAndTheFirst) {
  RunLoop("<ShiftTab><AltD>70<Tab>Name<Up><Up><AltD>99" + AcceptAndLeave());
  EXPECT_EQ(P->Settings.LinesPerPage, 70);
  EXPECT_EQ(P->Settings.InputFile, "Name");
  EXPECT_EQ(P->Settings.FootDivider, 99);
}

struct LetterPlace {
  const char* Name;
  int Id, Col, Row;
  char Kept;  // the default letter
};

class EmptiedLetter : public ProgramTest, public testing::WithParamInterface<LetterPlace> {};

// Emptied and left, the field keeps its letter; when the form comes back it
// shows that letter rather than the emptied field.
TEST_P(EmptiedLetter, ShowsTheKeptLetterWhenTheFormComesBack) {
  const LetterPlace& c = GetParam();
  RunLoop(ToField(c.Id) + "<AltD><F10>" + Answer::EditAgain + AcceptAndLeave());
  EXPECT_EQ(RowText(Form(1), c.Row)[c.Col - 1], c.Kept);
  JobSettings defaults = Defaults();
  EXPECT_EQ(P->Settings, defaults);
}

INSTANTIATE_TEST_SUITE_P(Table, EmptiedLetter,
                         testing::Values(LetterPlace{"even", 8, 45, 10, 'R'}, LetterPlace{"odd", 9, 55, 10, 'L'},
                                         LetterPlace{"even_number", 14, 15, 17, 'L'},
                                         LetterPlace{"odd_number", 15, 15, 18, 'R'}),
                         ByName());

// --- F2: the preview -------------------------------------------------------------

// The keys of a script, for finding the wait at a key.
size_t KeyCount(std::string_view script) {
  HeadlessPlatform count;
  PushScript(count, script);
  return count.Keys.size();
}

bool IsPreview(const Console& shown) { return RowText(shown, 1).rfind("Preview ", 0) == 0; }

std::string Cells(const Console& c) { return std::string(c.Mem, c.Mem + ScreenBytes); }

// The form as it stood when F2 was pressed, cursor and all.
void ExpectSameForm(const Console& back, const Console& atF2) {
  EXPECT_EQ(ScreenKind(back), "form");
  EXPECT_EQ(Cells(back), Cells(atF2));
  EXPECT_EQ(CursorColumn(back), CursorColumn(atF2));
  EXPECT_EQ(CursorRow(back), CursorRow(atF2));
  EXPECT_EQ(ShapeOfCursor(back), ShapeOfCursor(atF2));
}

// F2 stores the field being edited and shows the pages of the form as it
// stands; Esc brings the form back as it was, the cursor in the middle of
// the field where it was left. Nothing is written.
TEST_F(ProgramTest, F2ShowsThePagesOfTheFormAsItStandsAndBringsItBack) {
  WriteBytes("IN.TXT", "first\r\nsecond\r\n");
  const auto files = FolderFiles();
  const std::string before = "IN.TXT<Tab><Tab>Hello<Left><Left>";
  RunLoop(before + "<F2><Esc>" + AcceptAndLeave());
  const size_t atF2 = KeyCount(before);
  ASSERT_GT(Rec.KeyWaits.size(), atF2 + 2);
  const Console& preview = Rec.KeyWaits[atF2 + 1];
  ASSERT_TRUE(IsPreview(preview)) << RowText(preview, 1);
  EXPECT_EQ(RowText(preview, 1).substr(0, 48), "Preview IN.TXT: page 1 of 1, no. 1, line 1 col 1");
  EXPECT_EQ(RowText(preview, 5), "     Hello" + std::string(70, ' '));
  EXPECT_EQ(RowText(preview, 9).substr(0, 7), "first  ");
  ExpectSameForm(Rec.KeyWaits[atF2 + 2], Rec.KeyWaits[atF2]);
  EXPECT_EQ(P->Settings.TopHeader, "Hello");
  EXPECT_EQ(FolderFiles(), files);
}

bool IsHelp(const Console& shown) { return RowText(shown, 1).rfind("LEAFTRIM - Help", 0) == 0; }

// F1 shows the help over the form, in any field and mid-value; Esc or F1
// brings the form back as it stood: the same field, cursor and typed value,
// neither stored nor checked (71 is out of range and gets no prompt).
TEST_F(ProgramTest, F1ShowsTheHelpAndBringsTheFormBackAsItStood) {
  const std::string before = ToField(10) + "<AltD>71<Left>";
  const std::string keys = before + "<F1><PgDn><F1>9<F1><Esc><AltD>40";
  RunLoop(keys + AcceptAndLeave());
  const size_t atF1 = KeyCount(before);
  EXPECT_TRUE(IsHelp(Rec.KeyWaits.at(atF1 + 1))) << RowText(Rec.KeyWaits.at(atF1 + 1), 1);
  EXPECT_TRUE(IsHelp(Rec.KeyWaits.at(atF1 + 2)));
  EXPECT_NE(RowText(Rec.KeyWaits.at(atF1 + 2), 1), RowText(Rec.KeyWaits.at(atF1 + 1), 1)) << "PgDn turned the page";
  ExpectSameForm(Rec.KeyWaits.at(atF1 + 3), Rec.KeyWaits.at(atF1));
  EXPECT_EQ(RowText(Rec.KeyWaits.at(atF1 + 3), 12).substr(14, 3), "71 ");
  // Typed on at the cursor: 7, 9, 1; then Esc leaves the help again.
  EXPECT_EQ(RowText(Rec.KeyWaits.at(atF1 + 4), 12).substr(14, 4), "791 ");
  EXPECT_TRUE(IsHelp(Rec.KeyWaits.at(atF1 + 5)));
  ExpectSameForm(Rec.KeyWaits.at(atF1 + 6), Rec.KeyWaits.at(atF1 + 4));
  EXPECT_EQ(P->Settings.BodyLength, 40);
}

// A value the field refuses gets its correction prompt, as Tab would, and
// no preview: Esc at the prompt brings the stored value back, and F2 then
// shows the pages.
TEST_F(ProgramTest, F2OnARefusedValueGivesTheCorrectionPromptAndNoPreview) {
  WriteBytes("IN.TXT", "first\r\n");
  const std::string before = "IN.TXT" + ToField(10) + "<AltD>71";
  RunLoop(before + "<F2><Esc><F2><Esc>" + AcceptAndLeave());
  const size_t atF2 = KeyCount(before);
  const Console& prompt = Rec.KeyWaits.at(atF2 + 1);
  EXPECT_FALSE(IsPreview(prompt));
  EXPECT_NE(RowText(prompt, 24).find("Error value must be in the range 1 to 70"), std::string::npos)
      << RowText(prompt, 24);
  EXPECT_EQ(ScreenKind(Rec.KeyWaits.at(atF2 + 2)), "form");
  EXPECT_TRUE(IsPreview(Rec.KeyWaits.at(atF2 + 3)));
  EXPECT_EQ(ScreenKind(Rec.KeyWaits.at(atF2 + 4)), "form");
  EXPECT_EQ(P->Settings.BodyLength, 50);
}

// An input the job would refuse gets the job's notice; the form comes back.
TEST_F(ProgramTest, F2WithAMissingInputShowsTheNoticeAndTheForm) {
  const auto files = FolderFiles();
  const std::string before = "NOPE.TXT";
  RunLoop(before + "<F2><Later>" + AcceptAndLeave());
  const size_t atF2 = KeyCount(before);
  bool noticed = false;
  const std::string notice = "NOPE.TXT NOT FOUND!";
  for (const RecordingPlatform::Wait& w : Rec.Waits)
    noticed |= w.Ms == 150 * notice.size() && RowText(w.Shown, 11).find(notice) != std::string::npos;
  EXPECT_TRUE(noticed);
  for (const Console& shown : Rec.KeyWaits) EXPECT_FALSE(IsPreview(shown));
  ExpectSameForm(Rec.KeyWaits.at(atF2 + 1), Rec.KeyWaits.at(atF2));
  EXPECT_EQ(FolderFiles(), files);
}

// The justify letters go through copies of their own until the form is
// left: the preview uses the letter the field holds now.
TEST_F(ProgramTest, F2UsesTheLettersTheFormShows) {
  WriteBytes("IN.TXT", "first\r\n");
  const std::string before = "IN.TXT<Tab><Tab>Mid" + std::string("<Tab><Tab><Tab><Tab><Tab><Tab>") + "<AltD>c";
  RunLoop(before + "<F2><Esc>" + AcceptAndLeave());
  const Console& preview = Rec.KeyWaits.at(KeyCount(before) + 1);
  ASSERT_TRUE(IsPreview(preview));
  EXPECT_EQ(RowText(preview, 5), std::string(5 + 28, ' ') + "Mid" + std::string(44, ' '));  // page 1 is odd
  EXPECT_EQ(P->Settings.OddJustify, "C");
}

// An output that is the input is no reason to refuse a preview: nothing is
// written. And after RESET the new fields take F2 as well.
TEST_F(ProgramTest, F2PreviewsAnInputThatIsTheOutputAndAfterAReset) {
  WriteBytes("IN.TXT", "first\r\n");
  const auto files = FolderFiles();
  const std::string before = "IN.TXT<Tab>IN.TXT";
  const std::string reset = std::string("<F10>") + Answer::No + Answer::Reset + "IN.TXT";
  RunLoop(before + "<F2><Esc>" + reset + "<F2><Esc>" + AcceptAndLeave());
  EXPECT_TRUE(IsPreview(Rec.KeyWaits.at(KeyCount(before) + 1)));
  EXPECT_TRUE(IsPreview(Rec.KeyWaits.at(KeyCount(before + "<F2><Esc>" + reset) + 1)));
  EXPECT_EQ(FolderFiles(), files);
}

// The program's format reaches the form's job and its preview: both show
// and write the same UTF-8 pages with LF line ends.
TEST_F(ProgramTest, TheFormsJobAndPreviewWriteAndShowThePagesInTheProgramsFormat) {
  P->Format = {PageEncoding::Utf8, PageLineEnds::Lf};
  WriteBytes("in.txt", "plain\r\ncaf\xC3\xA9\r\n");
  const std::string before = "in.txt<Tab>out.txt";
  RunLoop(before + "<F2><Esc><F10>" + Answer::Yes + Answer::Dos);
  const Console& preview = Rec.KeyWaits.at(KeyCount(before) + 1);
  EXPECT_EQ(RowText(preview, 5), "     " + std::string(60, '\xB0') + std::string(15, ' '));
  EXPECT_EQ(Trimmed(RowText(preview, 9)), "caf\x82");
  const std::string pages = ReadBytes("out.txt");
  std::string shades;
  for (int i = 0; i < 60; ++i) shades += "\u2591";
  EXPECT_EQ(pages.substr(0, 3 + 5 + shades.size() + 1), "\n\n\n     " + shades + "\n");
  EXPECT_NE(pages.find("\n\nplain\ncaf\xC3\xA9\n\n"), std::string::npos);
  EXPECT_EQ(pages.find('\r'), std::string::npos);
  EXPECT_EQ(pages.substr(pages.size() - 3), "1\n\f") << "a bare form feed ends the page";
}

}  // namespace
