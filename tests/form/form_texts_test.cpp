// UTF-8 texts on the form's code page 437 fields: shown as cells, and kept
// as loaded unless typed over.
#include "form/form_texts.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/case_name.h"
#include "support/settings_fixture.h"

namespace {

// The literal is split before the last "e" because a hex escape takes every hex digit that
// follows, so "\x9F" would swallow it.
const std::string Dash = "\xE2\x80\x94", Size =
                                             "Gr\xC3\xB6\xC3\x9F"
                                             "e";

struct FormTextsCase {
  const char* Name;
  std::function<void(JobSettings&)> Loaded;  // over the defaults
  std::string ShownTop;                      // the top header's cells
  std::function<void(JobSettings&)> Typed;   // on the form
  std::function<void(JobSettings&)> Saved;   // applied to what was loaded
};

// In the last case the top header's dash shows as "?" and is typed over with "\x94?": the save
// holds "\xC3\xB6?", its "?" now a real question mark, while the untouched sub header gets its
// dash back.
const FormTextsCase Cases[] = {
    {"code page 437 texts stay as they are", [](JobSettings& s) { s.TopHeader = "\x94"; }, "\x94", [](JobSettings&) {},
     [](JobSettings&) {}},
    {"UTF-8 of the code page shows its cells", [](JobSettings& s) { s.TopHeader = Size, s.Utf8Texts = true; },
     "Gr\x94\xE1"
     "e",
     [](JobSettings&) {}, [](JobSettings&) {}},
    {"a character the code page lacks shows as a question mark and is kept",
     [](JobSettings& s) { s.TopHeader = Size + " " + Dash, s.Utf8Texts = true; },
     "Gr\x94\xE1"
     "e ?",
     [](JobSettings& s) { s.BodyLength = 40; }, [](JobSettings& s) { s.BodyLength = 40; }},
    {"a text typed over is its cells' UTF-8, the others as loaded",
     [](JobSettings& s) { s.TopHeader = Dash, s.SubHeader = Dash, s.Utf8Texts = true; }, "?",
     [](JobSettings& s) { s.TopHeader = "\x94?"; }, [](JobSettings& s) { s.TopHeader = "\xC3\xB6?"; }},
};

class TextsOnTheForm : public testing::TestWithParam<FormTextsCase> {};

TEST_P(TextsOnTheForm, AreShownAsCellsAndKeptAsLoaded) {
  const FormTextsCase& c = GetParam();
  JobSettings s = Defaults();
  c.Loaded(s);
  // Copied before ShowTexts, which rewrites the texts of s in place and clears its Utf8Texts.
  const JobSettings loaded = s;
  FormTexts t;
  ShowTexts(t, s);
  EXPECT_EQ(s.TopHeader, c.ShownTop);
  EXPECT_FALSE(s.Utf8Texts) << "the fields hold code page 437";
  c.Typed(s);
  // Starting from the loaded settings means Utf8Texts must come back as it was loaded, although s
  // holds false by now.
  JobSettings expected = loaded;
  c.Saved(expected);
  // Needs the same t that ShowTexts was given, since s alone no longer tells a dash from a typed
  // "?".
  EXPECT_EQ(TextsAsLoaded(t, s), expected);
}

INSTANTIATE_TEST_SUITE_P(Table, TextsOnTheForm, testing::ValuesIn(Cases), ByName());

}  // namespace
