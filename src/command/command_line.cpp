#include "command/command_line.h"

#include <getopt.h>

#include <algorithm>
#include <iterator>
#include <utility>

#include "command/named_layouts.h"
#include "command/setting_options.h"
#include "output/output_kinds.h"
#include "process/job_clock.h"
#include "process/version.h"
#include "settings/settings_file.h"
#include "settings/settings_table.h"
#include "text/chars.h"

namespace {

// Values of the long options without a short one.
enum : int {
  OptOverwrite = 256,
  OptAppend,
  OptEncoding,
  OptLineEnds,
  OptFormat,
  OptPaper,
  OptSettings,
  OptLayout,
  OptLayouts
};
// A setting's option: this and its place in the settings table.
constexpr int OptSetting = 512;

const option FixedOptions[] = {
    {"run", no_argument, nullptr, 'r'},
    {"input", required_argument, nullptr, 'i'},
    {"output", required_argument, nullptr, 'o'},
    {"overwrite", no_argument, nullptr, OptOverwrite},
    {"append", no_argument, nullptr, OptAppend},
    {"encoding", required_argument, nullptr, OptEncoding},
    {"line-ends", required_argument, nullptr, OptLineEnds},
    {"format", required_argument, nullptr, OptFormat},
    {"paper", required_argument, nullptr, OptPaper},
    {"settings", required_argument, nullptr, OptSettings},
    {"layout", required_argument, nullptr, OptLayout},
    {"layouts", no_argument, nullptr, OptLayouts},
    {"quiet", no_argument, nullptr, 'q'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
};

// The fixed options, then one for each setting that has one, then the end.
const std::vector<option>& AllOptions() {
  static const std::vector<option> all = [] {
    std::vector<option> list(std::begin(FixedOptions), std::end(FixedOptions));
    for (size_t i = 0; i < SettingCount; ++i)
      if (const char* name = SettingsTable()[i].Option)
        list.push_back({name, required_argument, nullptr, OptSetting + static_cast<int>(i)});
    list.push_back({nullptr, 0, nullptr, 0});
    return list;
  }();
  return all;
}
const option* const LongOptions = AllOptions().data();

// '-': the arguments in the order given, settings files among the options
// (and so whatever POSIXLY_CORRECT says); ':': a missing argument is told
// apart from an unknown option.
constexpr char ShortOptions[] = "-:ri:o:qhV";

// An option as the messages name it: "--input (-i)", "--append".
std::string Spelled(int val) {
  for (const option* o = LongOptions; o->name; ++o)
    if (o->val == val) {
      std::string text = std::string("--") + o->name;
      if (val < 256) text += std::string(" (-") + static_cast<char>(val) + ")";
      return text;
    }
  return "?";
}

// The words --encoding, --line-ends, --format and --paper take.
template <class T, size_t N>
using Words = std::pair<std::string_view, T>[N];
constexpr Words<PageEncoding, 2> EncodingWords = {{"cp437", PageEncoding::Cp437}, {"utf-8", PageEncoding::Utf8}};
constexpr Words<PageLineEnds, 2> LineEndWords = {{"crlf", PageLineEnds::CrLf}, {"lf", PageLineEnds::Lf}};
constexpr const auto& KindWords = FormatWordList.Words;  // the output kinds' own
constexpr Words<PaperChoice, 2> PaperWords = {{"a4", PaperChoice::A4}, {"letter", PaperChoice::Letter}};

// "cp437 or utf-8", "text, pdf or ps".
template <class T, size_t N>
std::string Choices(const Words<T, N>& words) {
  std::string text;
  for (size_t i = 0; i < N; ++i) text += (i == 0 ? "" : i + 1 < N ? ", " : " or ") + std::string(words[i].first);
  return text;
}

// "needs cp437 or utf-8": what an option of words lacks without its word.
std::string NeedsWord(int val) {
  return "option " + Spelled(val) + " needs " +
         (val == OptEncoding   ? Choices(EncodingWords)
          : val == OptLineEnds ? Choices(LineEndWords)
          : val == OptFormat   ? Choices(KindWords)
          : val == OptPaper    ? Choices(PaperWords)
          : val == OptLayout   ? "a name"
          : val >= OptSetting  ? "a value"
                               : "a file name");
}

// Takes optarg as one of words; in capitals too, as UTF-8 is often spelled,
// and "utf8" for "utf-8", as most tools spell it.
template <class T, size_t N>
bool TakeWord(int val, const Words<T, N>& words, T& into, std::string& problem) {
  std::string lower(optarg);
  for (char& c : lower) c = LowerAscii(c);
  if (lower == "utf8") lower = "utf-8";
  for (const auto& [word, value] : words)
    if (word == lower) {
      into = value;
      return true;
    }
  problem = "option " + Spelled(val) + " takes " + Choices(words) + ", not '" + optarg + "'";
  return false;
}

bool IsOption(int val) {
  for (const option* o = LongOptions; o->name; ++o)
    if (o->val == val) return true;
  return false;
}

// The problem with an argument getopt_long did not take ('?'): optopt is an
// unknown short option, or the long option (arg) given an argument it does
// not take, or 0 for an unknown or ambiguous long option (arg).
std::string BadOption(const char* arg, int optopt) {
  if (optopt != 0 && !IsOption(optopt)) return std::string("unknown option '-") + static_cast<char>(optopt) + "'";
  if (optopt != 0) return "option " + Spelled(optopt) + " takes no argument";
  std::string_view name(arg + 2);
  name = name.substr(0, name.find('='));
  std::string matches;
  int count = 0;
  for (const option* o = LongOptions; o->name; ++o)
    if (std::string_view(o->name).substr(0, name.size()) == name)
      matches += (count++ ? ", --" : "--") + std::string(o->name);
  if (count > 1) return "ambiguous option '" + std::string(arg) + "' (" + matches + ")";
  return "unknown option '" + std::string(arg) + "'";
}

}  // namespace

bool ParseCommandLine(const std::vector<std::string>& args, CommandLine& line, std::string& problem) {
  line = CommandLine{};
  std::vector<std::string> words = {"leaftrim"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(words.size());

  bool run = false, help = false, version = false, overwrite = false, append = false;
  bool layouts = false, layout = false;
  // Texts are in the locale's encoding; the locale is taken only for a
  // setting given as an option.
  int utf8 = -1;
  std::string jobOption;              // the first option that only --run takes
  std::vector<std::string> settings;  // named, by any of the three ways
  std::string positional;             // the first named without an option, which only --run takes
  auto job = [&](int val) {
    if (jobOption.empty()) jobOption = Spelled(val);
  };
  auto name = [&](int val, bool& given, std::string& into) {
    job(val);
    if (*optarg == 0) {
      problem = "option " + Spelled(val) + " needs a file name";
      return false;
    }
    given = true;
    into = optarg;
    return true;
  };

  // getopt_long keeps its place between calls; 0 starts it afresh.
  optind = 0;
  opterr = 0;
  // Each option once: a second one is more likely a slip than a wish.
  std::vector<int> taken;
  for (int c; (c = getopt_long(argc, argv.data(), ShortOptions, LongOptions, nullptr)) != -1;) {
    if (IsOption(c)) {
      if (std::find(taken.begin(), taken.end(), c) != taken.end()) {
        problem = "option " + Spelled(c) + " given twice";
        return false;
      }
      taken.push_back(c);
    }
    switch (c) {
      case 1:
        settings.push_back(optarg);
        positional = positional.empty() ? optarg : positional;
        break;
      case 'r': run = true; break;
      case 'i':
        if (!name(c, line.HasInput, line.Input)) return false;
        break;
      case 'o':
        if (!name(c, line.HasOutput, line.Output)) return false;
        break;
      case OptOverwrite:
        job(c);
        overwrite = true;
        break;
      case OptAppend:
        job(c);
        append = true;
        break;
      case 'q':
        job(c);
        line.Quiet = true;
        break;
      case OptEncoding:
        if (!TakeWord(c, EncodingWords, line.Format.Encoding, problem)) return false;
        break;
      case OptLineEnds:
        if (!TakeWord(c, LineEndWords, line.Format.LineEnds, problem)) return false;
        break;
      case OptFormat:
        if (!TakeWord(c, KindWords, line.Format.Kind, problem)) return false;
        break;
      case OptPaper:
        if (!TakeWord(c, PaperWords, line.Format.Paper, problem)) return false;
        break;
      case OptSettings:
        if (*optarg == 0) {
          problem = "option --settings needs a file name";
          return false;
        }
        settings.push_back(optarg);
        break;
      case OptLayout: {
        layout = true;
        if (problem = LayoutNameProblem(optarg); !problem.empty()) return false;
        line.LayoutFolder = LayoutFolder();
        if (line.LayoutFolder.empty()) {
          problem = "option --layout needs HOME or XDG_CONFIG_HOME";
          return false;
        }
        settings.push_back(LayoutFile(line.LayoutFolder, optarg));
        break;
      }
      case OptLayouts: layouts = true; break;
      case 'h': help = true; break;
      case 'V': version = true; break;
      case ':': problem = NeedsWord(optopt); return false;
      case '?':  // a long option is behind optind by then
        problem = BadOption(argv[optind - 1], optopt);
        return false;
      default: {  // a setting's option
        const auto index = static_cast<uint8_t>(c - OptSetting);
        SettingOption o{index, {}};
        if (utf8 < 0) {
          TakeLocale();
          utf8 = LocaleIsUtf8();
        }
        if (!TakeSettingOption(SettingsTable()[index], optarg, utf8 == 1, o.Value, problem)) return false;
        line.SettingOptions.push_back(o);
        break;
      }
    }
  }
  for (int i = optind; i < argc; ++i) {  // after "--"
    settings.push_back(argv[i]);
    if (positional.empty()) positional = argv[i];
  }

  if (overwrite && append) {
    problem = "--overwrite and --append exclude each other";
    return false;
  }
  // A document is whole or nothing: it cannot be added to.
  if (append && !KindOfOutput(line.Format, line.Output).Appendable) {
    problem = AppendToDocument();
    return false;
  }
  if (!run && !jobOption.empty()) {
    problem = "option " + jobOption + " needs --run";
    return false;
  }
  if (settings.size() > 1) {
    problem = "more than one settings file: '" + settings[0] + "' and '" + settings[1] + "'";
    return false;
  }
  if (!run && !positional.empty()) {
    problem = "a settings file ('" + positional + "') needs --run";
    return false;
  }
  if (!settings.empty() && settings[0].empty()) {  // the empty name would read standard input
    problem = "the settings file needs a name";
    return false;
  }
  if (help || version || layouts) {
    line = CommandLine{};  // with the pages' format too: nothing is written
    line.Action = help ? CommandAction::Help : version ? CommandAction::Version : CommandAction::Layouts;
    return true;
  }
  line.SettingsNamed = !settings.empty();
  if (line.SettingsNamed) line.Settings = settings[0];
  if (!layout) line.LayoutFolder.clear();
  line.Existing = overwrite ? ExistingOutput::Overwrite : append ? ExistingOutput::Append : ExistingOutput::Refuse;
  if (run) {
    line.Action = CommandAction::Run;
    if (!line.SettingsNamed) line.Settings = SettingsFileName;
  }
  return true;
}

std::string AppendToDocument() { return "--append cannot add to a " + WholeKindNames() + " document"; }

std::string_view UsageText() {
  static const std::string text =
      "Usage: leaftrim [--settings=FILE | --layout=NAME] [SETTING]...   the form\n"
      "       leaftrim --run [SETTINGS | --layout=NAME] [SETTING]... [OPTION]...\n"
      "       leaftrim --layouts | --help | --version\n"
      "Lays plain text files out in pages. With --run, runs the job saved in\n"
      "SETTINGS (default: leaftrim.dat in the current folder, or the defaults\n"
      "without one) without the screen.\n"
      "\n"
      "  -r, --run            run the saved job without the screen\n"
      "  -i, --input NAME     read NAME instead of the saved input file\n"
      "                       (\"-\": standard input)\n"
      "  -o, --output NAME    write NAME instead of the saved output file\n"
      "                       (\"-\": standard output)\n"
      "      --overwrite      an output file that exists is emptied first (a\n"
      "                       document replaces it once it is whole)\n"
      "      --append         an output file that exists is appended to (its old\n"
      "                       text ends at a Ctrl-Z in its last 128 bytes)\n"
      "  -q, --quiet          no progress line\n"
      "      --encoding=ENC   the characters of the pages: cp437 (code page 437,\n"
      "                       the default) or utf-8 (the same characters in UTF-8)\n"
      "      --line-ends=END  the end of each line of the pages: crlf (CR LF, the\n"
      "                       default) or lf\n"
      "      --format=FMT     what the pages are written as: text (the default),\n"
      "                       pdf or ps (PostScript); without it an output name\n"
      "                       ending in .pdf or .ps gives that\n"
      "      --paper=P        the paper of a PDF or PostScript: a4 or letter\n"
      "                       (default: /etc/papersize, else a4)\n"
      "      --settings=FILE  the settings file FILE instead of leaftrim.dat\n"
      "      --layout=NAME    the named layout NAME, kept in ~/.config/leaftrim\n"
      "      --layouts        list the named layouts, one a line\n"
      "  -h, --help           this text\n"
      "  -V, --version        the version\n"
      "\n"
      "Settings, over those of the settings file (or the defaults):\n" +
      SettingOptionsUsage() +
      "N is a number in the field's range, or for a divider one character; L is\n"
      "one of the letters C L R P U D S T N, in either case. TEXT is in the\n"
      "locale's encoding.\n"
      "\n"
      "--encoding, --line-ends, --format, --paper, --settings, --layout and the\n"
      "settings serve the screen too; the other options need --run. --append\n"
      "takes no PDF or PostScript output. Without --overwrite or --append\n"
      "an output file that exists is left alone and the run refused. Exit status:\n"
      "0 done; 1 refused, nothing written; 64 a wrong command line; 128 + N ended\n"
      "by signal N; else the run-time error's number (2-5, 100-106, 203). See\n"
      "leaftrim(1).\n"
      "\n"
      "Examples:\n"
      "  for f in *.txt; do leaftrim --run layout.dat -i \"$f\" -o \"${f%.txt}.pages\" --overwrite; done\n"
      "  cmd | leaftrim -r layout.dat -i - -o - | lpr\n"
      "  leaftrim -r layout.dat -i notes.txt -o - --encoding=utf-8 --line-ends=lf | less\n"
      "  leaftrim -r layout.dat -i notes.txt -o - --format=pdf | lp\n"
      "  leaftrim --run --layout=report -i notes.txt -o - --top-header=\"Notes\" --page-prefix=\"Page \"\n";
  return text;
}

std::string VersionText() {
  return "leaftrim " + std::string(ProgramVersion) + " (" + PackageVersion() +
         ")\nLays plain text files out in pages: headers justified, pages numbered.\n";
}
