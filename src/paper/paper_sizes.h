// The sizes of paper: every name the system's paper library knows (a3, a4,
// a5, b5, letter, legal, executive, ...) and sizes given as numbers, and
// the paper the system names ($PAPERSIZE, then the library's file, then
// its default), as the library finds them. The library is the document
// module's (document_papers): a name is looked up there, loading it; a
// size given as numbers needs none.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "paper/document.h"

// The paper named name: a name the paper library knows, in any case, or
// "WxHmm" / "WxHin" (each 10 mm to 2 m, at most two decimals); empty: the
// system's. None for anything else, or where the module cannot be loaded
// (error, where given, then says why).
std::optional<PaperSize> PaperNamed(std::string_view name, std::string* error = nullptr);

// The name of the system's paper, as the library gives it ("a4"); its
// default where the system names a paper it does not know; "a4" where the
// module cannot be loaded.
std::string SystemPaperName();

// How a paper is named to a user: "A4", "Letter", "210x148mm"; empty name:
// the system's paper.
std::string PaperTitle(std::string_view name);

// paper turned a quarter (landscape when it is portrait, and back).
inline PaperSize Turned(PaperSize paper) { return {paper.Height, paper.Width}; }
