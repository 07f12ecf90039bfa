// The fonts a program run sees: a fontconfig file of its own that names
// only DejaVu's folder and some font files, as a machine with only those
// fonts installed has them.
#pragma once

#include <string>
#include <vector>

#include "support/scratch_dir.h"

// The folder of the DejaVu Sans Mono that fontconfig finds now; empty when it
// finds none.
std::string DejaVuFolder();

// Writes dir/fonts.conf, which names DejaVu's folder and a folder of dir's
// holding links to fonts (paths of font files), with a cache in dir and
// fontconfig's rule for a bold a face has not; its path, for
// FONTCONFIG_FILE.
std::string FontConfigWith(const ScratchDir& dir, const std::vector<std::string>& fonts);
