// The string and character literals of src/ hold ASCII alone: a byte above
// 127 in one is whatever encoding the file was saved in made of it (a
// byte-order mark typed as its three characters became six bytes that
// matched nothing), so such bytes are written as escapes. Comments may hold
// any character.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/case_name.h"

namespace {

namespace fs = std::filesystem;

bool IsWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
}

// The word that ends just before source[at]: a literal's prefix (u8, L, R,
// u8R), or a number a quote separates the digits of (1'000).
std::string_view WordBefore(std::string_view source, size_t at) {
  size_t start = at;
  while (start > 0 && IsWordChar(source[start - 1])) --start;
  return source.substr(start, at - start);
}

// A quote that separates the digits of a number (1'000) opens no literal.
bool AfterDigits(std::string_view source, size_t at) {
  const std::string_view word = WordBefore(source, at);
  return !word.empty() && word[0] >= '0' && word[0] <= '9';
}

// The lines (from 1) of source whose string or character literals hold a
// byte above 127, a line once for each such literal.
std::vector<int> LinesOfWideLiterals(std::string_view source) {
  std::vector<int> lines;
  int line = 1;
  size_t i = 0;
  const auto advance = [&](size_t to) {
    for (; i < to && i < source.size(); ++i)
      if (source[i] == '\n') ++line;
  };
  const auto holdsWide = [](std::string_view body) {
    for (const char c : body)
      if (static_cast<unsigned char>(c) > 127) return true;
    return false;
  };
  while (i < source.size()) {
    const char c = source[i];
    const std::string_view rest = source.substr(i);
    if (rest.starts_with("//")) {
      advance(source.find('\n', i));
    } else if (rest.starts_with("/*")) {
      const size_t end = source.find("*/", i + 2);
      advance(end == std::string_view::npos ? source.size() : end + 2);
    } else if (c == '"' && WordBefore(source, i).ends_with('R')) {
      const size_t open = source.find('(', i);
      const std::string close = ")" + std::string(source.substr(i + 1, open - i - 1)) + "\"";
      const size_t end = source.find(close, open);
      const size_t stop = end == std::string_view::npos ? source.size() : end + close.size();
      if (holdsWide(source.substr(i, stop - i))) lines.push_back(line);
      advance(stop);
    } else if (c == '"' || (c == '\'' && !AfterDigits(source, i))) {
      size_t end = i + 1;
      while (end < source.size() && source[end] != c && source[end] != '\n') end += source[end] == '\\' ? 2 : 1;
      const size_t stop = std::min(end + 1, source.size());
      if (holdsWide(source.substr(i, stop - i))) lines.push_back(line);
      advance(stop);
    } else {
      advance(i + 1);
    }
  }
  return lines;
}

struct LexCase {
  const char* Name;
  std::string Source;
  std::vector<int> Lines;
};

const LexCase LexCases[] = {
    {"escapes pass", "auto bom = \"\\xEF\\xBB\\xBF\";\n", {}},
    {"raw bytes in a string", "int a;\nauto bom = \"\xC3\xAF\xC2\xBB\xC2\xBF\";\n", {2}},
    {"raw bytes in a character literal", "char c = '\xC3\xA9';\n", {1}},
    {"a prefixed literal", "auto s = u8\"\xC3\xA9\";\n", {1}},
    {"a raw string", "auto s = R\"x(a\"b\n\xE2\x94\x80)x\";\n", {1}},
    {"a raw string's quote ends nothing early", "auto s = R\"(\")\"; auto t = \"\xC3\xA9\";\n", {1}},
    {"a line comment", "int a;  // (\xC3\xA9, \xE2\x96\x91)\n", {}},
    {"a block comment", "/* \"\n\xC3\xA9 */ int a;\n", {}},
    {"a comment's start inside a string", "auto s = \"//\"; auto t = \"\xC3\xA9\";\n", {1}},
    {"an escaped quote", "auto s = \"\\\"\xC3\xA9\";\n", {1}},
    {"digit separators are no quotes", "int n = 1'000'000; // \xC3\xA9'\n", {}},
    {"an apostrophe in a comment", "// it's\nauto s = \"\xC3\xA9\";\n", {2}},
};

class WideLiterals : public testing::TestWithParam<LexCase> {};

TEST_P(WideLiterals, AreFoundInLiteralsAndNotInComments) {
  EXPECT_EQ(LinesOfWideLiterals(GetParam().Source), GetParam().Lines);
}

INSTANTIATE_TEST_SUITE_P(Table, WideLiterals, testing::ValuesIn(LexCases), ByName());

TEST(SourceLiterals, HoldOnlyAsciiInEverySourceFile) {
  const fs::path src = fs::path(LEAFTRIM_SOURCE_DIR) / "src";
  size_t files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    ++files;
    for (const int line : LinesOfWideLiterals(text.str()))
      ADD_FAILURE() << fs::relative(entry.path(), src).generic_string() << ":" << line
                    << ": a literal holds a byte above 127; write it as \\xHH";
  }
  EXPECT_GT(files, 0u) << "no sources under " << src;
}

}  // namespace
