// Named layouts: settings files kept in the user's configuration folder,
// $XDG_CONFIG_HOME/leaftrim (~/.config/leaftrim without it), as NAME.dat,
// so a layout serves from any folder.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The folder of the named layouts; empty when neither XDG_CONFIG_HOME (an
// absolute one) nor HOME says where it is.
std::string LayoutFolder();

// The settings file of the layout name in folder.
std::string LayoutFile(std::string_view folder, std::string_view name);

// What is wrong with name as a layout's name (empty, or holding a slash);
// empty when nothing is.
std::string LayoutNameProblem(std::string_view name);

// The names of the layouts in folder, in byte order, into names: 0, or the
// system's error where the folder cannot be listed (ENOENT where there is
// none).
int LayoutNames(std::string_view folder, std::vector<std::string>& names);
