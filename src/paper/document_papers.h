// The system's paper library (libpaper), on the document writer's side:
// the papers it knows by name and the paper the system names ($PAPERSIZE,
// then its file, then its default), as it finds them at each call.
#pragma once

#include <optional>
#include <string>

#include "paper/document.h"

// The paper the library knows as name (in any case); none when it does not.
std::optional<PaperSize> LibraryPaper(const std::string& name);

// The name of the system's paper as the library gives it ("a4"); its
// default where the system names a paper it does not know.
std::string LibrarySystemPaperName();
