// A document through the document module, as the program writes one: the
// same bytes as the writer called straight, a module that is missing or
// broken a clear error of the document (and no crash), and a program that
// links none of the pages' libraries, so that it runs its text jobs and
// --version where the module is not.
#include "paper/paper_document.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "support/case_name.h"
#include "support/drawn_document.h"
#include "support/pdf_tools.h"
#include "support/program_run.h"
#include "support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// Pages drawn through the module at modulePath, as Draw draws them.
Drawn DrawThroughModule(const std::vector<TestPage>& pages, const DocumentSetup& setup,
                        const std::string& modulePath = DocumentModulePath()) {
  StringSink sink;
  PaperDocument doc;
  Drawn drawn;
  drawn.Ok = OpenPaperDocument(doc, setup, sink, modulePath);
  for (const TestPage& page : pages) {
    std::vector<DocumentLine> lines;
    for (const TestLine& line : page) lines.push_back({line.Kind, line.Cells, line.Marks});
    drawn.Ok = DrawPaperPage(doc, lines) && drawn.Ok;
  }
  drawn.Ok = ClosePaperDocument(doc) && drawn.Ok;
  drawn.Error = doc.Error;
  drawn.Bytes = sink.Bytes;
  drawn.Pages = doc.Pages;
  drawn.Missing = doc.MissingGlyphs;
  drawn.Cut = doc.CutLines;
  return drawn;
}

struct ThroughCase {
  const char* Name;
  DocumentKind Kind;
  int Deflate;
};

const ThroughCase ThroughCases[] = {
    {"a PDF", DocumentKind::Pdf, 1},
    {"a PDF left undeflated", DocumentKind::Pdf, 0},
    {"PostScript", DocumentKind::PostScript, 1},
};

class DocumentThroughTheModule : public testing::TestWithParam<ThroughCase> {};

// A page of a line of each kind the composer hands on (but the form feed),
// each line its kind's name: a kind that crosses the door as another is
// drawn in the other's face and colour.
TestPage EveryKind() {
  const std::pair<LineKind, std::u32string> kinds[] = {
      {LineKind::HeaderRow, U"header row"},
      {LineKind::TopHeader, U"top header"},
      {LineKind::Divider, U"divider"},
      {LineKind::SubHeader, U"sub header"},
      {LineKind::HeaderGap, U"header gap"},
      {LineKind::Body, U"body"},
      {LineKind::Fill, U"fill"},
      {LineKind::BottomHeader, U"bottom header"},
      {LineKind::FootDivider, U"foot"},
      {LineKind::Number, U"number"},
  };
  TestPage page;
  for (const auto& [kind, text] : kinds) page.push_back({kind, text});
  return page;
}

// Every field of a line and of the setup crosses the module's door: every
// kind, a wide character, marks (one past the line's cells), a line cut,
// a character no font has, the title, the date and the deflate level.
TEST_P(DocumentThroughTheModule, IsTheWritersOwnDocumentByteForByte) {
  const ThroughCase& c = GetParam();
  DocumentSetup setup = SmallSetup(12, 20);
  setup.Kind = c.Kind;
  setup.Deflate = c.Deflate;
  setup.Title = "caf\xC3\xA9.txt";
  setup.Date = 1700000000;
  const std::vector<TestPage> pages = {
      {Layout(U"Page 1"), Body(U"e" + Wide(U'\u65e5') + U"x"), Body(U"0123456789012345678901234"),
       TestLine{LineKind::Body, U"ab", {{0, U'\u0301'}, {1, U'\u0308'}, {5, U'\u0301'}}}},
      {Body(U"\U000F0000 missing"), Layout(U"Page 2")},
      EveryKind(),
  };
  const Drawn straight = Draw(pages, setup), through = DrawThroughModule(pages, setup);
  ASSERT_TRUE(straight.Ok) << straight.Error;
  ASSERT_TRUE(through.Ok) << through.Error;
  EXPECT_EQ(through.Pages, 3u);
  EXPECT_EQ(through.Cut, 1u);
  EXPECT_EQ(through.Missing, straight.Missing);
  EXPECT_GE(through.Missing, 1u);
  EXPECT_TRUE(through.Bytes == straight.Bytes) << "the module's document differs from the writer's";
}

INSTANTIATE_TEST_SUITE_P(Table, DocumentThroughTheModule, testing::ValuesIn(ThroughCases), ByName());

// Some shared object of the system the tests link, which is no module of
// the program: the C maths library, as the process's map names it.
std::string SystemLibrary() {
  std::ifstream maps("/proc/self/maps");
  const std::regex libm(R"((/\S*/libm\.so\.6)$)");
  std::smatch found;
  for (std::string line; std::getline(maps, line);)
    if (std::regex_search(line, found, libm)) return found[1];
  return std::string();
}

