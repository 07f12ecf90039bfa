/*
 * Turns the program's arguments into a CommandLine or one problem to print, and holds the help and
 * version texts. getopt_long walks the arguments; file names go through the local lambda name and
 * word options through TakeWord, whose tables also supply the choices the messages list. The walk
 * itself refuses bad or repeated values, while rules between options wait until it is over, so
 * their order on the line does not matter to those rules. Parsing relies on getopt's globals
 * (optarg, optind, optopt), so two threads must not parse at once.
 */
#include "app/command_line.h"

#include <getopt.h>

#include <utility>

#include "app/version.h"
#include "format/settings_file.h"
#include "text/chars.h"

namespace {

// Values of the long options without a short one.
enum : int { OptOverwrite = 256, OptAppend, OptEncoding, OptLineEnds, OptFormat, OptPaper };

// The last column is what getopt_long returns: the letter of the short option, or a number from
// 256 that no letter can equal, so one switch serves both spellings. The null entry ends the table
// for getopt_long and for the loops below that stop at a null name.
const option LongOptions[] = {
    {"run", no_argument, nullptr, 'r'},
    {"input", required_argument, nullptr, 'i'},
    {"output", required_argument, nullptr, 'o'},
    {"overwrite", no_argument, nullptr, OptOverwrite},
    {"append", no_argument, nullptr, OptAppend},
    {"encoding", required_argument, nullptr, OptEncoding},
    {"line-ends", required_argument, nullptr, OptLineEnds},
    {"format", required_argument, nullptr, OptFormat},
    {"paper", required_argument, nullptr, OptPaper},
    {"quiet", no_argument, nullptr, 'q'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

// '-': the arguments in the order given, settings files among the options
// (and so whatever POSIXLY_CORRECT says); ':': a missing argument is told
// apart from an unknown option.
constexpr char ShortOptions[] = "-:ri:o:qhV";

// An option as the messages name it: "--input (-i)", "--append".
std::string Spelled(int val) {
  for (const option* o = LongOptions; o->name; ++o)
    if (o->val == val) {
      std::string text = std::string("--") + o->name;
      // Values from 256 up are no character, so only smaller ones are shown with a short form.
      if (val < 256) text += std::string(" (-") + static_cast<char>(val) + ")";
      return text;
    }
  return "?";
}

// The words --encoding, --line-ends, --format and --paper take.
template <class T, size_t N>
using Words = std::pair<std::string_view, T>[N];
// The words in these tables must be lower case: TakeWord lowers the argument, not the table,
// before it compares. Their order is the order in which the messages list them.
constexpr Words<PageEncoding, 2> EncodingWords = {{"cp437", PageEncoding::Cp437}, {"utf-8", PageEncoding::Utf8}};
constexpr Words<PageLineEnds, 2> LineEndWords = {{"crlf", PageLineEnds::CrLf}, {"lf", PageLineEnds::Lf}};
constexpr Words<PageKind, 3> KindWords = {
    {"text", PageKind::Text}, {"pdf", PageKind::Pdf}, {"ps", PageKind::PostScript}};
constexpr Words<PaperChoice, 2> PaperWords = {{"a4", PaperChoice::A4}, {"letter", PaperChoice::Letter}};

// "cp437 or utf-8", "text, pdf or ps".
template <class T, size_t N>
std::string Choices(const Words<T, N>& words) {
  std::string text;
  // The first word gets no separator, the last gets " or " and those between get a comma. With
  // three words, i = 1 gives ", " since 2 < 3, and i = 2 gives " or ".
  for (size_t i = 0; i < N; ++i) text += (i == 0 ? "" : i + 1 < N ? ", " : " or ") + std::string(words[i].first);
  return text;
}

// "needs cp437 or utf-8": what an option of words lacks without its word.
std::string NeedsWord(int val) {
  // The last branch serves --input and --output, the only other options in the table that require
  // an argument.
  return "option " + Spelled(val) + " needs " +
         (val == OptEncoding   ? Choices(EncodingWords)
          : val == OptLineEnds ? Choices(LineEndWords)
          : val == OptFormat   ? Choices(KindWords)
          : val == OptPaper    ? Choices(PaperWords)
                               : "a file name");
}

// Takes optarg as one of words, once; in capitals too, as UTF-8 is often
// spelled.
template <class T, size_t N>
bool TakeWord(int val, const Words<T, N>& words, bool& given, T& into, std::string& problem) {
  // The caller keeps one flag for each option, because the value in into cannot tell a default
  // from a word given. A second use is refused even when it repeats the same word.
  if (given) {
    problem = "option " + Spelled(val) + " given twice";
    return false;
  }
  // optarg is set here, as these options require an argument. It may be empty, as in "--paper=",
  // which matches no word and ends in the message below.
  std::string lower(optarg);
  for (char& c : lower) c = LowerAscii(c);
  for (const auto& [word, value] : words)
    if (word == lower) {
      given = true;
      into = value;
      return true;
    }
  // The argument is quoted as typed, not in the lowered form that was compared.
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
  // The unknown letter must be sorted out first, since Spelled has only "?" for it. What passes is
  // a known option given a value it does not take: "--help=x" leaves 'h' in optopt.
  if (optopt != 0 && !IsOption(optopt)) return std::string("unknown option '-") + static_cast<char>(optopt) + "'";
  if (optopt != 0) return "option " + Spelled(optopt) + " takes no argument";
  // optopt is 0 only for a long option, so arg starts with the two dashes skipped here. What
  // follows '=' is no part of the name: "--o=x" is looked up as "o".
  std::string_view name(arg + 2);
  name = name.substr(0, name.find('='));
  std::string matches;
  int count = 0;
  // getopt_long accepts shortened names, so the candidates are the options that begin with name:
  // "o" finds --output and --overwrite, which makes it ambiguous.
  for (const option* o = LongOptions; o->name; ++o)
    if (std::string_view(o->name).substr(0, name.size()) == name)
      matches += (count++ ? ", --" : "--") + std::string(o->name);
  if (count > 1) return "ambiguous option '" + std::string(arg) + "' (" + matches + ")";
  return "unknown option '" + std::string(arg) + "'";
}

}  // namespace

// On false, problem holds the reason and line may be partly filled, so the caller must not use it.
// On true, problem is left as it was.
bool ParseCommandLine(const std::vector<std::string>& args, CommandLine& line, std::string& problem) {
  line = CommandLine{};
  // getopt_long takes the first element for the program's name and skips it; args comes without
  // one.
  std::vector<std::string> words = {"leaftrim"};
  words.insert(words.end(), args.begin(), args.end());
  // getopt_long wants writable char pointers, so they point into the copies in words. They are
  // taken after the insert because a growing vector would move the strings; words must not change
  // from here on.
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(words.size());

  bool run = false, help = false, version = false, overwrite = false, append = false;
  bool encoding = false, lineEnds = false, kind = false, paper = false;
  std::string jobOption;  // the first option that only --run takes
  std::vector<std::string> settings;
  // Notes that an option needs --run without refusing it yet, since --run may still follow. The
  // first such option is the one the message names.
  auto job = [&](int val) {
    if (jobOption.empty()) jobOption = Spelled(val);
  };
  auto name = [&](int val, bool& given, std::string& into) {
    job(val);
    if (given) {
      problem = "option " + Spelled(val) + " given twice";
      return false;
    }
    // An argument can be present and still empty, as in "--input=" or -i "".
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
  // Keeps getopt_long from printing messages of its own; the caller prints problem.
  opterr = 0;
  for (int c; (c = getopt_long(argc, argv.data(), ShortOptions, LongOptions, nullptr)) != -1;) {
    switch (c) {
      // The '-' that starts ShortOptions makes each plain argument arrive as option 1, with its
      // text in optarg.
      case 1: settings.push_back(optarg); break;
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
      // This option and the three after it do not call job, which is why they are accepted without
      // --run.
      case OptEncoding:
        if (!TakeWord(c, EncodingWords, encoding, line.Format.Encoding, problem)) return false;
        break;
      case OptLineEnds:
        if (!TakeWord(c, LineEndWords, lineEnds, line.Format.LineEnds, problem)) return false;
        break;
      case OptFormat:
        if (!TakeWord(c, KindWords, kind, line.Format.Kind, problem)) return false;
        break;
      case OptPaper:
        if (!TakeWord(c, PaperWords, paper, line.Format.Paper, problem)) return false;
        break;
      case 'h': help = true; break;
      case 'V': version = true; break;
      // optopt holds the option's table value, a letter or a number from 256, so NeedsWord can
      // look it up.
      case ':': problem = NeedsWord(optopt); return false;
      default:  // '?'; a long option is behind optind by then
        // BadOption reads this argument only when optopt is 0. Inside a group of short letters
        // optind may not have moved on yet, and the element before it would be the wrong one.
        problem = BadOption(argv[optind - 1], optopt);
        return false;
    }
  }
  for (int i = optind; i < argc; ++i) settings.push_back(argv[i]);  // after "--"

  if (overwrite && append) {
    problem = "--overwrite and --append exclude each other";
    return false;
  }
  // A document is whole or nothing: it cannot be added to.
  if (append && KindOfOutput(line.Format, line.Output) != PageKind::Text) {
    // Only a name given with --output is looked at here; the settings file, with its saved output
    // name, has not been read yet.
    problem = AppendToDocument;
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
  if (!run && !settings.empty()) {
    problem = "a settings file ('" + settings[0] + "') needs --run";
    return false;
  }
  if (!settings.empty() && settings[0].empty()) {  // the empty name would read standard input
    problem = "the settings file needs a name";
    return false;
  }
  // Reached only when the checks above have passed, so "--help -q" is refused for want of --run.
  // Help wins over version, and both win over --run.
  if (help || version) {
    line = CommandLine{};  // with the pages' format too: nothing is written
    line.Action = help ? CommandAction::Help : CommandAction::Version;
    return true;
  }
  line.Existing = overwrite ? ExistingOutput::Overwrite : append ? ExistingOutput::Append : ExistingOutput::Refuse;
  // Without --run, Action keeps the value CommandLine{} gave it and Settings is not set here.
  if (run) {
    line.Action = CommandAction::Run;
    line.Settings = settings.empty() ? std::string(SettingsFileName) : settings[0];
  }
  return true;
}

// Written by hand, not built from the tables: a new option or word must be added here as well as
// in LongOptions or the word tables, and a short letter in ShortOptions too.
std::string_view UsageText() {
  return "Usage: leaftrim [--encoding=ENC] [--line-ends=END] [--format=FMT] [--paper=P]\n"
         "                                                 the settings screen\n"
         "       leaftrim --run [SETTINGS] [OPTION]...\n"
         "       leaftrim --help | --version\n"
         "Lays plain text files out in pages. With --run, runs the job saved in\n"
         "SETTINGS (default: leaftrim.dat in the current folder) without the screen.\n"
         "\n"
         "  -r, --run            run the saved job without the screen\n"
         "  -i, --input NAME     read NAME instead of the saved input file\n"
         "                       (\"-\": standard input)\n"
         "  -o, --output NAME    write NAME instead of the saved output file\n"
         "                       (\"-\": standard output)\n"
         "      --overwrite      an output file that exists is emptied first\n"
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
         "  -h, --help           this text\n"
         "  -V, --version        the version\n"
         "\n"
         "--encoding, --line-ends, --format and --paper serve the screen's jobs too;\n"
         "the other options need --run. --append takes no PDF or PostScript output.\n"
         "Without --overwrite or --append an output file that exists is\n"
         "left alone and the run refused. Exit status: 0 done; 1 refused, nothing\n"
         "written; 64 a wrong command line; 128 + N ended by signal N; else the\n"
         "run-time error's number (2-5, 100-106, 203). See leaftrim(1).\n"
         "\n"
         "Examples:\n"
         "  for f in *.txt; do leaftrim --run layout.dat -i \"$f\" -o \"${f%.txt}.pages\" --overwrite; done\n"
         "  cmd | leaftrim -r layout.dat -i - -o - | lpr\n"
         "  leaftrim -r layout.dat -i notes.txt -o - --encoding=utf-8 --line-ends=lf | less\n"
         "  leaftrim -r layout.dat -i notes.txt -o - --format=pdf | lp\n";
}

// WriteDocumentJob puts the same ProgramVersion in a document's creator, so the two agree.
std::string VersionText() {
  return "leaftrim " + std::string(ProgramVersion) +
         "\nLays plain text files out in pages: headers justified, pages numbered.\n";
}
