// A fresh directory per test for the files a case reads and writes.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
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
