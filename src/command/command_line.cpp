/*
 * Turns the argument words into a CommandLine and supplies the help and version texts. One
 * GivenLine passes through the steps of ParseCommandLine: ReadOptions fills it, Resolve turns
 * layout names into file paths and setting texts into values, CheckCombinations judges the result,
 * and CommandOf reduces it to the command the caller gets. Each step relies on what the one before
 * left in it, and the first to report a problem ends the parse.
 */
#include "command/command_line.h"

#include "command/named_layouts.h"
#include "command/option_checks.h"
#include "command/option_lines.h"
#include "command/option_table.h"
#include "command/read_options.h"
#include "command/setting_options.h"
#include "output/output_kinds.h"
#include "process/job_clock.h"
#include "process/version.h"
#include "settings/settings_file.h"
#include "settings/settings_table.h"

namespace {

// The second step: what the environment and the locale give. A layout is
// its file in the layouts' folder; a setting's value is read in the
// locale's encoding, which is looked up only for one.
bool Resolve(GivenLine& given, std::string& problem) {
  // Entries are taken by reference because a layout's entry is overwritten in place with a plain
  // file; those that already name a file stay as given.
  for (NamedSettings& named : given.Settings) {
    if (!named.Layout) continue;
    given.Line.LayoutFolder = LayoutFolder();
    // Without this check the path would start at the root: an empty folder and the name report
    // would join to /report.dat.
    if (given.Line.LayoutFolder.empty()) {
      problem = "option --layout needs HOME or XDG_CONFIG_HOME";
      return false;
    }
    // With the folder /home/u/.config/leaftrim, the name report becomes
    // /home/u/.config/leaftrim/report.dat. The folder is also kept in the line, so a later save
    // can make it.
    named = {LayoutFile(given.Line.LayoutFolder, named.Name), false};
  }
  if (given.SettingTexts.empty()) return true;
  TakeLocale();
  const bool utf8 = LocaleIsUtf8();
  // A UTF-8 or document job writes a text's characters beyond code page
  // 437; a code page 437 text job keeps to them.
  const PageFormat& format = given.Line.Format;
  // Only an output given on the command line is weighed here; a name saved in the settings file is
  // not consulted.
  const bool anyCharacter = format.Encoding == PageEncoding::Utf8 ||
                            KindOfOutput(format, given.Line.HasOutput ? given.Line.Output : "").Kind != PageKind::Text;
  // One option is appended for each text, in order, and repeated indexes are not merged. A text
  // that is refused ends the loop; the options already appended go no further, since the parse
  // then fails.
  for (const GivenSetting& text : given.SettingTexts) {
    SettingOption o{text.Index, {}};
    if (!TakeSettingOption(SettingsTable()[text.Index], text.Text, utf8, o.Value, problem, anyCharacter, &o.Utf8))
      return false;
    given.Line.SettingOptions.push_back(o);
  }
  return true;
}

// What the program does with what was given.
CommandLine CommandOf(const GivenLine& given) {
  // A request for information starts from a fresh line, dropping inputs, output and settings. If
  // several flags are set, the first in the order help, version, layouts, printers decides.
  if (given.Help || given.Version || given.Layouts || given.Printers) {
    CommandLine line;  // with the pages' format too: nothing is written
    line.Action = given.Help      ? CommandAction::Help
                  : given.Version ? CommandAction::Version
                  : given.Layouts ? CommandAction::Layouts
                                  : CommandAction::Printers;
    return line;
  }
  CommandLine line = given.Line;
  // Resolve has run by now, so a layout's entry holds its path here. The first entry alone is
  // used.
  line.SettingsNamed = !given.Settings.empty();
  if (line.SettingsNamed) line.Settings = given.Settings[0].Name;
  // Overwrite is tested first and wins if both flags are set; with neither, an existing output is
  // refused.
  line.Existing = given.Overwrite ? ExistingOutput::Overwrite
                  : given.Append  ? ExistingOutput::Append
                                  : ExistingOutput::Refuse;
  if (given.Run) {
    line.Action = CommandAction::Run;
    // SettingsNamed stays false when the default is filled in, so the default can still be told
    // from a file named on the command line.
    if (!line.SettingsNamed) line.Settings = SettingsFileName;
  }
  return line;
}

}  // namespace

