#!/usr/bin/env python3
"""Writes src/text/cell_width_internal.h, the table behind CellWidth.

From the Unicode Character Database as Python's unicodedata holds it (its
version is written into the table): East Asian Width W and F take two cells;
nonspacing and enclosing marks, format characters and the conjoining Hangul
vowels and final consonants take none; everything else one. Where Unicode
leaves a code point unassigned, the ideograph blocks it reserves are wide (as
EastAsianWidth.txt says of them) and the rest narrow.

Where this departs from Unicode's categories it follows the C library's
wcwidth, which terminals and pagers go by: the prepended concatenation marks
(U+0600 and the like, format characters that print) and U+00AD take a cell,
and the circled numbers on black squares and the Yijing hexagrams, narrow in
their blocks' tables, are wide as their neighbours.

    python3 tools/cell_widths.py && make format
"""
import os
import sys
import unicodedata

# Unassigned code points in these are ideographs to come: wide.
RESERVED_WIDE = [(0x3400, 0x4DBF), (0x4E00, 0x9FFF), (0xF900, 0xFAFF), (0x20000, 0x2FFFD), (0x30000, 0x3FFFD)]
# Format characters that print a sign and take its cell.
PRINTING_FORMAT = {0x00AD, 0x0600, 0x0601, 0x0602, 0x0603, 0x0604, 0x0605, 0x06DD, 0x070F, 0x0890, 0x0891,
                   0x08E2, 0x110BD, 0x110CD}
# Narrow in Unicode's table, wide as the rest of their blocks.
WIDE_AS_NEIGHBOURS = [(0x3248, 0x324F), (0x4DC0, 0x4DFF)]


def width(code):
    ch = chr(code)
    category = unicodedata.category(ch)
    if category == "Cn":
        return 2 if any(a <= code <= b for a, b in RESERVED_WIDE) else 1
    if category in ("Mn", "Me") or (category == "Cf" and code not in PRINTING_FORMAT):
        return 0
    if 0x1160 <= code <= 0x11FF or 0xD7B0 <= code <= 0xD7FF:  # conjoining jamo after the first
        return 0
    if any(a <= code <= b for a, b in WIDE_AS_NEIGHBOURS):
        return 2
    return 2 if unicodedata.east_asian_width(ch) in ("W", "F") else 1


def ranges():
    out = []
    for code in range(0x110000):
        if 0xD800 <= code <= 0xDFFF:
            continue  # no character: UTF-8 has none of them
        w = width(code)
        if w == 1:
            continue
        if out and out[-1][2] == w and out[-1][1] == code - 1:
            out[-1][1] = code
        else:
            out.append([code, code, w])
    return out


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    path = os.path.join(root, "src", "text", "cell_width_internal.h")
    rows = ranges()
    with open(path, "w") as f:
        f.write("// The cells of the characters that do not take one, by range: made by\n")
        f.write("// tools/cell_widths.py from Unicode %s. Do not edit; run it again.\n" % unicodedata.unidata_version)
        f.write("#pragma once\n\n#include <cstdint>\n\n")
        f.write("struct CellWidthRange {\n  char32_t First, Last;\n  uint8_t Cells;\n};\n\n")
        f.write("constexpr CellWidthRange CellWidthRanges[] = {\n")
        for first, last, w in rows:
            f.write("    {0x%04X, 0x%04X, %d},\n" % (first, last, w))
        f.write("};\n")
    print("%s: %d ranges (Unicode %s)" % (path, len(rows), unicodedata.unidata_version), file=sys.stderr)


if __name__ == "__main__":
    main()
