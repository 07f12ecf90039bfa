// A timed one-line notice, centred in a double frame over a shaded band.
#pragma once

#include <string>
#include <string_view>

#include "dialogs/dialogs.h"
#include "files/textfile_errors.h"

// The longest message that fits the screen with its band.
constexpr size_t NoticeMaxLength = 65;

// The text the notice shows for msg: msg itself up to NoticeMaxLength
// characters; a longer one keeps its beginning and its end around "..." so
// that it still fits (a file name's " NOT FOUND!" stays visible).
std::string NoticeText(std::string_view msg);

// A refusal in the notices' words: the name as typed, ": " and the reason in
// capitals, but for an option in it ("--encoding=utf-8"), which stays as it
// is typed: "NOTES.TXT: THE INPUT IS EMPTY". Where that is longer than a
// notice, the name loses its beginning to "..." so that the reason is read
// whole.
std::string RefusalNotice(std::string_view name, std::string_view reason);
// The refusal of a file that does not open (an output, the settings file):
// its name and the reason of its error.
std::string FaultNotice(const IoFault& fault);

// Shows the notice for d.NoticeMsPerCharacter (150 ms) per character of msg
// (at most 255, the whole message even where it is shown shortened), then
// puts the screen back.
// The keys typed meanwhile, and those typed ahead, are taken and act on
// nothing after it (Enter would answer the next question); a key typed
// after d.NoticeGraceMs ends it early. Leaves the cursor hidden, the window
// at columns 1-80, rows 1-11, and the text colours set.
void NoticeBox(Dialogs& d, std::string_view msg);
