// Pages drawn straight through paper/document, as a test writes them: its
// lines, a sink that keeps the bytes (and may refuse them), and what the
// document came to.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "paper/document.h"
#include "support/scratch_dir.h"

struct StringSink final : DocumentSink {
  std::string Bytes;
  size_t Room = SIZE_MAX;  // what it takes before it refuses
  bool Write(std::string_view bytes) override;
};

struct TestLine {
  LineKind Kind;
  std::u32string Cells;
  std::vector<CellMark> Marks = {};
};
using TestPage = std::vector<TestLine>;

inline TestLine Body(std::u32string cells) { return {LineKind::Body, std::move(cells)}; }
inline TestLine Layout(std::u32string cells) { return {LineKind::TopHeader, std::move(cells)}; }

// A character two cells wide, as a cell's caller writes it.
inline std::u32string Wide(char32_t ch) { return std::u32string{ch, WideTail}; }

// A PDF of rows x columns cells on A4, titled "notes.txt".
DocumentSetup SmallSetup(uint16_t rows = 12, uint16_t columns = 80);

struct Drawn {
  bool Ok = false;
  std::string Error, Bytes;
  uint64_t Pages = 0, Missing = 0, Cut = 0;
  double CellWidth = 0, RowHeight = 0, FontSize = 0;
};

Drawn Draw(const std::vector<TestPage>& pages, const DocumentSetup& setup, StringSink sink = {});

// Draws pages into a file of dir (pages.pdf or pages.ps); its path.
std::string DrawFile(const ScratchDir& dir, const std::vector<TestPage>& pages, const DocumentSetup& setup,
                     Drawn* drawn = nullptr);

std::string Utf8(std::u32string_view text);

// Draws pages as DrawFile does, with fonts (font files) and DejaVu the
// only fonts fontconfig finds (FontConfigWith): in a child process, as
// fontconfig reads its configuration once a process. Its path, and what it
// came to in drawn ("" when the child could not say).
std::string DrawWithFonts(const ScratchDir& dir, const std::vector<TestPage>& pages, const DocumentSetup& setup,
                          const std::vector<std::string>& fonts, Drawn* drawn = nullptr);
