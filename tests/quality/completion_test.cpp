// The bash completion (completion/leaftrim.bash), run in bash as bash runs
// it on a Tab: the command line's words in COMP_WORDS, the cursor's word in
// COMP_CWORD, the replies read back from COMPREPLY. It takes the options from
// the program's --help at completion time, so the tests hold it to the help
// of the program as it is built.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "command/command_line.h"
#include "command/option_table.h"
#include "support/case_name.h"
#include "support/cups_server.h"
#include "support/program_run.h"
#include "support/scratch_dir.h"
#include "support/shell.h"
#include "support/tmux.h"

namespace {

const std::string CompletionScript = std::string(LEAFTRIM_SOURCE_DIR) + "/completion/leaftrim.bash";

// Loads the completion, finds the function that `complete` registered for
// leaftrim and calls it as bash would for the words "$@".
constexpr char CompleteScript[] = R"(. "$COMPLETION" || exit 90
registered=$(complete -p leaftrim) || exit 91
fn=${registered#*-F }
fn=${fn%% *}
COMP_WORDS=("$@")
COMP_CWORD=$(($# - 1))
COMP_LINE="$*"
COMP_POINT=${#COMP_LINE}
"$fn" leaftrim "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
printf '%s\n' "${COMPREPLY[@]}")";

using Replies = std::set<std::string>;

// The replies for words (the command first, as bash splits the line: with
// "=" a word break, "--encoding=u" is "--encoding" "=" "u"), with env
// ("-u NAME" first, then "NAME=value ...") set; the test fails on a bash error.
Replies Complete(const std::vector<std::string>& words, const std::string& env = "") {
  std::string command = "env " + env + " COMPLETION=" + Tmux::Quote(CompletionScript) + " bash --norc --noprofile -c " +
                        Tmux::Quote(CompleteScript) + " bash";
  for (const std::string& w : words) command += " " + Tmux::Quote(w);
  std::string out;
  EXPECT_EQ(Shell(command, out), 0) << out;
  Replies replies;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) replies.insert(line);
  return replies;
}

// The long options that a help text names anywhere, as "--name".
std::set<std::string> OptionsNamedIn(const std::string& help) {
  static const std::regex option(R"((^|[^[:alnum:]-])(--[[:alnum:]][[:alnum:]-]*))");
  std::set<std::string> names;
  for (auto m = std::sregex_iterator(help.begin(), help.end(), option); m != std::sregex_iterator(); ++m)
    names.insert((*m)[2]);
  return names;
}

// A help text with options side by side, with values after "=" and a space,
// and prose that names options it does not list.
constexpr char TwoColumnHelp[] =
    "Usage: leaftrim --run [SETTINGS] [--not-an-option]\n"
    "  -r, --run                 run the saved job\n"
    "      --top-header=TEXT     --sub-header=TEXT\n"
    "      --divider=N           --foot-divider=N   (a character code 33-255)\n"
    "      --layout NAME         a named layout\n"
    "      --colour[=WHEN]       colours\n"
    "  -q, --quiet               no progress line (\"-\": --prose)\n"
    "                            (\"-\": standard input) --continued\n"
    "--encoding and --line-ends serve the screen's jobs too\n";

struct CompletionCase {
  const char* Name;
  std::vector<std::string> Words;  // after the command's name
  Replies Expected;
  const char* Help = nullptr;  // what the command's --help prints; nullptr: the program's own
  bool Xdg = true;             // XDG_CONFIG_HOME set; else the layouts are under HOME
};

const Replies FilesHere = {"notes.txt", "-dash.txt", "sub"};

const CompletionCase CompletionCases[] = {
    {"AnOptionWithAValueUpToItsEquals", {"--enc"}, {"--encoding="}},
    {"AnOptionWithoutAValueWhole", {"--overw"}, {"--overwrite"}},
    {"TheOptionsOfAPrefix", {"--o"}, {"--output=", "--overwrite", "--odd-justify=", "--odd-number-justify="}},
    {"EncodingWordsAfterEquals", {"--encoding", "="}, {"cp437", "utf-8"}},
    {"EncodingWordsAfterASpace", {"--encoding", ""}, {"cp437", "utf-8"}},
    {"LineEndWordsOfAPrefix", {"--line-ends", "=", "c"}, {"crlf"}},
    {"AWordInOneWordWhereEqualsBreaksNoWord", {"--line-ends=l"}, {"--line-ends=lf"}},
    {"FormatWords", {"--format", "="}, {"text", "pdf", "ps"}},
    {"PaperWordsOfAPrefix", {"--paper", "=", "le"}, {"legal", "letter", "ledger"}},
    {"NamedLayouts", {"--layout", ""}, {"memo", "report"}},
    {"NamedLayoutsOfAPrefix", {"--layout", "=", "r"}, {"report"}},
    {"NamedLayoutsUnderHomeWithoutXdg", {"--layout", ""}, {"home-only"}, nullptr, false},
    {"FilesAfterTheInput", {"-i", ""}, FilesHere},
    {"FilesAfterTheOutputsEquals", {"--output", "=", "n"}, {"notes.txt"}},
    {"FilesAfterRun", {"--run", ""}, FilesHere},
    {"FilesAfterAnOptionsWord", {"--encoding", "=", "utf-8", ""}, FilesHere},
    {"FilesAfterDoubleDashEvenForADash", {"--", "-"}, {"-dash.txt"}},
    {"HelpOptionsInColumnsAndWithValues",
     {"--"},
     {"--run", "--top-header=", "--sub-header=", "--divider=", "--foot-divider=", "--layout=", "--colour", "--quiet"},
     TwoColumnHelp},
    {"NoWordsAfterAnOptionWithAFreeValue", {"--top-header", ""}, {}, TwoColumnHelp},
    {"NoWordsAfterTheEqualsOfAFreeValue", {"--foot-divider", "="}, {}, TwoColumnHelp},
};

class Completion : public testing::TestWithParam<CompletionCase> {};

TEST_P(Completion, Replies) {
  const CompletionCase& c = GetParam();
  WorkIn here;
  WriteBytes("notes.txt", "a\n");
  WriteBytes("-dash.txt", "a\n");
  std::filesystem::create_directory("sub");
  ScratchDir config;
  for (const char* f : {"config/leaftrim/report.dat", "config/leaftrim/memo.dat", "config/leaftrim/readme.txt",
                        "home/.config/leaftrim/home-only.dat"}) {
    std::filesystem::create_directories(std::filesystem::path(config.File(f)).parent_path());
    WriteBytes(config.File(f), "");
  }
  std::string program = LeaftrimProgram;
  if (c.Help) {
    WriteBytes(config.File("help.txt"), c.Help);
    program = config.File("fake-leaftrim");
    WriteBytes(program, "#!/bin/sh\ncat " + Tmux::Quote(config.File("help.txt")) + "\n");
    ::chmod(program.c_str(), 0755);
  }
  std::string env = c.Xdg ? "XDG_CONFIG_HOME=" + Tmux::Quote(config.File("config")) : "-u XDG_CONFIG_HOME";
  env += " HOME=" + Tmux::Quote(config.File("home"));
  std::vector<std::string> words = {program};
  words.insert(words.end(), c.Words.begin(), c.Words.end());
  EXPECT_EQ(Complete(words, env), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(Table, Completion, testing::ValuesIn(CompletionCases), ByName());

// Layout names that the shell would split or run: each reply, read back by
// the shell as the completed line is, is the name as one word, and nothing
// in it ran. A name holding a line end cannot be one word of a reply.
struct QuotedCase {
  const char* Name;
  std::string Layout;  // the file's name without ".dat"
  std::string Typed;   // the word being completed, as typed
  Replies Expected;
};

const QuotedCase QuotedCases[] = {
    {"ASpaceIsOneWord", "sp ace", "sp", {R"(sp\ ace)"}},
    {"ACommandSubstitutionIsNotRun", "inj$(touch INJECTED)", "inj", {R"(inj\$\(touch\ INJECTED\))"}},
    {"BackquotesAreNotRun", "b`touch INJECTED`", "b", {R"(b\`touch\ INJECTED\`)"}},
    {"AQuote", "it's", "it", {R"(it\'s)"}},
    {"AGlob", "*", "", {R"(\*)"}},
    {"AControlCharacter", "bell\a", "be", {"$'bell\\a'"}},
    {"TypedWithABackslash", "sp ace", R"(sp\ a)", {R"(sp\ ace)"}},
    {"TypedInAnOpenQuote", "sp ace", "'sp a", {R"(sp\ ace)"}},
    {"TypedInDoubleQuotes", "a$b", R"("a\$)", {R"(a\$b)"}},
    {"ALineEndIsLeftOut", "new\nline", "new", {}},
};

class QuotedLayouts : public testing::TestWithParam<QuotedCase> {};

TEST_P(QuotedLayouts, AreOneWordAndRunNothing) {
  const QuotedCase& c = GetParam();
  WorkIn here;
  std::filesystem::create_directories("config/leaftrim");
  WriteBytes("config/leaftrim/" + c.Layout + ".dat", "");
  const std::string env = "XDG_CONFIG_HOME=" + Tmux::Quote((std::filesystem::current_path() / "config").string());
  const Replies replies = Complete({LeaftrimProgram, "--layout", c.Typed}, env);
  EXPECT_EQ(replies, c.Expected);
  for (const std::string& reply : replies) {
    std::string words;
    EXPECT_EQ(
        Shell("bash -c " + Tmux::Quote(R"(eval "set -- $1"; printf '%s:%s' "$#" "$1")") + " bash " + Tmux::Quote(reply),
              words),
        0);
    EXPECT_EQ(words, "1:" + c.Layout) << reply;
  }
  EXPECT_FALSE(std::filesystem::exists("INJECTED"));
}

INSTANTIATE_TEST_SUITE_P(Table, QuotedLayouts, testing::ValuesIn(QuotedCases), ByName());

// Queue names after -P and --print=, from the program's --printers against
// a print server of the test's own; after "--print " a settings file.
struct QueueCase {
  const char* Name;
  std::vector<std::string> Words;  // after the command's name
  Replies Expected;
};

const QueueCase QueueCases[] = {
    {"AfterTheShortOption", {"-P", ""}, {"paper", "raw"}},
    {"AfterTheShortOptionsPrefix", {"-P", "r"}, {"raw"}},
    {"AfterEquals", {"--print", "=", "p"}, {"paper"}},
    {"InOneWordWhereEqualsBreaksNoWord", {"--print=r"}, {"--print=raw"}},
    {"NoQueueAfterASpace", {"--print", "n"}, {"notes.txt"}},
};

class QueueCompletion : public testing::TestWithParam<QueueCase> {};

TEST_P(QueueCompletion, OffersTheDestinations) {
  CupsServer cups;
  if (!cups.Start()) GTEST_SKIP() << cups.WhyNot;
  CapturedDevice device;
  ASSERT_TRUE(cups.AddQueue("raw", device)) << cups.Log();
  ASSERT_TRUE(cups.AddQueue("paper", device)) << cups.Log();
  WorkIn here;
  WriteBytes("notes.txt", "a\n");
  std::vector<std::string> words = {LeaftrimProgram};
  words.insert(words.end(), GetParam().Words.begin(), GetParam().Words.end());
  EXPECT_EQ(Complete(words), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Table, QueueCompletion, testing::ValuesIn(QueueCases), ByName());

std::string ProgramHelp() {
  const ProgramResult help = RunProgram({"--help"});
  EXPECT_EQ(help.Code, 0) << help.Err;
  return help.Out;
}

// Each option that --help names is offered after "--", so an option added to
// the program is completed or this names it.
TEST(CompletionOfTheProgram, OffersEveryOptionOfTheHelp) {
  const Replies offered = Complete({LeaftrimProgram, "--"});
  for (const std::string& name : OptionsNamedIn(ProgramHelp()))
    EXPECT_TRUE(offered.count(name) || offered.count(name + "=")) << name << " is named by --help but not completed";
}

// Whether the option named (with its dashes) may go with a value or without.
bool TakesAValueItMayLack(const std::string& name) {
  for (const OptionRow& row : FixedOptions())
    if (name == std::string("--") + row.Long) return row.Argument == OptionArgument::Optional;
  return false;
}

// The completion offers "--name=" exactly for the options that need a value:
// getopt says which by refusing "--name" alone or "--name=x"; one whose
// value may be left out is offered whole, and weighs the value it is given.
TEST(CompletionOfTheProgram, EndsAnOptionWithEqualsExactlyWhenItTakesAValue) {
  const Replies offered = Complete({LeaftrimProgram, "--"});
  ASSERT_FALSE(offered.empty());
  for (const std::string& reply : offered) {
    if (reply.ends_with("=")) {
      const std::string name = reply.substr(0, reply.size() - 1);
      const ProgramResult r = RunProgram({name});
      EXPECT_EQ(r.Code, UsageExitCode) << name;
      EXPECT_NE(r.Err.find("needs"), std::string::npos) << name << " without a value: " << r.Err;
    } else if (TakesAValueItMayLack(reply)) {
      // Its value is weighed (--line-numbers=x is no number, --print=x a
      // queue that needs --run), never refused as no argument.
      const ProgramResult r = RunProgram({reply + "=x"});
      EXPECT_EQ(r.Code, UsageExitCode) << reply;
      EXPECT_EQ(r.Err.find("takes no argument"), std::string::npos) << reply << "=x: " << r.Err;
    } else {
      const ProgramResult r = RunProgram({reply + "=x"});
      EXPECT_EQ(r.Code, UsageExitCode) << reply;
      EXPECT_NE(r.Err.find("takes no argument"), std::string::npos) << reply << "=x: " << r.Err;
    }
  }
}

// The words offered after each option of words in the options' table are
// those the program takes: each one is taken, and its refusal of another
// word lists the same words ("takes cp437 or utf-8, not 'x'").
TEST(CompletionOfTheProgram, OffersTheWordsThatTheProgramTakes) {
  std::vector<std::string> checked;
  for (const OptionRow& row : FixedOptions()) {
    if (row.Words.empty()) continue;
    const std::string option = std::string("--") + row.Long;
    checked.push_back(option);
    const Replies offered = Complete({LeaftrimProgram, option, "="});
    for (const std::string& word : offered) {
      const ProgramResult r = RunProgram({option + "=" + word, "--help"});
      EXPECT_EQ(r.Code, 0) << option << "=" << word << ": " << r.Err;
    }
    const ProgramResult refused = RunProgram({option + "=no-such-word"});
    static const std::regex takes("takes (.*), not '");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(refused.Err, m, takes)) << option << ": " << refused.Err;
    Replies taken;
    static const std::regex separator(", | or ");
    const std::string list = m[1];
    for (auto w = std::sregex_token_iterator(list.begin(), list.end(), separator, -1);
         w != std::sregex_token_iterator(); ++w)
      taken.insert(*w);
    EXPECT_EQ(offered, taken) << option;
  }
  EXPECT_NE(std::find(checked.begin(), checked.end(), "--encoding"), checked.end()) << "the table has no --encoding";
}

// --paper's words are the paper library's, every one of which it takes.
TEST(CompletionOfTheProgram, OffersThePapersThatTheProgramTakes) {
  const Replies offered = Complete({LeaftrimProgram, "--paper", "="});
  EXPECT_TRUE(offered.contains("a4") && offered.contains("letter")) << offered.size();
  for (const std::string& word : offered) {
    const ProgramResult r = RunProgram({"--paper=" + word, "--help"});
    EXPECT_EQ(r.Code, 0) << word << ": " << r.Err;
  }
}

}  // namespace
