// Lays out one text in place by a one-letter mode, a fill character and a
// width. Modes (upper or lower case): C centre, L left, P pad, R right,
// U upper case, D lower case, S strip leading fill, T strip trailing fill,
// N null. Any other letter leaves the text unchanged.
#pragma once

#include <cstdint>
#include <string>

void Justify(uint8_t mode, uint8_t fill, uint8_t width, std::string& text);

// The same for a UTF-8 text: the width is counted in the columns its
// characters take on the page (a wide one two, an accent none), not in
// bytes; a tab counts as where it stands before the text is moved.
void JustifyUtf8(uint8_t mode, uint8_t fill, uint8_t width, std::string& text);
