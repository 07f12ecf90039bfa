/*
 * Keeps the options as rows of data, each with a function that reads its argument. A caller finds
 * a row and calls its Take, which checks the text and either writes it into a GivenLine or sets
 * problem and returns false. The takes judge one argument at a time and leave clashes between
 * options to CheckCombinations. Fixed holds the options written out by hand, and AllOptions adds
 * those of the settings table. Messages and help are built from the same rows, through Spelled,
 * NeedsOf and FixedOptionsUsage.
 */
#include "command/option_table.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <type_traits>

#include "command/named_layouts.h"
#include "command/option_table_internal.h"
#include "output/output_kinds.h"
#include "paper/paper_sizes.h"
#include "settings/settings_table.h"
#include "text/chars.h"

namespace {

using A = OptionArgument;
using U = OptionUse;
using Value = std::optional<std::string_view>;

// Where a take's member is: in what was given, in its command line or in
// the pages' format.
template <class T>
T& At(GivenLine& g, T GivenLine::*m) {
  return g.*m;
}
template <class T>
T& At(GivenLine& g, T CommandLine::*m) {
  return g.Line.*m;
}
template <class T>
T& At(GivenLine& g, T PageFormat::*m) {
  return g.Line.Format.*m;
}
template <class T>
T& At(GivenLine& g, T SheetFormat::*m) {
  return g.Line.Format.Sheet.*m;
}

// Member is a template argument, so each member yields a plain function that fits OptionRow::Take,
// where a lambda with captures would not. At finds the struct from the member pointer's class:
// &GivenLine::Run sets g.Run, &SheetFormat::Landscape sets g.Line.Format.Sheet.Landscape. The
// value is not read.
template <auto Member>
bool SetFlag(const OptionRow&, Value, GivenLine& g, std::string&) {
  At(g, Member) = true;
  return true;
}

// An empty name is none: it would read or write standard input or output.
bool HasName(const OptionRow& row, Value value, std::string& problem) {
  if (value && !value->empty()) return true;
  // For --output this reads "option --output (-o) needs a file name".
  problem = "option " + Spelled(row) + " needs " + NeedsOf(row);
  return false;
}

// Has records that the option was given, Name what it gave. Both are set only after the name has
// passed, so a refusal changes neither; a later name replaces an earlier one.
template <auto Has, auto Name>
bool SetName(const OptionRow& row, Value value, GivenLine& g, std::string& problem) {
  if (!HasName(row, value, problem)) return false;
  At(g, Has) = true;
  At(g, Name) = std::string(*value);
  return true;
}

// "cp437 or utf-8", "text, pdf or ps".
std::string Choices(std::span<const OptionWord> words) {
  // The separator goes before a word. With three words, index 1 gets ", " because 2 < 3, and index
  // 2 gets " or ".
  std::string text;
  for (size_t i = 0; i < words.size(); ++i)
    text += (i == 0 ? "" : i + 1 < words.size() ? ", " : " or ") + std::string(words[i].Word);
  return text;
}

// Takes value as one of the row's words; in capitals too, as UTF-8 is often
// spelled, and "utf8" for "utf-8", as most tools spell it.
bool TakeWord(const OptionRow& row, Value value, uint8_t& into, std::string& problem) {
  const std::string given(value.value_or(""));
  // Only the copy is lowered, so the message can quote the argument as it was typed. The row's
  // words must themselves be in lower case, or nothing would match them.
  std::string lower = given;
  for (char& c : lower) c = LowerAscii(c);
  if (lower == "utf8") lower = "utf-8";
  for (const OptionWord& w : row.Words)
    if (w.Word == lower) {
      into = w.Value;
      return true;
    }
  problem = "option " + Spelled(row) + " takes " + Choices(row.Words) + ", not '" + given + "'";
  return false;
}

// Writes the member only when the argument is one of the row's words; otherwise the member keeps
// what it had and problem lists the words.
template <auto Member>
bool SetWord(const OptionRow& row, Value value, GivenLine& g, std::string& problem) {
  uint8_t word = 0;
  if (!TakeWord(row, value, word, problem)) return false;
  // At returns a reference, so the reference is stripped to get the member's own type. The cast
  // then undoes the narrowing to eight bits that Word did when the table was built.
  At(g, Member) = static_cast<std::remove_reference_t<decltype(At(g, Member))>>(word);
  return true;
}

constexpr OptionWord EncodingWords[] = {Word("cp437", PageEncoding::Cp437), Word("utf-8", PageEncoding::Utf8)};
constexpr OptionWord LineEndWords[] = {Word("crlf", PageLineEnds::CrLf), Word("lf", PageLineEnds::Lf)};
// Numbers held as words, because the allowed values are no range: --nup=3 is refused with "takes
// 1, 2 or 4, not '3'".
constexpr OptionWord UpWords[] = {Word("1", 1), Word("2", 2), Word("4", 4)};

// --format: what the pages are written as, by the output kinds' words.
constexpr auto KindWords = [] {
  // Filled at compile time from OutputKinds, so a kind added there is accepted by --format and
  // named in its refusals with no change here. The help text in the --format row is written by
  // hand and does not follow.
  std::array<OptionWord, OutputKindCount> words{};
  for (size_t i = 0; i < OutputKindCount; ++i) words[i] = Word(OutputKinds[i].Word, OutputKinds[i].Kind);
  return words;
}();
bool TakeFormat(const OptionRow& row, Value value, GivenLine& g, std::string& problem) {
  return SetWord<&PageFormat::Kind>(row, value, g, problem);
}

// A whole number from low to high, as an option's argument.
bool TakeNumber(const OptionRow& row, std::string_view value, unsigned low, unsigned high, unsigned& into,
                std::string& problem) {
  unsigned n = 0;
  // from_chars skips no blanks, takes no sign for an unsigned number and reports overflow or
  // missing digits in ec. The test of end refuses trailing text: "12x" stops at the x, short of
  // the end. into is written only when everything holds.
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
  if (ec == std::errc() && end == value.data() + value.size() && n >= low && n <= high) {
    into = n;
    return true;
  }
  problem = "option " + Spelled(row) + " takes a number from " + std::to_string(low) + " to " + std::to_string(high) +
            ", not '" + std::string(value) + "'";
  return false;
}

// --line-numbers: every line numbered, or every STEP-th.
constexpr unsigned MaxNumberStep = 9999;
bool TakeLineNumbers(const OptionRow& row, Value value, GivenLine& g, std::string& problem) {
  unsigned step = 1;
  // Without an argument nothing is parsed and the step stays 1, which numbers every line.
  // --line-numbers=5 gives 5, and 0 is refused, so this never stores a step of zero. MaxNumberStep
  // fits in 16 bits, so the cast below loses nothing.
  if (value && !TakeNumber(row, *value, 1, MaxNumberStep, step, problem)) return false;
  g.Line.Format.NumberStep = static_cast<uint16_t>(step);
  return true;
}

constexpr OptionWord WrapWords[] = {Word("cut", WrapMode::Cut), Word("char", WrapMode::Char),
                                    Word("word", WrapMode::Word)};

bool TakeWidth(const OptionRow& row, Value value, GivenLine& g, std::string& problem) {
  unsigned width = 0;
  // A missing argument is read as empty text, which TakeNumber refuses. The cast below keeps the
  // number whole only as long as MaxSettingText fits in eight bits.
  if (!TakeNumber(row, value.value_or(""), MinWrapWidth, MaxSettingText, width, problem)) return false;
  g.Line.Format.Width = static_cast<uint8_t>(width);
  return true;
}

// -i as often as it is given; "-" once, as standard input is read once.
bool TakeInput(const OptionRow& row, Value value, GivenLine& g, std::string& problem) {
  if (!HasName(row, value, problem)) return false;
  // A second "-" is added like any other name; CheckCombinations counts them later and refuses the
  // line.
  g.Line.Inputs.emplace_back(*value);
  return true;
}

bool TakeStdinName(const OptionRow& row, Value value, GivenLine& g, std::string& problem) {
  if (!HasName(row, value, problem)) return false;
  g.Line.StdinName = std::string(*value);
  return true;
}

constexpr OptionWord AlignWords[] = {Word("page", FileAlign::Page), Word("odd", FileAlign::Odd)};
constexpr OptionWord NumberingWords[] = {Word("file", PageNumbering::File), Word("job", PageNumbering::Job)};

// The IPP keywords of sides, which the option's words are.
constexpr OptionWord SidesWords[] = {Word("one-sided", 0), Word("two-sided-long-edge", 1),
                                     Word("two-sided-short-edge", 2)};
bool TakeSides(const OptionRow& row, Value value, GivenLine& g, std::string& problem) {
  uint8_t word = 0;
  if (!TakeWord(row, value, word, problem)) return false;
  // Each word's value in SidesWords is its own index, which leads back to the table's spelling:
  // "Two-Sided-Long-Edge" gives 1 and so the lower-case keyword. Reordering the words without
  // renumbering them would pass on the wrong one.
  g.Line.PrintWith.push_back({"sides", std::string(SidesWords[word].Word)});
  return true;
}

bool TakeSettings(const OptionRow& row, Value value, GivenLine& g, std::string& problem) {
  if (!HasName(row, value, problem)) return false;
  // Added rather than replacing an earlier one, so that CheckCombinations can see two settings
  // files and name both. The false marks a file's name, where TakeLayout's true marks a layout's
  // name that has yet to be turned into a file.
  g.Settings.push_back({std::string(*value), false});
  return true;
}

bool TakeLayout(const OptionRow&, Value value, GivenLine& g, std::string& problem) {
  const std::string_view name = value.value_or("");
  // The first part of the if stores the answer and the second tests it: an empty text means the
  // name will do. The message is passed on as LayoutNameProblem words it, without the option's
  // name put before it.
  if (problem = LayoutNameProblem(name); !problem.empty()) return false;
  g.Settings.push_back({std::string(name), true});
  return true;
}

// A setting's value is read in the locale's encoding, which is looked up
// only once the options are read.
bool TakeSettingText(const OptionRow& row, Value value, GivenLine& g, std::string&) {
  // One function serves all the settings' rows, and a row holds no index, so the setting is found
  // again by its option's name. A setting without an option has a null Option, which must be
  // tested before a string_view is made of it. The text is stored unchecked, so this take never
  // refuses.
  for (uint8_t i = 0; i < SettingCount; ++i)
    if (const char* option = SettingsTable()[i].Option; option && std::string_view(option) == row.Long)
      g.SettingTexts.push_back({i, std::string(value.value_or(""))});
  return true;
}

// The sheets' takes: what was wrong says what the option takes.
bool Refuse(const OptionRow& row, Value value, std::string_view wanted, std::string& problem) {
  // Returns false so that a take can end with "return Refuse(...)". For --font-size=x the problem
  // is "option --font-size takes points from 1 to 72, not 'x'".
  problem =
      "option " + Spelled(row) + " takes " + std::string(wanted) + ", not '" + std::string(value.value_or("")) + "'";
  return false;
}

bool TakePaper(const OptionRow& row, Value value, GivenLine& g, std::string& problem) {
  std::string name(value.value_or(""));
  for (char& c : name) c = LowerAscii(c);
  std::string why;
  // There are two kinds of refusal. When PaperNamed fills in why, that reason is given; an empty
  // name, which is never looked up, and a name refused without a reason get the list of what the
  // option takes.
  if (name.empty() || !PaperNamed(name, &why)) {
    if (!why.empty()) {
      problem = "option " + Spelled(row) + ": " + why;
      return false;
    }
    return Refuse(row, value, "a paper the system knows (a4, letter, a5, legal, ...), WxHmm or WxHin", problem);
  }
  // The lowered name is kept, so "A4" is stored as "a4"; a refusal above quotes the argument as
  // typed.
  g.Line.Format.Paper = name;
  return true;
}

bool TakeFontSize(const OptionRow& row, Value value, GivenLine& g, std::string& problem) {
  // The limits stand both in this call and in the words of the refusal, so a change to one needs
  // the other. The same goes for TakeBinding.
  if (!ReadMeasure(value.value_or(""), 1, 72, g.Line.Format.Sheet.FontSize))
    return Refuse(row, value, "points from 1 to 72", problem);
  return true;
}

bool TakeFit(const OptionRow& row, Value value, GivenLine& g, std::string& problem) {
  SheetFormat& sheet = g.Line.Format.Sheet;
  // One argument fills two fields, columns first: 132x66 asks for 132 columns and 66 rows.
  if (!ReadGridSize(value.value_or(""), sheet.FitColumns, sheet.FitRows))
    return Refuse(row, value, "COLSxROWS such as 132x66", problem);
  return true;
}

bool TakeMargins(const OptionRow& row, Value value, GivenLine& g, std::string& problem) {
  if (!ReadMargins(value.value_or(""), g.Line.Format.Sheet.Margins))
    return Refuse(row, value, "L,R,T,B in millimetres (each 0 to 100)", problem);
  return true;
}

bool TakeBinding(const OptionRow& row, Value value, GivenLine& g, std::string& problem) {
  if (!ReadMeasure(value.value_or(""), 0, 100, g.Line.Format.Sheet.Binding))
    return Refuse(row, value, "millimetres from 0 to 100", problem);
  return true;
}

bool TakePages(const OptionRow& row, Value value, GivenLine& g, std::string& problem) {
  std::string wanted;
  const std::optional<PageSelection> pages = ReadPageSelection(value.value_or(""), wanted);
  // wanted comes back in one of two forms. A text starting with "a list" says what the option
  // takes and fits Refuse's sentence; anything else is a message of its own and follows a colon.
  // The choice hangs on those opening words, so rewording them in ReadPageSelection changes the
  // branch taken here.
  if (!pages && wanted.starts_with("a list")) return Refuse(row, value, wanted, problem);
  if (!pages) {
    problem = "option " + Spelled(row) + ": " + wanted;
    return false;
  }
  g.Line.Format.Sheet.Pages = *pages;
  return true;
}

// The designated initializers must follow the order of OptionRow's members. What a row leaves out
// keeps its default: no argument, usable with and without --run, given once, and not kept in a
// settings file. A row with Words needs no Needs, as NeedsOf lists the words. The array is
// constexpr so that EachArgumentIsNamed can check it while compiling.
constexpr OptionRow Fixed[] = {
    {.Long = "run",
     .Short = 'r',
     .Help = "run the saved job without the screen",
     .Use = U::Action,
     .Take = SetFlag<&GivenLine::Run>},
    {.Long = "input",
     .Short = 'i',
     .Argument = A::Required,
     .Value = "NAME",
     .Help = "read NAME instead of the saved input file\n"
             "(\"-\": standard input); given again, or\n"
             "after \"--\", one job of many files",
     .Use = U::Run,
     .Needs = "a file name",
     .Repeats = true,
     .Take = TakeInput},
    {.Long = "stdin-name",
     .Argument = A::Required,
     .Value = "NAME",
     .Help = "standard input's {file} and {name} in the\n"
             "headers (default: \"-\")",
     .Use = U::Run,
     .Needs = "a name",
     .Take = TakeStdinName},
    {.Long = "output",
     .Short = 'o',
     .Argument = A::Required,
     .Value = "NAME",
     .Help = "write NAME instead of the saved output file\n"
             "(\"-\": standard output)",
     .Use = U::Run,
     .Needs = "a file name",
     .Take = SetName<&CommandLine::HasOutput, &CommandLine::Output>},
    {.Long = "overwrite",
     .Help = "an output file that exists is emptied first (a\n"
             "document replaces it once it is whole)",
     .Use = U::Run,
     .Take = SetFlag<&GivenLine::Overwrite>},
    {.Long = "append",
     .Help = "an output file that exists is appended to (its old\n"
             "text ends at a Ctrl-Z in its last 128 bytes)",
     .Use = U::Run,
     .Take = SetFlag<&GivenLine::Append>},
    {.Long = "quiet", .Short = 'q', .Help = "no progress line", .Use = U::Run, .Take = SetFlag<&CommandLine::Quiet>},
    {.Long = "encoding",
     .Argument = A::Required,
     .Value = "ENC",
     .Help = "the characters of the pages: cp437 (code page 437,\n"
             "the default) or utf-8 (the same characters in UTF-8)",
     .Words = EncodingWords,
     .InSettingsFile = true,
     .Take = SetWord<&PageFormat::Encoding>},
    {.Long = "line-ends",
     .Argument = A::Required,
     .Value = "END",
     .Help = "the end of each line of the pages: crlf (CR LF, the\n"
             "default) or lf",
     .Words = LineEndWords,
     .InSettingsFile = true,
     .Take = SetWord<&PageFormat::LineEnds>},
    {.Long = "format",
     .Argument = A::Required,
     .Value = "FMT",
     .Help = "what the pages are written as: text (the default),\n"
             "pdf or ps (PostScript); without it an output name\n"
             "ending in .pdf or .ps gives that",
     .Words = KindWords,
     .InSettingsFile = true,
     .Take = TakeFormat},
    {.Long = "paper",
     .Argument = A::Required,
     .Value = "P",
     .Help = "the paper of a PDF or PostScript: any the system\n"
             "knows (a4, letter, a5, legal, ...), or WxHmm, WxHin\n"
             "(default: $PAPERSIZE, else /etc/papersize)",
     .Needs = "a paper",
     .InSettingsFile = true,
     .Take = TakePaper},
    {.Long = "landscape",
     .Help = "the sheet turned, wider than high",
     .InSettingsFile = true,
     .Take = SetFlag<&SheetFormat::Landscape>},
    {.Long = "nup",
     .Argument = A::Required,
     .Value = "N",
     .Help = "job pages to a sheet: 1, 2 (side by side on a\n"
             "landscape sheet) or 4 (2 x 2)",
     .Words = UpWords,
     .InSettingsFile = true,
     .Take = SetWord<&SheetFormat::Up>},
    {.Long = "borders",
     .Help = "a thin frame round each page",
     .InSettingsFile = true,
     .Take = SetFlag<&SheetFormat::Borders>},
    {.Long = "font-size",
     .Argument = A::Required,
     .Value = "PT",
     .Help = "the text's size in points (default: as large as\n"
             "the sheet allows, at most 12)",
     .Needs = "a size in points",
     .InSettingsFile = true,
     .Take = TakeFontSize},
    {.Long = "fit",
     .Argument = A::Required,
     .Value = "CxR",
     .Help = "a page's grid at least C columns and R rows",
     .Needs = "COLSxROWS",
     .InSettingsFile = true,
     .Take = TakeFit},
    {.Long = "margins",
     .Argument = A::Required,
     .Value = "L,R,T,B",
     .Help = "the sheet's margins in mm (default: 12.7 each)",
     .Needs = "four margins",
     .InSettingsFile = true,
     .Take = TakeMargins},
    {.Long = "binding",
     .Argument = A::Required,
     .Value = "MM",
     .Help = "mm more on the inner margin: left on odd sheets,\n"
             "right on even",
     .Needs = "millimetres",
     .InSettingsFile = true,
     .Take = TakeBinding},
    {.Long = "pages",
     .Argument = A::Required,
     .Value = "LIST",
     .Help = "only these pages of the job: 3-7,10,15- by their\n"
             "place (1 the first), or odd or even sheets",
     .Needs = "a list of pages",
     .InSettingsFile = true,
     .Take = TakePages},
    {.Long = "line-numbers",
     .Argument = A::Optional,
     .Value = "N",
     .Help = "each input line's number before it; every\n"
             "N-th shown, the others blank (default: each)",
     .InSettingsFile = true,
     .Take = TakeLineNumbers},
    {.Long = "wrap",
     .Argument = A::Required,
     .Value = "MODE",
     .Help = "a body line wider than --width: cut (the default),\n"
             "char (broken at the width) or word (at the last\n"
             "blank before it)",
     .Words = WrapWords,
     .InSettingsFile = true,
     .Take = SetWord<&PageFormat::Wrap>},
    {.Long = "width",
     .Argument = A::Required,
     .Value = "N",
     .Help = "the columns of the body's text that --wrap keeps\n"
             "(20 to 255, default 80)",
     .Needs = "a number",
     .InSettingsFile = true,
     .Take = TakeWidth},
    {.Long = "strip",
     .Help = "text pages drop terminal colour and overstrike\n"
             "(documents always do)",
     .InSettingsFile = true,
     .Take = SetFlag<&PageFormat::Strip>},
    {.Long = "file-align",
     .Argument = A::Required,
     .Value = "WHERE",
     .Help = "where each file of many starts: page (a new\n"
             "page, the default) or odd (an odd page, a blank\n"
             "page before it where needed)",
     .Words = AlignWords,
     .InSettingsFile = true,
     .Take = SetWord<&PageFormat::Align>},
    {.Long = "number-pages",
     .Argument = A::Required,
     .Value = "BY",
     .Help = "the number at the foot counts the pages of each\n"
             "file (file, the default) or of the job (job)",
     .Words = NumberingWords,
     .InSettingsFile = true,
     .Take = SetWord<&PageFormat::Numbering>},
    {.Long = "print",
     .Short = 'P',
     .Argument = A::Optional,
     .Value = "QUEUE",
     .Help = "send the pages to the printer QUEUE (-P QUEUE), or to\n"
             "the default destination, instead of writing them;\n"
             "a PDF unless --format says text or ps",
     .Use = U::Run,
     .Needs = "a destination's name",
     .Take = TakePrint},
    {.Long = "copies",
     .Argument = A::Required,
     .Value = "N",
     .Help = "print N copies (with --print or the output PRN)",
     .Needs = "a number",
     .Take = TakeCopies},
    {.Long = "sides",
     .Argument = A::Required,
     .Value = "SIDES",
     .Help = "print on one-sided, two-sided-long-edge or\n"
             "two-sided-short-edge paper",
     .Words = SidesWords,
     .Take = TakeSides},
    {.Long = "print-option",
     .Argument = A::Required,
     .Value = "NAME=VALUE",
     .Help = "a job attribute for the printer, as lp -o takes it\n"
             "(may be given more than once)",
     .Needs = "NAME=VALUE",
     .Repeats = true,
     .Take = TakePrintOption},
    {.Long = "settings",
     .Argument = A::Required,
     .Value = "FILE",
     .Help = "the settings file FILE instead of leaftrim.dat",
     .Needs = "a file name",
     .Take = TakeSettings},
    {.Long = "layout",
     .Argument = A::Required,
     .Value = "NAME",
     .Help = "the named layout NAME, kept in ~/.config/leaftrim",
     .Needs = "a name",
     .Take = TakeLayout},
    {.Long = "layouts",
     .Help = "list the named layouts, one a line",
     .Use = U::Action,
     .Take = SetFlag<&GivenLine::Layouts>},
    {.Long = "printers",
     .Help = "list the printers' destinations, one a line: name,\n"
             "* for the default, state",
     .Use = U::Action,
     .Take = SetFlag<&GivenLine::Printers>},
    {.Long = "help", .Short = 'h', .Help = "this text", .Use = U::Action, .Take = SetFlag<&GivenLine::Help>},
    {.Long = "version", .Short = 'V', .Help = "the version", .Use = U::Action, .Take = SetFlag<&GivenLine::Version>},
};

// Two rules for a row: it names an argument exactly when it takes one, and a required argument has
// either Needs or Words, not both and not neither. --format has words and no Needs, so the two
// empty() results differ and it passes; a row with both would have them equal and fail. An
// optional argument is free to have neither, as with --line-numbers. The rows that AllOptions adds
// are made at run time and are not checked here.
constexpr bool EachArgumentIsNamed() {
  for (const OptionRow& row : Fixed)
    if ((row.Argument == A::None) != row.Value.empty() ||
        (row.Argument == A::Required && row.Needs.empty() == row.Words.empty()))
      return false;
  return true;
}
static_assert(EachArgumentIsNamed(), "an option with an argument names it, and what it lacks without one it needs");

// The argument as --help shows it after the option: a short option's as -i
// takes it, after a space; a long one's after "=".
std::string ArgumentShown(const OptionRow& row) {
  switch (row.Argument) {
    case A::None: return "";
    case A::Required: return (row.Short ? " " : "=") + std::string(row.Value);
    case A::Optional: return "[=" + std::string(row.Value) + "]";
  }
  // Reached only by a value outside the enum; it gives every path a return.
  return "";
}

// Counted from zero: 23 characters go before the help, which so starts in the 24th column.
constexpr size_t HelpColumn = 23;

}  // namespace

