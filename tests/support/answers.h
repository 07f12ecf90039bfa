// The program's answers to its questions as the keys that give them, in the
// notation of key scripts (key_script.h): the headless program tests push
// them, the tests of the program in a pane type them.
#pragma once

// The highlight starts on the first option and wraps.
namespace Answer {
constexpr const char* First = "<Enter>";
constexpr const char* Second = "<Right><Enter>";
constexpr const char* Last = "<Left><Enter>";
constexpr const char* Esc = "<Esc>";
// "Do it to it?": YES NO EDIT.  "What be next?": RESET EDIT DOS.
constexpr const char* Yes = First;
constexpr const char* No = Second;
constexpr const char* EditAgain = Last;
constexpr const char* Reset = First;
constexpr const char* BackToForm = Second;
constexpr const char* Dos = Last;
// "Save this stuff?": YUP NOPE.  "Load old data?": YES NO.
constexpr const char* Yup = First;
constexpr const char* Nope = Second;
// "... already exists!": OVERWRITE APPEND CANCEL.
constexpr const char* Overwrite = First;
constexpr const char* Append = Second;
}  // namespace Answer
