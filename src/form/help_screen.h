// The program's help: what the keys of the form, of its questions and of
// the preview do and what each setting means, on the whole screen in the
// form's colours, a page at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/dialogs.h"

// Where the help opens: the form's page, or the preview's keys.
enum class HelpTopic : uint8_t { Form, Preview };

// The help's pages, each the text of rows 2-24 (at most 23 lines of at most
// 80 characters).
const std::vector<std::vector<std::string>>& HelpPages();
// The page topic opens on, from 0.
size_t HelpPageOf(HelpTopic topic);

// Shows the help from topic's page until Esc or F1, on the screen memory
// (over a cell view too); PgDn and PgUp (and Down and Up) turn its pages,
// any other key beeps. The screen, the window, the cursor, its shape, the
// colours and the view come back as they were.
void ShowHelp(Dialogs& d, HelpTopic topic);
