// A fresh directory per test for the files a case reads and writes, and
// what a test reads back from one.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

struct ScratchDir {
  std::filesystem::path Path;

  ScratchDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "leaftrim-XXXXXX").string();
    if (mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    Path = templ;
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(Path, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  std::string File(const std::string& name) const { return (Path / name).string(); }
};

// A scratch directory that is the current directory while it lives, for the
// files the program names relative to it.
struct WorkIn {
  ScratchDir Dir;
  std::filesystem::path Was = std::filesystem::current_path();

  WorkIn() { std::filesystem::current_path(Dir.Path); }
  ~WorkIn() {
    std::error_code ec;
    std::filesystem::current_path(Was, ec);
  }
  WorkIn(const WorkIn&) = delete;
  WorkIn& operator=(const WorkIn&) = delete;
};

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The names in a folder.
inline std::set<std::string> FolderNames(const std::filesystem::path& dir = ".") {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// Every name in a folder with its contents ("<folder>" for a folder), for
// telling that a run touched no file.
inline std::map<std::string, std::string> FolderFiles(const std::filesystem::path& dir = ".") {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    files[e.path().filename().string()] = e.is_directory() ? "<folder>" : ReadBytes(e.path().string());
  return files;
}
