#include "process/program_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace {

// The running program's folder; empty when the system will not say.
std::filesystem::path ProgramFolder() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : self.parent_path();
}

}  // namespace

std::string ModulePath(const std::string& file, const std::string& relative) {
  const std::filesystem::path folder = ProgramFolder(), beside = folder / file;
  if (folder.empty()) return std::string();
  std::error_code error;
  if (std::filesystem::exists(beside, error)) return beside.string();
  return (folder / relative / file).lexically_normal().string();
}

void* LoadModuleSymbol(const std::string& path, const char* symbol, std::string& error) {
  if (path.empty()) {
    error = "the program's folder is unknown, and its modules with it";
    return nullptr;
  }
  // Never unloaded: fontconfig, cairo and their kind keep caches and
  // handlers that outlive a document.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (module == nullptr) {
    const char* why = dlerror();
    error = why != nullptr ? why : path + ": cannot be loaded";
    return nullptr;
  }
  dlerror();
  void* address = dlsym(module, symbol);
  if (address == nullptr) error = path + ": not a module of this program (it has no " + symbol + ")";
  return address;
}
