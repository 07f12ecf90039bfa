// `leaftrim --run`: the built program in a scratch folder, with its exit
// code, standard output, standard error and the files it leaves.
#include "command/run_job_command.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "files/textfile.h"
#include "settings/job_settings.h"
#include "settings/settings_file.h"
#include "support/answers.h"
#include "support/case_name.h"
#include "support/job_fixture.h"
#include "support/job_layouts.h"
#include "support/key_script.h"
#include "support/page_formats.h"
#include "support/pages.h"
#include "support/pdf_tools.h"
#include "support/program_run.h"
#include "support/scratch_dir.h"
#include "support/settings_fixture.h"
#include "support/utf8.h"

namespace {

using Args = std::vector<std::string>;
namespace fs = std::filesystem;

// Lines "line 1 ..." to "line n ...", ended by CR LF and LF in turn.
std::string Text(int lines) {
  std::string text;
  for (int i = 1; i <= lines; ++i) text += "line " + std::to_string(i) + " of the text" + (i % 2 ? "\r\n" : "\n");
  return text;
}

std::string Rep(size_t n, char c) { return std::string(n, c); }
std::string Reps(size_t n, const std::string& s) {
  std::string all;
  for (size_t i = 0; i < n; ++i) all += s;
  return all;
}

// --- The same pages as the form's job ------------------------------------------

// A layout, or a case of the suite's own: an output already there, what
// the command line says of the input after the pages, a UTF-8 line's cut.
struct BothPathsCase : JobLayout {
  std::string OldOutput = "";  // not empty: the output holds this, and both append to it
  // What the command line says after the pages, "UNIT" standing for the
  // unit of the cut (characters, or bytes in UTF-8).
  std::string Notes = "";
};

const BothPathsCase OwnCases[] = {
    {{"long lines", [](JobSettings&) {},
      "short\r\n" + Rep(254, 'a') + "\r\n" + Rep(255, 'b') + "\r\n" + Rep(256, 'c') + "\r\n" + Rep(70000, 'd') + "\n"},
     "",
     "leaftrim: 2 lines were cut at 255 UNIT, the first at line 4; --wrap=word keeps them whole\n"},
    {{"append onto a file with a 26 in its tail", [](JobSettings&) {}, Text(70)},
     "old pages\r\n" + Rep(200, 'o') +
         "\r\nkept\x1A"
         "cut from here\r\n"},
    {{"left control cuts UTF-8 characters", [](JobSettings& s) { s.LeftControl = -2; },
      "plain first line\r\ncaf\xC3\xA9\r\n\xE2\x82\xAC"
      "5\r\n" +
          Text(60)}},
};

const std::vector<BothPathsCase> BothPathsCases = WithJobLayouts(OwnCases);

struct BothPaths : JobTest, testing::WithParamInterface<std::tuple<BothPathsCase, FormatCase>> {};

// The settings file is loaded as the form loads it and its job run headless,
// with APPEND answered where the output exists; the command line runs the
// same file into an output of its own. Both write the pages in the format
// the command line asks for.
TEST_P(BothPaths, WriteTheSamePages) {
  const auto& [c, pages] = GetParam();
  format = pages.Format;
  JobSettings saved = Defaults();
  saved.InputFile = "IN.TXT";
  saved.OutputFile = "FORM.OUT";
  c.Apply(saved);
  WriteSettingsFile(saved, "layout.dat");
  WriteBytes("IN.TXT", c.Input);
  Args args = {"--run", "layout.dat", "-o", "CLI.OUT"};
  if (!c.OldOutput.empty()) {
    WriteBytes("FORM.OUT", c.OldOutput);
    WriteBytes("CLI.OUT", c.OldOutput);
    PushScript(p, Answer::Append);
    args.push_back("--append");
  }
  args.insert(args.end(), pages.Options.begin(), pages.Options.end());

  ReadSettingsFile(io, input, "layout.dat", s);
  ASSERT_EQ(s, saved);
  Run();
  const ProgramResult r = RunProgram(args);

  EXPECT_TRUE(r.Exited);
  EXPECT_EQ(r.Code, 0);
  EXPECT_EQ(r.Out, "");
  std::string notes = c.Notes;
  if (const size_t unit = notes.find("UNIT"); unit != std::string::npos)
    notes.replace(unit, 4, format.Encoding == PageEncoding::Utf8 ? "bytes" : "characters");
  EXPECT_EQ(r.Err, notes);
  const std::string form = ReadBytes("FORM.OUT"), cli = ReadBytes("CLI.OUT");
  EXPECT_GT(form.size(), c.OldOutput.size() + 400);  // a page at least
  EXPECT_TRUE(cli == form) << "command line " << cli.size() << " bytes, form " << form.size() << " bytes";
  // In the format asked for: UTF-8 text gives UTF-8 pages, LF leaves no CR.
  if (c.OldOutput.empty()) {
    EXPECT_EQ(cli.find('\r') == std::string::npos, pages.Format.LineEnds == PageLineEnds::Lf);
    if (pages.Format.Encoding == PageEncoding::Utf8) {
      EXPECT_TRUE(IsUtf8(cli));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Table, BothPaths,
                         testing::Combine(testing::ValuesIn(BothPathsCases), testing::ValuesIn(AllFormats)), ByName());

// --- Refusals --------------------------------------------------------------------

// The folder of a run: IN.TXT ("hello"), OUT.TXT ("old") and layout.dat,
// the defaults with IN.TXT as input and NEW.OUT as output.
struct CommandTest : testing::Test {
  WorkIn here;
  void SetUp() override {
    WriteBytes("IN.TXT", "hello\r\n");
    WriteBytes("OUT.TXT", "old\r\n");
    WriteSettingsFile(Saved("IN.TXT", "NEW.OUT"), "layout.dat");
  }
  static JobSettings Saved(const std::string& in, const std::string& out) {
    JobSettings s = Defaults();
    s.InputFile = in;
    s.OutputFile = out;
    return s;
  }
};

struct RefusalCase {
  const char* Name;
  std::function<void()> Setup;
  Args Arguments;
  std::string Input;    // standard input
  std::string Message;  // after "leaftrim: "
};

// Writes layout.dat as the default file with IN.TXT as its input and line
// holding text.
std::function<void()> LayoutWithLine(SettingsLine line, std::string text) {
  return [line, text] { WriteBytes("layout.dat", Join(DefaultFileWith({{InputLine, "IN.TXT"}, {line, text}}))); };
}

std::function<void()> LayoutWithLines(std::initializer_list<std::pair<SettingsLine, std::string>> changes) {
  Lines file = DefaultFileWith(changes);
  file[InputLine] = "IN.TXT";
  return [file] { WriteBytes("layout.dat", Join(file)); };
}

// Writes layout.dat as the default file with IN.TXT as its input, then
// lines after its 18.
std::function<void()> LayoutWithOptionLines(Lines after) {
  return [after] {
    Lines file = DefaultFileWith({{InputLine, "IN.TXT"}});
    file.insert(file.end(), after.begin(), after.end());
    WriteBytes("layout.dat", Join(file));
  };
}

const std::string NotPlain = "; a first line holds only characters 32 to 126";
// A first line that a UTF-8 job would take.
const std::string TakenAsUtf8 = "; --encoding=utf-8 takes it";
const std::string NotUtf8Text = "; with --encoding=utf-8 a first line is UTF-8 with no control character but tab";
const std::string NotDocumentText = "; a document's first line is UTF-8 with no control character but tab";

const RefusalCase RefusalCases[] = {
    {"missing input", [] {}, {"-r", "layout.dat", "-i", "NONE.TXT"}, "", "NONE.TXT: No such file or directory"},
    {"control characters in the name",
     [] {},
     {"-r", "layout.dat", "-i", "in\ntxt\x1B[2J"},
     "",
     "in\\ntxt\\x1B[2J: No such file or directory"},
    {"input in a missing folder",
     [] {},
     {"-r", "layout.dat", "-i", "NOWHERE/IN.TXT"},
     "",
     "NOWHERE/IN.TXT: No such file or directory"},
    {"input is a folder",
     [] { fs::create_directory("DIR"); },
     {"-r", "layout.dat", "-i", "DIR"},
     "",
     "DIR: Is a directory"},
    {"input whose first read fails",
     [] {},
     {"-r", "layout.dat", "-i", "/proc/self/mem"},
     "",
     "/proc/self/mem: Input/output error"},
    {"empty input",
     [] { WriteBytes("EMPTY.TXT", ""); },
     {"-r", "layout.dat", "-i", "EMPTY.TXT"},
     "",
     "EMPTY.TXT: the input is empty"},
    {"input of only the end mark",
     [] {
       WriteBytes("EOT.TXT",
                  "\x1A"
                  "after\r\n");
     },
     {"-r", "layout.dat", "-i", "EOT.TXT"},
     "",
     "EOT.TXT: the input is empty"},
    {"tab in the first line",
     [] { WriteBytes("TAB.TXT", "a\tb\r\nplain\r\n"); },
     {"-r", "layout.dat", "-i", "TAB.TXT"},
     "",
     "TAB.TXT: the first line holds character 9 in column 2" + TakenAsUtf8},
    {"graphic in the first line",
     [] { WriteBytes("G.TXT", "abc\xB0\r\n"); },
     {"-r", "layout.dat", "-i", "G.TXT"},
     "",
     "G.TXT: the first line holds character 176 in column 4" + NotPlain},
    {"empty standard input", [] {}, {"-r", "layout.dat", "-i", "-"}, "", "standard input: the input is empty"},
    {"UTF-8 for a code page 437 job",
     [] { WriteBytes("U.TXT", "Sebastian Dr\xC3\xB6ge\r\n"); },
     {"-r", "layout.dat", "-i", "U.TXT"},
     "",
     "U.TXT: the first line holds character 195 in column 13" + TakenAsUtf8},
    {"code page 437 for a UTF-8 job",
     [] { WriteBytes("G.TXT", "abc\xB0\r\n"); },
     {"-r", "layout.dat", "-i", "G.TXT", "--encoding=utf-8"},
     "",
     "G.TXT: the first line holds byte 176 in column 4, not UTF-8" + NotUtf8Text},
    {"control character for a UTF-8 job",
     [] { WriteBytes("C.TXT", "caf\xC3\xA9\fpage\r\n"); },
     {"-r", "layout.dat", "-i", "C.TXT", "--encoding=utf8"},
     "",
     "C.TXT: the first line holds control character 12 in column 5" + NotUtf8Text},
    // A document reads its body as UTF-8, so no --encoding lifts a refusal.
    {"code page 437 for a document",
     [] { WriteBytes("G.TXT", "abc\xB0\r\n"); },
     {"-r", "layout.dat", "-i", "G.TXT", "-o", "G.PDF"},
     "",
     "G.TXT: the first line holds byte 176 in column 4, not UTF-8" + NotDocumentText},
    {"control character for a document",
     [] { WriteBytes("C.TXT", "caf\xC3\xA9\fpage\r\n"); },
     {"-r", "layout.dat", "-i", "C.TXT", "-o", "C.ps"},
     "",
     "C.TXT: the first line holds control character 12 in column 5" + NotDocumentText},
    {"control character for a document by its format",
     [] {
       WriteBytes("C.TXT",
                  "a\x01"
                  "b\r\n");
     },
     {"-r", "layout.dat", "-i", "C.TXT", "-o", "C.OUT", "--format=pdf", "--encoding=utf-8"},
     "",
     "C.TXT: the first line holds control character 1 in column 2" + NotDocumentText},
    {"form feed first on standard input",
     [] {},
     {"-r", "layout.dat", "-i", "-", "-o", "-"},
     "\fpage\r\n",
     "standard input: the first line holds character 12 in column 1" + NotPlain},
    {"output named as the input",
     [] {},
     {"-r", "layout.dat", "-o", "IN.TXT"},
     "",
     "IN.TXT: the output is the input file"},
    {"output named through the folder, with overwrite",
     [] {},
     {"-r", "layout.dat", "-o", "./IN.TXT", "--overwrite"},
     "",
     "./IN.TXT: the output is the input file"},
    {"output is a hard link to the input",
     [] { fs::create_hard_link("IN.TXT", "LINK.TXT"); },
     {"-r", "layout.dat", "-o", "LINK.TXT", "--append"},
     "",
     "LINK.TXT: the output is the input file"},
    {"output exists",
     [] {},
     {"-r", "layout.dat", "-o", "OUT.TXT"},
     "",
     "OUT.TXT: the output exists (give --overwrite or --append to write it)"},
    {"saved output exists",
     [] { WriteSettingsFile(CommandTest::Saved("IN.TXT", "OUT.TXT"), "layout.dat"); },
     {"-r", "layout.dat"},
     "",
     "OUT.TXT: the output exists (give --overwrite or --append to write it)"},
    {"output is a folder",
     [] { fs::create_directory("DIR"); },
     {"-r", "layout.dat", "-o", "DIR"},
     "",
     "DIR: Is a directory"},
    {"output folder overwritten",
     [] { fs::create_directory("DIR"); },
     {"-r", "layout.dat", "-o", "DIR", "--overwrite"},
     "",
     "DIR: Is a directory"},
    {"output folder appended to",
     [] { fs::create_directory("DIR"); },
     {"-r", "layout.dat", "-o", "DIR", "--append"},
     "",
     "DIR: Is a directory"},
    {"output is a link to a folder",
     [] {
       fs::create_directory("DIR");
       fs::create_directory_symlink("DIR", "LINK");
     },
     {"-r", "layout.dat", "-o", "LINK", "--overwrite"},
     "",
     "LINK: Is a directory"},
    {"saved output is a folder",
     [] {
       fs::create_directory("DIR");
       WriteSettingsFile(CommandTest::Saved("IN.TXT", "DIR"), "layout.dat");
     },
     {"-r", "layout.dat", "--overwrite"},
     "",
     "DIR: Is a directory"},
    {"a document into a folder",
     [] { fs::create_directory("d.pdf"); },
     {"-r", "layout.dat", "-o", "d.pdf", "--overwrite"},
     "",
     "d.pdf: Is a directory"},
    {"output is a link to nowhere",
     [] { fs::create_symlink("NOWHERE.TXT", "DANGLING"); },
     {"-r", "layout.dat", "-o", "DANGLING"},
     "",
     "DANGLING: the output exists (give --overwrite or --append to write it)"},
    {"output is read-only",
     [] { fs::permissions("OUT.TXT", fs::perms::owner_read); },
     {"-r", "layout.dat", "-o", "OUT.TXT"},
     "",
     "OUT.TXT: the output exists (give --overwrite or --append to write it)"},
    {"settings file is a device",
     [] {},
     {"-r", "/dev/zero"},
     "",
     "/dev/zero: the settings file is a character device, not a regular file"},
    {"settings file is a folder",
     [] { fs::create_directory("DIR"); },
     {"-r", "DIR"},
     "",
     "DIR: the settings file is a folder, not a regular file"},
    {"saved input name empty",
     [] { WriteSettingsFile(CommandTest::Saved("", "NEW.OUT"), "none.dat"); },
     {"-r", "none.dat"},
     "",
     "none.dat: names no input file (give one with --input)"},
    {"missing settings file", [] {}, {"-r", "none.dat"}, "", "none.dat: No such file or directory"},
    {"missing settings file, the input given",
     [] {},
     {"-r", "none.dat", "-i", "IN.TXT"},
     "",
     "none.dat: No such file or directory"},
    {"no settings file and no input",
     [] {},
     {"-r", "-o", "NEW.OUT"},
     "",
     "no settings file: no input file (give one with --input)"},
    {"a number out of its field's range",
     LayoutWithLine(BodyLengthLine, "200"),
     {"-r", "layout.dat"},
     "",
     "layout.dat: line 10 (body length): 200 is not in 1 to 70"},
    {"a number past its setting's bits",  // the form would show 44
     LayoutWithLine(HeaderRowsLine, "300"),
     {"-r", "layout.dat"},
     "",
     "layout.dat: line 6 (header rows): 300 is not in 0 to 60"},
    {"a divider below 33",
     LayoutWithLine(DividerLine, "32"),
     {"-r", "layout.dat"},
     "",
     "layout.dat: line 4 (divider): 32 is not in 33 to 255"},
    {"a left shift below its range",
     LayoutWithLine(LeftControlLine, "-61"),
     {"-r", "layout.dat"},
     "",
     "layout.dat: line 11 (left shift): -61 is not in -60 to 60"},
    {"a number in hex, which the field does not take",
     LayoutWithLine(LeftControlLine, "-$3D"),
     {"-r", "layout.dat"},
     "",
     "layout.dat: line 11 (left shift): '-$3D' is not a number"},
    {"a number longer than its field",
     LayoutWithLine(BodyLengthLine, "0050"),
     {"-r", "layout.dat"},
     "",
     "layout.dat: line 10 (body length): '0050' is longer than the field's 3 characters"},
    {"a number line's control characters escaped",
     LayoutWithLine(BodyLengthLine, "5\x1B"),
     {"-r", "layout.dat"},
     "",
     "layout.dat: line 10 (body length): '5\\x1B' is not a number"},
    {"an empty number line",
     LayoutWithLine(FootDividerLine, " "),
     {"-r", "layout.dat"},
     "",
     "layout.dat: line 17 (foot divider) holds no number"},
    {"a number that does not read",
     [] { WriteBytes("bad.dat", "IN.TXT\r\nNEW.OUT\r\n\r\n176\r\n\r\n3x\r\n5\r\nL\r\nR\r\n50\r\n"); },
     {"-r", "bad.dat"},
     "",
     "bad.dat: line 6 (header rows): '3x' is not a number"},
    {"a settings line past 64 KB",
     [] { WriteBytes("long.dat", "IN.TXT\r\nNEW.OUT\r\n" + Rep(1 << 20, 'h') + "\r\n176\r\n"); },
     {"-r", "long.dat"},
     "",
     "long.dat: line 3 (top header) is longer than 64 KB"},
    {"17 lines",
     [] {
       Lines file = DefaultFileWith({{InputLine, "IN.TXT"}});
       file.pop_back();
       WriteBytes("layout.dat", Join(file));
     },
     {"-r", "layout.dat", "-o", "-"},
     "",
     "layout.dat: line 18 (page length) is missing"},
    // A cut file names the first line it lacks by its setting's name.
    {"an empty settings file",
     [] { WriteBytes("layout.dat", ""); },
     {"-r", "layout.dat", "-o", "-"},
     "",
     "layout.dat: line 1 (input file) is missing"},
    {"one line",
     [] { WriteBytes("layout.dat", "IN.TXT\r\n"); },
     {"-r", "layout.dat", "-o", "-"},
     "",
     "layout.dat: line 2 (output file) is missing"},
    {"13 lines",
     [] {
       Lines file = DefaultFileWith({{InputLine, "IN.TXT"}});
       file.resize(13);
       WriteBytes("layout.dat", Join(file));
     },
     {"-r", "layout.dat", "-o", "-"},
     "",
     "layout.dat: line 14 (odd number justify) is missing"},
    {"the options do not mend the file",
     LayoutWithLine(BodyLengthLine, "0"),
     {"-r", "layout.dat", "--body-length=20"},
     "",
     "layout.dat: line 10 (body length): 0 is not in 1 to 70"},
    // The option lines after the 18 are refused as a bad number is.
    {"an option line of no option",
     LayoutWithOptionLines({"format=pdf", "colour=red"}),
     {"-r", "layout.dat", "-o", "-"},
     "",
     "layout.dat: line 20: 'colour' is no option of a settings file"},
    {"an option line with a bad value",
     LayoutWithOptionLines({"encoding=latin1"}),
     {"-r", "layout.dat", "-o", "-"},
     "",
     "layout.dat: line 19 (encoding) takes cp437 or utf-8, not 'latin1'"},
    {"an option line the command line gives is still read",
     LayoutWithOptionLines({"paper=a99"}),
     {"-r", "layout.dat", "-o", "-", "--encoding=utf-8"},
     "",
     "layout.dat: line 19 (paper) takes a paper the system knows (a4, letter, a5, legal, ...), WxHmm or WxHin, not "
     "'a99'"},
    // A text given where a settings file belongs, as other formatters take
    // one: the refusal says how to lay it out.
    {"a text for the settings file",
     [] { WriteBytes("notes.txt", "Notes\nBuy milk.\nCall Anna\nabout the trip\nand the tickets.\n"); },
     {"-r", "notes.txt"},
     "",
     "notes.txt: line 4 (divider): 'about the trip' is longer than the field's 3 characters; it is a text, not "
     "settings: to lay it out give -i notes.txt"},
    {"a text where the settings file belongs",
     [] { WriteBytes("notes.txt", "Dear all,\n\nthe third line\nthe fourth line\nand\nmore words\n"); },
     {"-r", "notes.txt"},
     "",
     "notes.txt: line 4 (divider): 'the fourth line' is longer than the field's 3 characters; it is a text, not "
     "settings: to lay it out give -i notes.txt"},
    {"a long text with a number in it for the settings file",
     [] { WriteBytes("my notes", "a\nb\nc\n12\ne\nf\ng\nh\ni\nj\nk\nl\n"); },
     {"-r", "my notes"},
     "",
     "my notes: line 4 (divider): 12 is not in 33 to 255; it is a text, not settings: to lay it out give -i "
     "'my notes'"},
    {"a settings file with two bad numbers is no text",
     LayoutWithLines({{DividerLine, "x"}, {HeaderRowsLine, "y"}}),
     {"-r", "layout.dat"},
     "",
     "layout.dat: line 4 (divider): 'x' is not a number"},
    {"output name too long",
     [] {},
     {"-r", "layout.dat", "-o", Rep(4096, 'n')},
     "",
     Rep(4096, 'n') + ": the name is longer than 4095 characters"},
    {"input name too long",
     [] {},
     {"-r", "layout.dat", "-i", Rep(2000, 'n') + "/" + Rep(2095, 'n')},
     "",
     Rep(2000, 'n') + "/" + Rep(2095, 'n') + ": the name is longer than 4095 characters"},
};

struct Refusals : CommandTest, testing::WithParamInterface<RefusalCase> {};

TEST_P(Refusals, NameTheFileAndTheReasonAndTouchNothing) {
  const RefusalCase& c = GetParam();
  c.Setup();
  const auto before = FolderFiles();
  const ProgramResult r = RunProgram(c.Arguments, c.Input);
  EXPECT_TRUE(r.Exited);
  EXPECT_EQ(r.Code, RefusedExitCode);
  EXPECT_EQ(r.Out, "");
  EXPECT_EQ(r.Err, "leaftrim: " + c.Message + "\n");
  EXPECT_EQ(FolderFiles(), before);
}

INSTANTIATE_TEST_SUITE_P(Table, Refusals, testing::ValuesIn(RefusalCases), ByName());

// A SOURCE_DATE_EPOCH that names no time is refused before anything is
// read or written, by a run and by the form, whatever the job's words: the
// pages would be dated by the clock instead, and be other bytes next time.
struct SourceDateRefusalCase {
  const char* Name;
  const char* Value;
  std::string Shown;  // the value as the message quotes it
};

const SourceDateRefusalCase SourceDateRefusalCases[] = {
    {"a negative number", "-1", "-1"},
    {"past the year 9999", "253402300800", "253402300800"},
    {"a control character", "5\x1b", "5\\x1B"},
};

struct SourceDateRefusals : CommandTest, testing::WithParamInterface<SourceDateRefusalCase> {};

TEST_P(SourceDateRefusals, StopTheRunAndTheFormBeforeTheyStart) {
  const SourceDateRefusalCase& c = GetParam();
  const auto before = FolderFiles();
  setenv("SOURCE_DATE_EPOCH", c.Value, 1);
  ProgramRun form;
  form.NoTerminal = true;  // the form would fail without one, had it started
  const ProgramResult runs[] = {RunProgram(Args{"-r", "layout.dat"}),
                                RunProgram(Args{"-r", "layout.dat", "-o", "NEW.PDF"}), RunProgram(form)};
  unsetenv("SOURCE_DATE_EPOCH");
  for (const ProgramResult& r : runs) {
    EXPECT_EQ(r.Code, RefusedExitCode);
    EXPECT_EQ(r.Err,
              "leaftrim: SOURCE_DATE_EPOCH: '" + c.Shown + "' is not a number of seconds from 0 to 253402300799\n");
  }
  EXPECT_EQ(FolderFiles(), before);
}

INSTANTIATE_TEST_SUITE_P(Table, SourceDateRefusals, testing::ValuesIn(SourceDateRefusalCases), ByName());

// Names as long as real paths are: the settings file, the input and the
// output each over 79 characters, in a folder whose own name is 100.
TEST_F(CommandTest, LongNamesAreUsedWhole) {
  const std::string folder = Rep(100, 'f') + "/";
  fs::create_directory(folder);
  const std::string settings = folder + Rep(90, 's') + ".dat", in = folder + Rep(90, 'i') + ".txt",
                    out = folder + Rep(90, 'o') + ".out";
  WriteSettingsFile(Saved(in, out), settings);
  WriteBytes(in, "whole\r\n");
  const ProgramResult r = RunProgram({"-r", settings});
  EXPECT_EQ(r.Code, 0) << r.Err;
  EXPECT_EQ(ReadBytes(out), DefaultPages({"whole"}));
}

// A FIFO is read once by --run, as a pipe is: as the input it works; as
// the settings file, which could be fed for ever, it is refused at once.
TEST_F(CommandTest, AFifoIsAnInputButNoSettingsFile) {
  ScratchDir fifos;  // apart, so that no check of the folder reads them
  const std::string in = fifos.File("in"), settings = fifos.File("settings");
  ASSERT_EQ(mkfifo(in.c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(settings.c_str(), 0600), 0);
  const ProgramResult refused = RunProgram({"-r", settings});
  EXPECT_EQ(refused.Code, RefusedExitCode);
  EXPECT_EQ(refused.Err, "leaftrim: " + settings + ": the settings file is a FIFO, not a regular file\n");

  const std::string text = Text(3000);
  std::thread writer([&] { WriteBytes(in, text); });
  const ProgramResult r = RunProgram({"-r", "layout.dat", "-i", in, "-o", "-"});
  writer.join();
  EXPECT_EQ(r.Code, 0) << r.Err;
  EXPECT_TRUE(r.Out == PagesOf(text));
}

// A layout's option lines give the pages' format as the options do; the
// command line's own win over them.
struct LayoutFormatCase {
  const char* Name;
  Lines After;  // the lines after the 18
  Args Extra;   // on the command line
  Args Same;    // the options that give the same pages
};

const LayoutFormatCase LayoutFormatCases[] = {
    {"utf-8 and lf", {"encoding=utf-8", "line-ends=lf"}, {}, {"--encoding=utf-8", "--line-ends=lf"}},
    {"a document", {"format=pdf", "paper=letter"}, {}, {"--format=pdf", "--paper=letter"}},
    {"the command line wins", {"format=pdf", "line-ends=lf"}, {"--format=text"}, {"--line-ends=lf"}},
    {"files on odd pages, numbered through the job",
     {"file-align=odd", "number-pages=job"},
     {"-i", "IN.TXT", "-i", "IN.TXT"},
     {"-i", "IN.TXT", "-i", "IN.TXT", "--file-align=odd", "--number-pages=job"}},
};

struct LayoutFormats : CommandTest, testing::WithParamInterface<LayoutFormatCase> {};

TEST_P(LayoutFormats, AreTheOptionsOfTheRun) {
  const LayoutFormatCase& c = GetParam();
  WriteBytes("IN.TXT", "a plain first line\r\ncaf\xC3\xA9 au lait\r\n" + Text(70));
  Args kept = {"-r", "layout.dat", "-o", "KEPT.OUT"};
  kept.insert(kept.end(), c.Extra.begin(), c.Extra.end());
  Args given = {"-r", "layout.dat", "-o", "GIVEN.OUT"};
  given.insert(given.end(), c.Same.begin(), c.Same.end());
  // A document dates itself: both by the same time.
  const auto run = [](const Args& args) {
    ProgramRun dated;
    dated.Args = args;
    dated.Env = {"SOURCE_DATE_EPOCH=1700000000"};
    return RunProgram(dated);
  };
  ASSERT_EQ(run(given).Code, 0);
  LayoutWithOptionLines(c.After)();
  const ProgramResult r = run(kept);
  EXPECT_EQ(r.Code, 0) << r.Err;
  const std::string keptPages = ReadBytes("KEPT.OUT"), givenPages = ReadBytes("GIVEN.OUT");
  EXPECT_GT(keptPages.size(), 400u);
  EXPECT_TRUE(keptPages == givenPages) << "kept " << keptPages.size() << " bytes, given " << givenPages.size();
}

INSTANTIATE_TEST_SUITE_P(Table, LayoutFormats, testing::ValuesIn(LayoutFormatCases), ByName());

// Text of this machine passes the first-line test of a UTF-8 job: letters
// beyond ASCII, a byte-order mark, a tab.
TEST_F(CommandTest, AUtf8JobTakesAFirstLineOfUtf8) {
  const std::string text = "\xEF\xBB\xBFSebastian Dr\xC3\xB6ge\t2026\r\nsecond\r\n";
  WriteBytes("U.TXT", text);
  const ProgramResult r = RunProgram({"-r", "layout.dat", "-i", "U.TXT", "-o", "-", "--encoding=utf-8"});
  EXPECT_EQ(r.Code, 0) << r.Err;
  EXPECT_NE(r.Out.find("\r\n\xEF\xBB\xBFSebastian Dr\xC3\xB6ge\t2026\r\nsecond\r\n"), std::string::npos);
}

// A document reads its body as UTF-8 where it is: a first line of UTF-8
// passes as in a UTF-8 job, without --encoding, and is drawn as it is.
struct DocumentFirstLineCase {
  const char* Name;
  Args Extra;
  const char* Output;
};

const DocumentFirstLineCase DocumentFirstLineCases[] = {
    {"a PDF by its name", {}, "U.PDF"},
    {"a PDF by its format", {"--format=pdf"}, "U.OUT"},
    {"a PDF in a UTF-8 job", {"--encoding=utf-8"}, "u.pdf"},
};

struct DocumentFirstLines : CommandTest, testing::WithParamInterface<DocumentFirstLineCase> {};

TEST_P(DocumentFirstLines, TakeUtf8) {
  const DocumentFirstLineCase& c = GetParam();
  WriteBytes("U.TXT",
             "Gr\xC3\xB6\xC3\x9F"
             "e \xE2\x80\x94 \xE2\x82\xAC\t5\r\nsecond\r\n");
  Args args = {"-r", "layout.dat", "-i", "U.TXT", "-o", c.Output};
  args.insert(args.end(), c.Extra.begin(), c.Extra.end());
  const ProgramResult r = RunProgram(args);
  ASSERT_EQ(r.Code, 0) << r.Err;
  EXPECT_EQ(r.Err, "");
  const std::vector<std::string> lines = PageTextLines(c.Output, 1);
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "Gr\xC3\xB6\xC3\x9F"
                      "e \xE2\x80\x94 \xE2\x82\xAC 5"),
            lines.end())
      << testing::PrintToString(lines);
}

INSTANTIATE_TEST_SUITE_P(Table, DocumentFirstLines, testing::ValuesIn(DocumentFirstLineCases), ByName());

// Texts of UTF-8 (the settings file's text=utf-8) in a UTF-8 job: written
// as they are, justified by the columns their characters take.
struct Utf8TextCase {
  const char* Name;
  std::initializer_list<std::pair<SettingsLine, std::string>> Changes;
  std::string Line;    // a line the pages hold
  bool Marked = true;  // the file says text=utf-8
  Args More = {};      // files of the job after the layout's input
};

const std::string Dash = "\xE2\x80\x94", Euro = "\xE2\x82\xAC",
                  Size =
                      "Gr\xC3\xB6\xC3\x9F"
                      "e";
const std::string Margin(5, ' ');

const Utf8TextCase Utf8TextCases[] = {
    {"left",
     {{TopHeaderLine, Size + " " + Dash + " " + Euro}},
     Margin + Size + " " + Dash + " " + Euro + std::string(51, ' ')},
    {"centred by its columns",
     {{TopHeaderLine, Size + " " + Dash + " " + Euro}, {OddJustifyLine, "C"}},
     Margin + std::string(25, ' ') + Size + " " + Dash + " " + Euro + std::string(26, ' ')},
    {"right by its columns", {{SubHeaderLine, Size}, {OddJustifyLine, "R"}}, Margin + std::string(55, ' ') + Size},
    {"a wide character takes two columns",
     {{BotHeaderLine, "\xE6\xBC\xA2\xE5\xAD\x97"}, {OddJustifyLine, "R"}},
     Margin + std::string(56, ' ') + "\xE6\xBC\xA2\xE5\xAD\x97"},
    {"the prefix before the number",
     {{PagePrefixLine, "Seite " + Dash + " "}},
     Margin + std::string(51, ' ') + "Seite " + Dash + " 1"},
    {"header words in UTF-8",
     {{TopHeaderLine, Dash + " {name} " + Dash}, {InputLine, Size + ".txt"}},
     Margin + Dash + " " + Size + ".txt " + Dash + std::string(47, ' ')},
    {"words keep their characters around code page 437 texts",
     {{TopHeaderLine, "\x94 {name}"}, {InputLine, Dash + ".txt"}},
     Margin + "\xC3\xB6 " + Dash + ".txt" + std::string(53, ' '),
     false},
    // A job of many files fills in each file's words.
    {"a second file's words in UTF-8",
     {{TopHeaderLine, Dash + " {name}"}, {InputLine, "a.txt"}},
     Margin + Dash + " " + Size + ".txt" + std::string(49, ' '),
     true,
     {Size + ".txt"}},
    {"a second file's words around code page 437 texts",
     {{TopHeaderLine, "\x94 {name} {jobpage}"}, {InputLine, "a.txt"}},
     Margin + "\xC3\xB6 " + Dash + ".txt 2" + std::string(51, ' '),
     false,
     {Dash + ".txt"}},
    {"dividers stay their glyphs", {{TopHeaderLine, Euro}}, Margin + Reps(60, "\xE2\x96\x91")},  // 176
};

struct Utf8Texts : CommandTest, testing::WithParamInterface<Utf8TextCase> {};

TEST_P(Utf8Texts, AreWrittenAsTheyAreInAUtf8Job) {
  const Utf8TextCase& c = GetParam();
  Lines file = DefaultFileWith(c.Changes);
  if (file[InputLine].empty()) file[InputLine] = "IN.TXT";
  if (c.Marked) file.push_back("text=utf-8");
  WriteBytes("layout.dat", Join(file));
  WriteBytes(file[InputLine], "hello\r\n");
  ProgramRun run;
  run.Args = {"-r", "layout.dat", "-o", "-", "--encoding=utf-8"};
  if (!c.More.empty()) run.Args.insert(run.Args.end(), {"-i", file[InputLine]});
  for (const std::string& more : c.More) {
    WriteBytes(more, "hello\r\n");
    run.Args.insert(run.Args.end(), {"-i", more});
  }
  run.Env = {"LC_ALL=C.UTF-8"};
  const ProgramResult r = RunProgram(run);
  ASSERT_EQ(r.Code, 0) << r.Err;
  EXPECT_NE(("\r\n" + r.Out).find("\r\n" + c.Line + "\r\n"), std::string::npos) << r.Out;
}

INSTANTIATE_TEST_SUITE_P(Table, Utf8Texts, testing::ValuesIn(Utf8TextCases), ByName());

// The same texts in a document, read back as its reader sees them; a code
// page 437 text job takes them only where the code page has their
// characters.
TEST_F(CommandTest, Utf8TextsReachADocumentAndACodePageJobOnlyInItsCharacters) {
  Lines file = DefaultFileWith({{InputLine, "IN.TXT"}, {TopHeaderLine, Size + " " + Dash + " " + Euro}});
  file.push_back("text=utf-8");
  WriteBytes("layout.dat", Join(file));
  ProgramResult r = RunProgram({"-r", "layout.dat", "-o", "OUT.PDF"});
  ASSERT_EQ(r.Code, 0) << r.Err;
  const std::vector<std::string> lines = PageTextLines("OUT.PDF", 1);
  EXPECT_NE(std::find(lines.begin(), lines.end(), " " + Size + " " + Dash + " " + Euro), lines.end())
      << testing::PrintToString(lines);

  r = RunProgram({"-r", "layout.dat", "-o", "OUT.TXT", "--overwrite"});
  EXPECT_EQ(r.Code, RefusedExitCode);
  EXPECT_EQ(r.Err, "leaftrim: layout.dat: top header: '" + Dash +
                       "' (U+2014) is not in code page 437; --encoding=utf-8 or a document takes it\n");
  EXPECT_EQ(ReadBytes("OUT.TXT"), "old\r\n");

  file[TopHeaderLine] = Size;  // o umlaut and sharp s are code page 437's
  WriteBytes("layout.dat", Join(file));
  r = RunProgram({"-r", "layout.dat", "-o", "OUT.TXT", "--overwrite"});
  ASSERT_EQ(r.Code, 0) << r.Err;
  EXPECT_NE(ReadBytes("OUT.TXT").find(Margin +
                                      "Gr\x94\xE1"
                                      "e" +
                                      std::string(55, ' ') + "\r\n"),
            std::string::npos);
}

// A FIFO or a device is written to, not replaced: no --overwrite is asked
// for, and --append just writes (there is no tail to cut). The FIFO's reader
// takes what arrives.
struct StreamOutputCase {
  const char* Name;
  Args Extra;
};

const StreamOutputCase StreamOutputCases[] = {
    {"without an option", {}},
    {"with --append", {"--append"}},
    {"with --overwrite", {"--overwrite"}},
};

struct StreamOutputs : CommandTest, testing::WithParamInterface<StreamOutputCase> {};

TEST_P(StreamOutputs, AreWrittenWithoutAskingOrCutting) {
  const StreamOutputCase& c = GetParam();
  ScratchDir fifos;  // apart, so that no check of the folder reads them
  const std::string fifo = fifos.File("pages");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  fs::create_symlink("/dev/null", "NULL.OUT");
  for (const std::string& out : {std::string("/dev/null"), std::string("NULL.OUT")}) {
    Args args = {"-r", "layout.dat", "-o", out};
    args.insert(args.end(), c.Extra.begin(), c.Extra.end());
    const ProgramResult r = RunProgram(args);
    EXPECT_EQ(r.Code, 0) << out << ": " << r.Err;
    EXPECT_EQ(r.Err, "") << out;
  }
  std::string got;
  std::thread reader([&] { got = ReadBytes(fifo); });
  Args args = {"-r", "layout.dat", "-o", fifo};
  args.insert(args.end(), c.Extra.begin(), c.Extra.end());
  const ProgramResult r = RunProgram(args);
  reader.join();
  EXPECT_EQ(r.Code, 0) << r.Err;
  EXPECT_EQ(got, DefaultPages({"hello"}));
}

INSTANTIATE_TEST_SUITE_P(Table, StreamOutputs, testing::ValuesIn(StreamOutputCases), ByName());

TEST_F(CommandTest, ASocketOutputIsRefused) {
  ScratchDir sockets;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = sockets.File("socket");
  ASSERT_LT(path.size(), sizeof address.sun_path);
  path.copy(address.sun_path, path.size());
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_EQ(bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  const ProgramResult r = RunProgram({"-r", "layout.dat", "-o", path, "--overwrite"});
  close(sock);
  EXPECT_EQ(r.Code, RefusedExitCode);
  EXPECT_EQ(r.Err, "leaftrim: " + path + ": the output is a socket, which cannot be opened as a file\n");
}

// A document is no text for a terminal: on standard output it is refused
// while that is one (a pipe takes it: APdfOnStandardOutputIsTheSameDocument),
// before anything is written; text pages go there as ever.
struct TerminalOutputCase {
  const char* Name;
  std::function<void()> Setup;
  Args Arguments;
  int Code;
  std::string Err;
};

const std::string NoDocumentOnATerminal =
    "leaftrim: a document is not written to a terminal; name an output or redirect\n";

const TerminalOutputCase TerminalOutputCases[] = {
    {"a PDF", [] {}, {"-r", "layout.dat", "-o", "-", "--format=pdf"}, RefusedExitCode, NoDocumentOnATerminal},
    {"a PostScript document",
     [] {},
     {"-r", "layout.dat", "-o", "-", "--format=ps"},
     RefusedExitCode,
     NoDocumentOnATerminal},
    {"a PDF to the saved standard output",
     [] { WriteSettingsFile(CommandTest::Saved("IN.TXT", ""), "layout.dat"); },
     {"-r", "layout.dat", "--format=pdf"},
     RefusedExitCode,
     NoDocumentOnATerminal},
    {"text pages", [] {}, {"-r", "layout.dat", "-o", "-"}, 0, ""},
};

struct TerminalOutputs : CommandTest, testing::WithParamInterface<TerminalOutputCase> {};

TEST_P(TerminalOutputs, TakeTextPagesButNoDocument) {
  const TerminalOutputCase& c = GetParam();
  c.Setup();
  const auto before = FolderFiles();
  ProgramRun run;
  run.Args = c.Arguments;
  run.OutputTerminal = true;
  const ProgramResult r = RunProgram(run);
  EXPECT_TRUE(r.Exited);
  EXPECT_EQ(r.Code, c.Code);
  EXPECT_EQ(r.Err, c.Err);
  EXPECT_TRUE(r.Out == (c.Code == 0 ? DefaultPages({"hello"}) : "")) << r.Out.size() << " bytes on the terminal";
  EXPECT_EQ(FolderFiles(), before);
}

INSTANTIATE_TEST_SUITE_P(Table, TerminalOutputs, testing::ValuesIn(TerminalOutputCases), ByName());

// Standard input that is the output file, by its redirection.
TEST_F(CommandTest, StandardInputThatIsTheOutputIsRefused) {
  ProgramRun run;
  run.Args = {"-r", "layout.dat", "-i", "-", "-o", "OUT.TXT", "--append"};
  run.InputFrom = "OUT.TXT";
  const ProgramResult r = RunProgram(run);
  EXPECT_EQ(r.Code, RefusedExitCode);
  EXPECT_EQ(r.Err, "leaftrim: OUT.TXT: the output is the input file\n");
  EXPECT_EQ(ReadBytes("OUT.TXT"), "old\r\n");
}

// --- Standard input and output ------------------------------------------------------

struct StreamCase {
  const char* Name;
  Args Arguments;
  bool FromStandardInput;  // the text comes on standard input; else it is IN.TXT
  bool ToStandardOutput;   // the pages go to standard output; else to PAGES.OUT
};

const StreamCase StreamCases[] = {
    {"input from standard input", {"-r", "layout.dat", "-i", "-", "-o", "PAGES.OUT"}, true, false},
    {"output to standard output", {"-r", "layout.dat", "-o", "-"}, false, true},
    {"both standard streams", {"-r", "layout.dat", "-i", "-", "-o", "-"}, true, true},
    {"empty saved output name", {"-r", "stdout.dat"}, false, true},
};

struct Streams : CommandTest, testing::WithParamInterface<StreamCase> {};

// A text larger than a pipe holds and than the read buffer, whose first line
// is longer than the 255 characters looked at: it all arrives in the pages.
TEST_P(Streams, CarryTheTextAndThePages) {
  const StreamCase& c = GetParam();
  const std::string text = Rep(300, 'f') + "\tpast the look\r\n" + Text(20000);
  WriteBytes("IN.TXT", text);
  WriteSettingsFile(Saved("IN.TXT", ""), "stdout.dat");
  const ProgramResult r = RunProgram(c.Arguments, c.FromStandardInput ? text : "");
  EXPECT_EQ(r.Code, 0);
  EXPECT_EQ(r.Err, "leaftrim: 1 line was cut at 255 characters, the first at line 1; --wrap=word keeps them whole\n");
  const std::string pages = c.ToStandardOutput ? r.Out : ReadBytes("PAGES.OUT");
  EXPECT_TRUE(pages == PagesOf(text)) << pages.size() << " bytes of pages";
  if (!c.ToStandardOutput) {
    EXPECT_EQ(r.Out, "");
  }
}

INSTANTIATE_TEST_SUITE_P(Table, Streams, testing::ValuesIn(StreamCases), ByName());

TEST_F(CommandTest, StandardInputFromARegularFileIsReadWhole) {
  const std::string text = Text(300);
  WriteBytes("TEXT.TXT", text);
  ProgramRun run;
  run.Args = {"-r", "layout.dat", "-i", "-", "-o", "-"};
  run.InputFrom = "TEXT.TXT";
  const ProgramResult r = RunProgram(run);
  EXPECT_EQ(r.Code, 0);
  EXPECT_TRUE(r.Out == PagesOf(text));
}

// --- An output that exists -----------------------------------------------------------

struct ExistingCase {
  const char* Name;
  Args Extra;
  std::string Old;        // OUT.TXT before; empty: there is none
  std::string KeptOfOld;  // what of it comes before the pages
};

const ExistingCase ExistingCases[] = {
    {"overwrite empties it", {"--overwrite"}, "old page\r\nold end\r\n", ""},
    {"append keeps it", {"--append"}, "old page\r\nold end\r\n", "old page\r\nold end\r\n"},
    {"append cuts at a 26 in its last 128 bytes",
     {"--append"},
     "old\r\n\x1A"
     "after the mark\r\n",
     "old\r\n"},
    {"append leaves a 26 before its last 128 bytes",
     {"--append"},
     "a\x1A" + Rep(200, 'b') + "\r\n",
     "a\x1A" + Rep(200, 'b') + "\r\n"},
    {"append to a missing file creates it", {"--append"}, "", ""},
    {"overwrite of a missing file creates it", {"--overwrite"}, "", ""},
};

struct ExistingOutputs : CommandTest, testing::WithParamInterface<ExistingCase> {};

TEST_P(ExistingOutputs, AreWrittenAsTheCommandLineSays) {
  const ExistingCase& c = GetParam();
  fs::remove("OUT.TXT");
  if (!c.Old.empty()) WriteBytes("OUT.TXT", c.Old);
  Args args = {"-r", "layout.dat", "-o", "OUT.TXT"};
  args.insert(args.end(), c.Extra.begin(), c.Extra.end());
  const ProgramResult r = RunProgram(args);
  EXPECT_EQ(r.Code, 0);
  EXPECT_EQ(r.Err, "");
  EXPECT_EQ(ReadBytes("OUT.TXT"), c.KeptOfOld + DefaultPages({"hello"}));
}

INSTANTIATE_TEST_SUITE_P(Table, ExistingOutputs, testing::ValuesIn(ExistingCases), ByName());

// --- Run-time errors -----------------------------------------------------------------

struct ErrorCase {
  const char* Name;
  std::function<void()> Setup;
  Args Arguments;
  long SizeLimit;
  int Code;
  std::string Message;  // after "leaftrim: "
};

const ErrorCase ErrorCases[] = {
    {"full disk",
     [] {},
     {"-r", "layout.dat", "-o", "/dev/full", "--overwrite"},
     0,
     101,
     "/dev/full: No space left on device (error 101)"},
    {"no such folder",
     [] {},
     {"-r", "layout.dat", "-o", "NOWHERE/OUT.TXT"},
     0,
     3,
     "NOWHERE/OUT.TXT: No such file or directory (error 3)"},
    {"output past the size limit",
     [] { WriteBytes("IN.TXT", Text(200)); },
     {"-r", "layout.dat", "-o", "NEW.OUT"},
     3000,
     101,
     "NEW.OUT: File too large (error 101)"},
};

struct RunTimeErrors : CommandTest, testing::WithParamInterface<ErrorCase> {};

// The error's own number as exit code, one plain line on standard error,
// nothing on standard output; what was written stays written.
TEST_P(RunTimeErrors, ExitWithTheErrorNumberAndAPlainMessage) {
  const ErrorCase& c = GetParam();
  c.Setup();
  ProgramRun run;
  run.Args = c.Arguments;
  run.FileSizeLimit = c.SizeLimit;
  const ProgramResult r = RunProgram(run);
  EXPECT_TRUE(r.Exited);
  EXPECT_EQ(r.Code, c.Code);
  EXPECT_EQ(r.Out, "");
  EXPECT_EQ(r.Err, "leaftrim: " + c.Message + "\n");
  if (c.SizeLimit > 0) {
    const std::string full = PagesOf(ReadBytes("IN.TXT"));
    ASSERT_GT(full.size(), static_cast<size_t>(c.SizeLimit));
    EXPECT_EQ(ReadBytes("NEW.OUT"), full.substr(0, static_cast<size_t>(c.SizeLimit)));
  }
}

INSTANTIATE_TEST_SUITE_P(Table, RunTimeErrors, testing::ValuesIn(ErrorCases), ByName());

// The pages go into a pipe whose reader goes after 1000 bytes (| head): the
// run ends as the tools of a pipeline do, without a word and with SIGPIPE's
// status.
TEST_F(CommandTest, AReaderOfThePagesThatGoesEndsTheRunWith141) {
  WriteBytes("IN.TXT", Text(20000));
  ProgramRun run;
  run.Args = {"-r", "layout.dat", "-o", "-"};
  run.OutputRead = 1000;
  const ProgramResult r = RunProgram(run);
  EXPECT_TRUE(r.Exited) << "ended by signal " << r.Signal;
  EXPECT_EQ(r.Code, 141);
  EXPECT_EQ(r.Err, "");
  EXPECT_TRUE(r.Out == PagesOf(Text(20000)).substr(0, r.Out.size()));
}

// --- What the run says after the pages ------------------------------------------------

struct NotesCase {
  const char* Name;
  std::function<void(JobSettings&)> Tweak;
  std::string Input;
  Args More;
  std::string Err;
};

const NotesCase NotesCases[] = {
    {"nothing lost, nothing said", [](JobSettings&) {}, Text(200) + Rep(255, 'x') + "\r\n\x1a", {}, ""},
    {"one line cut",
     [](JobSettings&) {},
     "a\r\nb\r\n" + Rep(256, 'x') + "\r\n",
     {},
     "leaftrim: 1 line was cut at 255 characters, the first at line 3; --wrap=word keeps them whole\n"},
    {"a wrapped line past 64 KiB",
     [](JobSettings&) {},
     "a\r\n" + Rep(70000, 'x') + "\r\n",
     {"--wrap=word"},
     "leaftrim: 1 line was cut at 65536 bytes, the first at line 2\n"},
    {"wrapped lines keep their ends", [](JobSettings&) {}, "a\r\n" + Rep(3000, 'x') + "\r\n", {"--wrap=char"}, ""},
    {"lines cut in UTF-8",
     [](JobSettings&) {},
     Rep(400, 'x') + "\n" + Rep(300, 'y') + "\n",
     {"--encoding=utf-8"},
     "leaftrim: 2 lines were cut at 255 bytes, the first at line 1; --wrap=word keeps them whole\n"},
    {"a byte after a Ctrl-Z",
     [](JobSettings&) {},
     "a\r\nb\x1a!",
     {},
     "leaftrim: a Ctrl-Z ended the text in line 2; the byte after it was left out\n"},
    {"pages longer than the page length, and both losses",
     [](JobSettings& s) {
       s.TopHeader = "top";
       s.SubHeader = "sub";
     },
     Rep(300, 'x') + "\r\n" + Text(100) + "\x1a" + Text(2),
     {},
     "leaftrim: pages are 61 lines, longer than the page length 60\n"
     "leaftrim: 1 line was cut at 255 characters, the first at line 1; --wrap=word keeps them whole\n"
     "leaftrim: a Ctrl-Z ended the text in line 102; the 39 bytes after it were left out\n"},
};

struct Notes : CommandTest, testing::WithParamInterface<NotesCase> {};

TEST_P(Notes, ComeOnStandardErrorAfterThePagesALineForEach) {
  const NotesCase& c = GetParam();
  JobSettings s = Saved("IN.TXT", "NEW.OUT");
  c.Tweak(s);
  WriteSettingsFile(s, "layout.dat");
  WriteBytes("IN.TXT", c.Input);
  Args args = {"-r", "layout.dat"};
  args.insert(args.end(), c.More.begin(), c.More.end());
  const ProgramResult r = RunProgram(args);
  EXPECT_EQ(r.Code, 0);
  EXPECT_EQ(r.Err, c.Err);
  EXPECT_FALSE(ReadBytes("NEW.OUT").empty());
}

INSTANTIATE_TEST_SUITE_P(Table, Notes, testing::ValuesIn(NotesCases), ByName());

// --- Standard streams closed at the start ----------------------------------------------

struct ClosedCase {
  const char* Name;
  std::vector<int> Closed;
  Args Arguments;
  int Code;
  std::string Message;  // standard error; empty: nothing
  bool Pages;           // NEW.OUT holds the pages; else there is none
};

const ClosedCase ClosedCases[] = {
    // The input file took descriptor 1 and was refused as the output.
    {"standard output closed, pages to it",
     {1},
     {"-r", "layout.dat", "-o", "-"},
     IoNotOpenForOutput,
     "leaftrim: standard output: file not open for output (error 105)\n",
     false},
    // The read failed with EBADF, error 100.
    {"standard input closed, text from it",
     {0},
     {"-r", "layout.dat", "-i", "-"},
     RefusedExitCode,
     "leaftrim: standard input: file not open for input\n",
     false},
    {"all three closed, files named", {0, 1, 2}, {"-r", "layout.dat"}, 0, "", true},
};

struct ClosedStreams : CommandTest, testing::WithParamInterface<ClosedCase> {};

TEST_P(ClosedStreams, AreNotTakenForTheFiles) {
  const ClosedCase& c = GetParam();
  ProgramRun run;
  run.Args = c.Arguments;
  run.Closed = c.Closed;
  const ProgramResult r = RunProgram(run);
  EXPECT_TRUE(r.Exited);
  EXPECT_EQ(r.Code, c.Code);
  EXPECT_EQ(r.Err, c.Message);
  EXPECT_EQ(r.Out, "");
  if (c.Pages) {
    EXPECT_EQ(ReadBytes("NEW.OUT"), DefaultPages({"hello"}));
  } else {
    EXPECT_FALSE(fs::exists("NEW.OUT"));
  }
}

INSTANTIATE_TEST_SUITE_P(Table, ClosedStreams, testing::ValuesIn(ClosedCases), ByName());

// --- Without a terminal, and without privileges --------------------------------------

// As from cron: a session of its own, with no controlling terminal at all.
TEST_F(CommandTest, RunsWithNoControllingTerminal) {
  ProgramRun run;
  run.Args = {"--run", "layout.dat", "-o", "-"};
  run.NoTerminal = true;
  const ProgramResult r = RunProgram(run);
  EXPECT_EQ(r.Code, 0);
  EXPECT_EQ(r.Err, "");
  EXPECT_EQ(r.Out, DefaultPages({"hello"}));
}

// As root every open succeeds, so these run as an unprivileged user in a
// folder that user may use.
struct UnprivilegedCommand : CommandTest {
  void SetUp() override {
    CommandTest::SetUp();
    fs::permissions(".", fs::perms::all);
    for (const char* name : {"IN.TXT", "OUT.TXT", "layout.dat"})
      fs::permissions(name, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  }
  ProgramResult RunAsNobody(const Args& args) {
    ProgramRun run;
    run.Args = args;
    run.Unprivileged = true;
    return RunProgram(run);
  }
};

TEST_F(UnprivilegedCommand, AReadOnlyInputIsRead) {
  const ProgramResult r = RunAsNobody({"-r", "layout.dat", "-o", "-"});
  if (r.Exited && r.Code == ProgramCannotSetUp) GTEST_SKIP() << "cannot run as an unprivileged user here";
  EXPECT_EQ(r.Code, 0) << r.Err;
  EXPECT_EQ(r.Out, DefaultPages({"hello"}));
}

TEST_F(UnprivilegedCommand, AnUnreadableInputIsRefused) {
  fs::permissions("IN.TXT", fs::perms::none);
  const ProgramResult r = RunAsNobody({"-r", "layout.dat", "-o", "-"});
  if (r.Exited && r.Code == ProgramCannotSetUp) GTEST_SKIP() << "cannot run as an unprivileged user here";
  if (::access("IN.TXT", R_OK) == 0 && ::geteuid() != 0) GTEST_SKIP() << "the file stays readable here";
  EXPECT_EQ(r.Code, RefusedExitCode);
  EXPECT_EQ(r.Err, "leaftrim: IN.TXT: Permission denied\n");
  EXPECT_EQ(r.Out, "");
}

TEST_F(UnprivilegedCommand, AReadOnlyOutputOverwrittenStopsWith5AndStaysAsItWas) {
  const ProgramResult r = RunAsNobody({"-r", "layout.dat", "-o", "OUT.TXT", "--overwrite"});
  if (r.Exited && r.Code == ProgramCannotSetUp) GTEST_SKIP() << "cannot run as an unprivileged user here";
  EXPECT_EQ(r.Code, 5);
  EXPECT_EQ(r.Err, "leaftrim: OUT.TXT: Permission denied (error 5)\n");
  EXPECT_EQ(ReadBytes("OUT.TXT"), "old\r\n");
}

}  // namespace
