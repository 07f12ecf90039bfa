// Folders: making one with the folders above it, the names of the files in
// one, and the files a wildcard pattern names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Makes the folder path and every folder above it that is missing, as
// mkdir -p does; a folder that is already there is fine. False when one
// cannot be made (what a write into it then fails with tells why).
bool MakeFolders(std::string_view path);

// The names of the regular files in folder (links to them too) that end in
// suffix, without it, in byte order, into names: 0, or the system's error
// and no names where the folder cannot be read (ENOENT where it is not
// there, ENOTDIR where it is a file) or what is in it cannot be looked at
// (EACCES where it may be read but not searched).
int FileNamesIn(std::string_view folder, std::string_view suffix, std::vector<std::string>& names);

// True when name holds a wildcard ('*', '?' or '[').
bool HasWildcards(std::string_view name);

// The files pattern names, in byte order: a name without wildcards is
// itself, whatever is there; a pattern its matches as the shell's (a '/'
// between folders, a leading '.' matched only by one, '\\' escaping), with
// no folder among them; none where nothing matches, unless a file is at the
// pattern's very name, which is then its one match.
std::vector<std::string> NamesMatching(std::string_view pattern);