struct BrokenCase {
  const char* Name;
  // The module's file; null: none there, "libm": the system's, "other":
  // tests/tools/other_build_module.cpp's.
  const char* Content;
  const char* Says;  // after the path, in the loader's words or the program's
};

const BrokenCase BrokenCases[] = {
    {"no module there", nullptr, "cannot open shared object file"},
    {"a file of text", "not a module\n", ""},
    {"a shared object of the system", "libm", "not a module of this program"},
    {"the module of another build", "other", "the document module of another build of leaftrim"},
};

class BrokenModule : public testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenModule, IsTheDocumentsErrorAndNothingIsWritten) {
  const BrokenCase& c = GetParam();
  ScratchDir dir;
  std::string path = dir.File(DocumentModuleFile);
  if (c.Content != nullptr && c.Content == std::string_view("libm")) {
    path = SystemLibrary();
    if (path.empty()) GTEST_SKIP() << "the process's map names no libm.so.6";
  } else if (c.Content != nullptr && c.Content == std::string_view("other")) {
    path = LEAFTRIM_BUILD_DIR "/other-build-module.so";
  } else if (c.Content != nullptr) {
    WriteBytes(path, c.Content);
  }
  const Drawn drawn = DrawThroughModule({{Body(U"text")}}, SmallSetup(), path);
  EXPECT_FALSE(drawn.Ok);
  const std::string start = "the document writer cannot be loaded: " + path;
  EXPECT_EQ(drawn.Error.substr(0, start.size()), start);
  EXPECT_NE(drawn.Error.find(c.Says), std::string::npos) << drawn.Error;
  EXPECT_EQ(drawn.Bytes, "");
  EXPECT_EQ(drawn.Pages, 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, BrokenModule, testing::ValuesIn(BrokenCases), ByName());

TEST(DocumentModule, TheModuleIsFoundBesideTheProgramInItsBuild) {
  EXPECT_EQ(fs::path(DocumentModulePath()), fs::path(LEAFTRIM_BUILD_DIR) / DocumentModuleFile);
}

// The program, and every library it loads at its start, as the system's
// loader lists them: none of the pages' libraries is among them.
TEST(DocumentModule, TheProgramLoadsNoneOfThePagesLibrariesAtItsStart) {
  std::string listed;
  ASSERT_EQ(RunTool("ldd " + Quoted(LEAFTRIM_BUILD_DIR "/leaftrim"), listed), 0) << listed;
  ASSERT_NE(listed.find("libc.so"), std::string::npos) << listed;
  const std::regex paper(R"(cairo|fontconfig|freetype|harfbuzz|deflate|libz\.|pixman|png)");
  EXPECT_FALSE(std::regex_search(listed, paper)) << listed;
}

// The program copied alone into a folder, without its module.
class ProgramWithoutItsModule : public testing::Test {
 protected:
  ScratchDir Dir;
  std::string Program = Dir.File("leaftrim");
  void SetUp() override {
    fs::copy_file(LEAFTRIM_BUILD_DIR "/leaftrim", Program);
    WriteBytes(Dir.File("in.txt"), "one\ntwo\n");
  }
  ProgramResult Run(std::vector<std::string> args) {
    ProgramRun run;
    run.Program = Program;
    run.Args = std::move(args);
    return RunProgram(run);
  }
};

TEST_F(ProgramWithoutItsModule, RunsItsTextJobsAndSaysItsVersion) {
  const ProgramResult version = Run({"--version"});
  EXPECT_TRUE(version.Exited && version.Code == 0) << version.Err;
  EXPECT_EQ(version.Out.substr(0, 9), "leaftrim ");
  const ProgramResult text = Run({"--run", "-i", Dir.File("in.txt"), "-o", Dir.File("out.txt")});
  EXPECT_TRUE(text.Exited && text.Code == 0) << text.Err;
  EXPECT_NE(ReadBytes(Dir.File("out.txt")).find("two"), std::string::npos);
}

TEST_F(ProgramWithoutItsModule, RefusesADocumentSayingWhyAndWritesNone) {
  const std::string out = Dir.File("out.pdf");
  const ProgramResult r = Run({"--run", "-i", Dir.File("in.txt"), "-o", out});
  EXPECT_TRUE(r.Exited) << "ended by signal " << r.Signal;
  EXPECT_NE(r.Code, 0);
  // Looked for in its installed place, the last.
  EXPECT_TRUE(r.Err.starts_with("leaftrim: " + out + ": the document writer cannot be loaded: /")) << r.Err;
  EXPECT_NE(r.Err.find("/" + std::string(DocumentModuleFile) + ": cannot open shared object file"), std::string::npos)
      << r.Err;
  EXPECT_FALSE(fs::exists(out));
}

}  // namespace
