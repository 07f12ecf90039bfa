// The PDF file writer: its numbers as PDF reads them, a document of many
// pages that qpdf finds whole, with a page tree whose pages all stand at one
// depth; an outline and page labels as a reader shows them; a sink that
// refuses stops it.
#include "paper/pdf_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/case_name.h"
#include "support/pdf_tools.h"
#include "support/scratch_dir.h"

namespace {

struct StringSink final : PdfSink {
  std::string Bytes;
  size_t Room = SIZE_MAX;  // what it takes before it refuses
  bool Write(std::string_view bytes) override {
    if (bytes.size() > Room) return false;
    Room -= bytes.size();
    Bytes += bytes;
    return true;
  }
};

struct NumberCase {
  const char* Name;
  double Number;
  int Decimals;
  const char* Written;
};

const NumberCase NumberCases[] = {
    {"a whole number has no point", 595, 4, "595"},
    {"trailing zeros go", 12.5, 4, "12.5"},
    {"rounded to the places", 841.88976, 2, "841.89"},
    {"a small number is not an exponent", 0.00012, 4, "0.0001"},
    {"what rounds to nothing is no negative zero", -0.00001, 3, "0"},
    {"a negative number", -602.25, 1, "-602.3"},
    {"a large number is not an exponent", 123456789012.0, 0, "123456789012"},
};

void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.Name; }

class PdfNumber : public testing::TestWithParam<NumberCase> {};

TEST_P(PdfNumber, IsWrittenAsPdfReadsIt) {
  const NumberCase& c = GetParam();
  std::string out;
  AppendPdfNumber(out, c.Number, c.Decimals);
  EXPECT_EQ(out, c.Written);
}

INSTANTIATE_TEST_SUITE_P(Table, PdfNumber, testing::ValuesIn(NumberCases), ByName());

// A page of the writer's: a filled square, so that it has some ink and a
// stream to deflate.
constexpr std::string_view Square = "0 0 0 rg 72 72 144 144 re f\n";

std::string Written(size_t pages, const std::function<void(PdfWriter&, size_t)>& before = {}, int level = 1) {
  StringSink sink;
  PdfWriter pdf(sink, 595, 842, level);
  pdf.Write(pdf.Resources(), "<< >>");
  for (size_t i = 0; i < pages; ++i) {
    if (before) before(pdf, i);
    EXPECT_TRUE(pdf.AddPage(Square));
  }
  EXPECT_TRUE(pdf.Finish({"caf\u00e9.txt", "leaftrim test", "D:20231114221320Z"}));
  return sink.Bytes;
}

// The page tree as the file holds it: each node's kids and count, each
// page's parent.
struct PageTree {
  std::map<int, std::vector<int>> Kids;
  std::map<int, int> Counts, Parents;
  std::vector<int> Pages;
  int Root = 0;
};

PageTree TreeOf(const std::string& bytes) {
  PageTree tree;
  const std::regex node(R"((\d+) 0 obj\n<< /Type /Pages( /Parent (\d+) 0 R)?[^\n]* /Count (\d+) /Kids \[([^\]]*)\])"),
      page(R"((\d+) 0 obj\n<< /Type /Page /Parent (\d+) 0 R)"), kid(R"((\d+) 0 R)");
  for (std::sregex_iterator it(bytes.begin(), bytes.end(), node), end; it != end; ++it) {
    const int n = std::stoi((*it)[1]);
    if (!(*it)[2].matched) tree.Root = n;
    tree.Counts[n] = std::stoi((*it)[4]);
    const std::string kids = (*it)[5];
    for (std::sregex_iterator k(kids.begin(), kids.end(), kid); k != end; ++k)
      tree.Kids[n].push_back(std::stoi((*k)[1]));
  }
  for (std::sregex_iterator it(bytes.begin(), bytes.end(), page), end; it != end; ++it) {
    tree.Pages.push_back(std::stoi((*it)[1]));
    tree.Parents[tree.Pages.back()] = std::stoi((*it)[2]);
  }
  return tree;
}

struct TreeCase {
  const char* Name;
  size_t Pages;
};

const TreeCase TreeCases[] = {
    {"one page", 1},
    {"a node's kids", 64},
    {"one past them", 65},
    {"two levels", 64 * 64},
    {"one past them, three levels", 64 * 64 + 1},
};

void PrintTo(const TreeCase& c, std::ostream* os) { *os << c.Name; }

class PdfPageTree : public testing::TestWithParam<TreeCase> {};