std::span<const OptionRow> FixedOptions() { return Fixed; }

std::span<const OptionRow> AllOptions() {
  // Built once, on the first call, and never changed after, so pointers to its rows, such as those
  // KeptRow returns, stay valid for as long as the program runs. The fixed rows are copied in, so
  // a row here and its twin in FixedOptions() have different addresses: compare options by name.
  static const std::vector<OptionRow> all = [] {
    std::vector<OptionRow> rows(std::begin(Fixed), std::end(Fixed));
    // These rows leave InSettingsFile false, so KeptRow does not find them and a settings file's
    // option lines cannot name them. Long has to be the entry's own option name, because
    // TakeSettingText searches the settings table by it.
    for (const SettingEntry& e : SettingsTable())
      if (e.Option)
        rows.push_back({.Long = e.Option,
                        .Argument = A::Required,
                        .Value = OptionValue(e),
                        .Help = e.Help,
                        .Needs = "a value",
                        .Take = TakeSettingText});
    return rows;
  }();
  return all;
}

// Take in option_lines.cpp cuts "option " and this text off the front of a problem to put the
// line's number there instead. A take's message should therefore start with exactly these words;
// one that does not is shown whole after a colon.
std::string Spelled(const OptionRow& row) {
  std::string text = std::string("--") + row.Long;
  if (row.Short) text += std::string(" (-") + row.Short + ")";
  return text;
}

