// Character sets in tests by the C library's iconv, apart from the program's
// own tables: whether a text is UTF-8, and code page 437 to UTF-8 and back
// (its IBM437 table keeps bytes below 128 as they are and gives the rest the
// glyphs the screen shows).
#pragma once

#include <string>
#include <string_view>

// text from one character set into another; false where it does not convert
// whole (bytes that are no character of from, a character to has no byte for).
bool Convert(std::string_view text, const char* from, const char* to, std::string& into);

bool IsUtf8(std::string_view text);

// The UTF-8 of a code page 437 text, and the code page 437 of a UTF-8 one
// ("<no code page 437 text>" where it has none).
std::string Utf8Of(std::string_view cp437);
std::string Cp437Of(std::string_view utf8);