// The environment is looked up before the combinations are checked, as
// their problems name a layout by its file; a line with more than one
// problem is refused with the first that the steps find.
bool ParseCommandLine(const std::vector<std::string>& args, CommandLine& line, std::string& problem) {
  // Cleared first, so a line used before keeps nothing from an earlier parse, and a failed parse
  // leaves the defaults.
  line = CommandLine{};
  GivenLine given;
  if (!ReadOptions(AllOptions(), args, given, problem) || !Resolve(given, problem)) return false;
  // CheckCombinations reports through its text alone: empty means accepted, so a successful parse
  // also leaves problem empty.
  if (problem = CheckCombinations(given); !problem.empty()) return false;
  line = CommandOf(given);
  return true;
}

std::string_view UsageText() {
  // Built once, on the first call, and static because the returned view points into it; an
  // ordinary local string would be gone by the time the caller reads the view.
  static const std::string text =
      "Usage: leaftrim [--settings=FILE | --layout=NAME] [SETTING]...   the form\n"
      "       leaftrim --run [SETTINGS | --layout=NAME] [SETTING]... [OPTION]...\n"
      "       leaftrim --layouts | --printers | --help | --version\n"
      "Lays plain text files out in pages. With --run, runs the job saved in\n"
      "SETTINGS (default: leaftrim.dat in the current folder, or the defaults\n"
      "without one) without the screen.\n"
      "\n" +
      FixedOptionsUsage() +
      "\n"
      "Settings, over those of the settings file (or the defaults):\n" +
      SettingOptionsUsage() +
      "N is a number in the field's range, or for a divider one character; L is\n"
      "one of the letters C L R P U D S T N, in either case. TEXT is in the\n"
      "locale's encoding.\n"
      "\n"
      "--encoding, --line-ends, --format, --paper, --landscape, --nup, --borders,\n"
      "--font-size, --fit, --margins, --binding, --pages, --line-numbers, --wrap,\n"
      "--width, --strip, --file-align, --number-pages, --copies, --sides,\n"
      "--print-option, --settings, --layout and the settings serve the screen too;\n"
      "the other options need --run; after \"--\" every word is an input. --append\n"
      "takes no PDF or PostScript output. Without --overwrite or --append an\n"
      "output file that exists is left alone and the run refused. The output PRN\n"
      "(PRN:QUEUE) prints, as --print (--print=QUEUE) does, on the screen too.\n"
      "Exit status: 0 done (printed: the server took the whole job); 1 refused,\n"
      "nothing written or sent; 64 a wrong command line; 128 + N ended by signal\n"
      "N; else the run-time error's number (2-5, 100-106, 203).\n"
      "A settings file keeps " +
      KeptOptionNames() +
      "\n"
      "after its 18 lines, a line name=value each (format=pdf); an option on the\n"
      "command line wins. See leaftrim(1).\n"
      "\n"
      "Examples:\n"
      "  for f in *.txt; do leaftrim --run layout.dat -i \"$f\" -o \"${f%.txt}.pages\" --overwrite; done\n"
      "  cmd | leaftrim -r layout.dat -i - -o - | lpr\n"
      "  leaftrim -r layout.dat -o listing.pdf -- src/*.c\n"
      "  leaftrim -r layout.dat -i notes.txt -o - --encoding=utf-8 --line-ends=lf | less\n"
      "  leaftrim -r layout.dat -i notes.txt -o - --format=pdf | lp\n"
      "  leaftrim -r layout.dat -i notes.txt -P office --copies=2 --sides=two-sided-long-edge\n"
      "  leaftrim --run --layout=report -i notes.txt -o - --top-header=\"Notes\" --page-prefix=\"Page \"\n";
  return text;
}

std::string VersionText() {
  // ProgramVersion is copied into a string because + does not join a literal and a view.
  return "leaftrim " + std::string(ProgramVersion) + " (" + PackageVersion() +
         ")\nLays plain text files out in pages: headers justified, pages numbered.\n";
}
