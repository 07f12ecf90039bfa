#include "command/read_options.h"

#include <getopt.h>

#include <algorithm>
#include <optional>
#include <string_view>

namespace {

// What getopt_long returns for a row: its short letter, else this and its
// place in the rows.
constexpr int LongOnly = 256;

int ValueOf(std::span<const OptionRow> rows, const OptionRow& row) {
  return row.Short ? row.Short : LongOnly + static_cast<int>(&row - rows.data());
}

const OptionRow* RowOf(std::span<const OptionRow> rows, int value) {
  for (const OptionRow& row : rows)
    if (ValueOf(rows, row) == value) return &row;
  return nullptr;
}

int HasArg(const OptionRow& row) {
  switch (row.Argument) {
    case OptionArgument::None: return no_argument;
    case OptionArgument::Required: return required_argument;
    case OptionArgument::Optional: return optional_argument;
  }
  return no_argument;
}

std::vector<option> LongOptions(std::span<const OptionRow> rows) {
  std::vector<option> list;
  for (const OptionRow& row : rows) list.push_back({row.Long, HasArg(row), nullptr, ValueOf(rows, row)});
  list.push_back({nullptr, 0, nullptr, 0});
  return list;
}

// '-': the words in the order given, settings files among the options (and
// so whatever POSIXLY_CORRECT says); ':': a missing argument is told apart
// from an unknown option.
std::string ShortOptions(std::span<const OptionRow> rows) {
  std::string letters = "-:";
  for (const OptionRow& row : rows)
    if (row.Short) {
      letters += row.Short;
      if (row.Argument != OptionArgument::None) letters += ':';
      if (row.Argument == OptionArgument::Optional) letters += ':';
    }
  return letters;
}

// The problem with a word getopt_long did not take ('?'): optopt is an
// unknown short option, or the long option (arg) given an argument it does
// not take, or 0 for an unknown or ambiguous long option (arg).
std::string BadOption(std::span<const OptionRow> rows, const char* arg, int optopt) {
  const OptionRow* row = RowOf(rows, optopt);
  if (optopt != 0 && !row) return std::string("unknown option '-") + static_cast<char>(optopt) + "'";
  if (row) return "option " + Spelled(*row) + " takes no argument";
  std::string_view name(arg + 2);
  name = name.substr(0, name.find('='));
  std::string matches;
  int count = 0;
  for (const OptionRow& r : rows)
    if (std::string_view(r.Long).substr(0, name.size()) == name)
      matches += (count++ ? ", --" : "--") + std::string(r.Long);
  if (count > 1) return "ambiguous option '" + std::string(arg) + "' (" + matches + ")";
  return "unknown option '" + std::string(arg) + "'";
}

void NameSettings(GivenLine& given, const char* name) {
  given.Settings.push_back({name, false});
  if (given.Positional.empty()) given.Positional = name;
}

}  // namespace

bool ReadOptions(std::span<const OptionRow> rows, const std::vector<std::string>& args, GivenLine& given,
                 std::string& problem) {
  std::vector<std::string> words = {"leaftrim"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(words.size());
  const std::vector<option> longOptions = LongOptions(rows);
  const std::string shortOptions = ShortOptions(rows);

  // getopt_long keeps its place between calls; 0 starts it afresh.
  optind = 0;
  opterr = 0;
  for (int c; (c = getopt_long(argc, argv.data(), shortOptions.c_str(), longOptions.data(), nullptr)) != -1;) {
    if (c == 1) {
      NameSettings(given, optarg);
      continue;
    }
    if (c == ':') {
      const OptionRow& row = *RowOf(rows, optopt);
      problem = "option " + Spelled(row) + " needs " + NeedsOf(row);
      return false;
    }
    if (c == '?') {  // a long option is behind optind by then
      problem = BadOption(rows, argv[optind - 1], optopt);
      return false;
    }
    const OptionRow& row = *RowOf(rows, c);
    // Once, unless it repeats: a second one is more likely a slip than a wish.
    if (!row.Repeats && std::find(given.Given.begin(), given.Given.end(), &row) != given.Given.end()) {
      problem = "option " + Spelled(row) + " given twice";
      return false;
    }
    given.Given.push_back(&row);
    if (!row.Take(row, optarg ? std::optional<std::string_view>(optarg) : std::nullopt, given, problem)) return false;
    if (row.InSettingsFile)
      given.Line.KeptOptions.push_back({.Name = row.Long, .Value = optarg ? optarg : "", .HasValue = true});
  }
  // After "--" every word is an input, as with -i: a settings file named
  // "-x.dat" is given with --settings.
  for (int i = optind; i < argc; ++i) given.Line.Inputs.emplace_back(argv[i]);
  return true;
}