// Words win over Needs, so the message follows the table of words. An optional argument with
// neither, such as that of --line-numbers, gives an empty text.
std::string NeedsOf(const OptionRow& row) { return row.Words.empty() ? std::string(row.Needs) : Choices(row.Words); }

std::string FixedOptionsUsage() {
  std::string text;
  for (const OptionRow& row : Fixed) {
    // Four blanks stand in for "-x, " so that the long names line up. "  -r, --run" has 11
    // characters and shares its line with the help; "      --line-numbers[=N]" has 24, and 24 + 2
    // > 23 puts it on a line of its own. The 2 keeps at least two blanks between an option and its
    // help.
    std::string line = std::string("  ") + (row.Short ? std::string("-") + row.Short + ", " : "    ") + "--" +
                       row.Long + ArgumentShown(row);
    // An option too long for the column has its help on the lines below.
    if (line.size() + 2 > HelpColumn) {
      text += line + "\n";
      line.clear();
    }
    // Pads a short option to the column, or makes a full indent of the line just cleared. It never
    // cuts text, since what is left here has at most 21 characters.
    line.resize(HelpColumn, ' ');
    // One pass for each line of help. The first pass prints the option, or the blank indent, in
    // front; the later ones print blanks. On the last line find gives npos, so substr takes the
    // rest and the loop ends, which also means that an empty help still prints one line.
    for (std::string_view help = row.Help;;) {
      const size_t end = help.find('\n');
      text += line + std::string(help.substr(0, end)) + "\n";
      if (end == std::string_view::npos) break;
      help.remove_prefix(end + 1);
      line.assign(HelpColumn, ' ');
    }
  }
  return text;
}
