// The program's own modules: files of its build, loaded into it when first
// needed rather than at its start (the document writer and the libraries
// it draws with), from beside the program or from its installed folder.
#pragma once

#include <string>

// Where the module called file is: beside the running program (in its
// build's folder) when it is there, else in the folder the install puts
// it, relative to the program's ("../lib/leaftrim/modules").
std::string ModulePath(const std::string& file, const std::string& relative);

// Loads the module at path and finds symbol in it: its address, or null
// with error saying why (the loader's words, which name the file). A module
// loaded stays for the process's life, with what it links.
void* LoadModuleSymbol(const std::string& path, const char* symbol, std::string& error);