TEST_P(PdfPageTree, HoldsEveryPageAtOneDepth) {
  const size_t pages = GetParam().Pages;
  ScratchDir dir;
  const std::string path = dir.File("pages.pdf");
  const std::string bytes = Written(pages);
  WriteBytes(path, bytes);
  std::string out;
  EXPECT_EQ(RunTool("qpdf --check " + Quoted(path), out), 0) << out;
  EXPECT_NE(out.find("No syntax or stream encoding errors found"), std::string::npos) << out;
  EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
  EXPECT_EQ(PdfInfoField(path, "Pages"), std::to_string(pages));

  const PageTree tree = TreeOf(bytes);
  ASSERT_EQ(tree.Pages.size(), pages);
  // Down from the root: the pages are the leaves, all as deep, in the
  // order they were added; a node has at most 64 kids and counts the pages
  // under it.
  std::vector<int> leaves;
  std::set<size_t> depths;
  const std::function<int(int, size_t)> walk = [&](int n, size_t depth) {
    if (!tree.Kids.contains(n)) {
      leaves.push_back(n);
      depths.insert(depth);
      return 1;
    }
    EXPECT_LE(tree.Kids.at(n).size(), 64u) << "node " << n;
    int count = 0;
    for (const int kid : tree.Kids.at(n)) {
      if (!tree.Kids.contains(kid)) {
        EXPECT_EQ(tree.Parents.at(kid), n);
      }
      count += walk(kid, depth + 1);
    }
    EXPECT_EQ(tree.Counts.at(n), count) << "node " << n;
    return count;
  };
  ASSERT_NE(tree.Root, 0);
  walk(tree.Root, 0);
  EXPECT_EQ(leaves, tree.Pages);
  EXPECT_EQ(depths.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Table, PdfPageTree, testing::ValuesIn(TreeCases), ByName());

TEST(PdfOutline, EachItemLeadsToItsPageAndThePagesCarryTheirLabels) {
  ScratchDir dir;
  const std::string path = dir.File("marked.pdf");
  WriteBytes(path, Written(6, [](PdfWriter& pdf, size_t page) {
               if (page == 0) {
                 pdf.MarkOutline("notes.txt");
                 pdf.LabelPages({PdfLabelStyle::LowerRoman, "", 1});
               }
               if (page == 2) {
                 pdf.MarkOutline("caf\u00e9.txt");
                 pdf.LabelPages({PdfLabelStyle::Decimal, "B-", 7});
               }
               if (page == 5) pdf.MarkOutline("last.txt");
             }));
  std::string json;
  ASSERT_EQ(RunTool("qpdf --json --json-key=outlines --json-key=pagelabels " + Quoted(path), json), 0) << json;
  const std::regex item(R"re("destpageposfrom1": (\d+),[^}]*"title": "([^"]*)")re");
  std::vector<std::string> items;
  for (std::sregex_iterator it(json.begin(), json.end(), item), end; it != end; ++it)
    items.push_back(std::string((*it)[2]) + " at " + std::string((*it)[1]));
  EXPECT_EQ(items, (std::vector<std::string>{"notes.txt at 1", "caf\u00e9.txt at 3", "last.txt at 6"})) << json;
  // Each run of labels from its first page (from 0), as qpdf reads it.
  const std::regex label(R"re("index": (\d+),\s*"label": \{([^}]*)\})re"), blanks(R"(\s+)");
  std::vector<std::string> labels;
  for (std::sregex_iterator it(json.begin(), json.end(), label), end; it != end; ++it)
    labels.push_back(std::string((*it)[1]) + ":" + std::regex_replace(std::string((*it)[2]), blanks, " "));
  EXPECT_EQ(labels,
            (std::vector<std::string>{R"(0: "/S": "/r", "/St": 1 )", R"(2: "/P": "u:B-", "/S": "/D", "/St": 7 )"}))
      << json;
}

TEST(PdfStreams, AreDeflatedButAtLevelZero) {
  ScratchDir dir;
  for (const int level : {0, 1, 9}) {
    SCOPED_TRACE(level);
    const std::string path = dir.File("level" + std::to_string(level) + ".pdf"), bytes = Written(3, {}, level);
    WriteBytes(path, bytes);
    std::string out;
    EXPECT_EQ(RunTool("qpdf --check " + Quoted(path), out), 0) << out;
    EXPECT_EQ(bytes.find("/FlateDecode") == std::string::npos, level == 0);
    // A stream this small may be deflated into a stored block, its bytes
    // still in sight: what a reader inflates is the page's content.
    if (level == 0) {
      EXPECT_NE(bytes.find(Square), std::string::npos);
    }
    const std::string plain = dir.File("plain" + std::to_string(level) + ".pdf");
    ASSERT_EQ(RunTool("qpdf --stream-data=uncompress " + Quoted(path) + " " + Quoted(plain), out), 0) << out;
    const std::string inflated = ReadBytes(plain);
    EXPECT_EQ(inflated.find("/FlateDecode"), std::string::npos);
    EXPECT_NE(inflated.find(Square), std::string::npos);
  }
}

TEST(PdfFailure, ASinkThatRefusesStopsTheDocument) {
  StringSink sink;
  sink.Room = 100000;
  PdfWriter pdf(sink, 595, 842);
  bool added = true;
  for (int i = 0; i < 5000 && added; ++i) added = pdf.AddPage(Square);
  EXPECT_FALSE(added);
  EXPECT_TRUE(pdf.Failed());
  EXPECT_FALSE(pdf.Finish({}));
  EXPECT_LE(sink.Bytes.size(), 100000u);
}

}  // namespace
