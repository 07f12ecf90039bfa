// leaftrim-paper-pages SETTINGS_FILE OUTPUT.pdf: the renderer alone on a
// job's pages, for timing and profiling it: the job's composer lays out the
// input a page at a time into memory, and each page is drawn as it ends.
// Reports the process's peak memory on standard error.
//
// Exit codes: 0 written; 1 the document failed; 64 wrong arguments.
#include <sys/resource.h>

#include <cstdio>
#include <string>
#include <vector>

#include "console/glyphs.h"
#include "files/textfile.h"
#include "format/composer.h"
#include "format/job_settings.h"
#include "format/job_start.h"
#include "format/page_index.h"
#include "format/settings_file.h"
#include "paper/document.h"

namespace {

struct FileSink final : DocumentSink {
  std::FILE* Out = nullptr;
  bool Write(std::string_view bytes) override {
    return std::fwrite(bytes.data(), 1, bytes.size(), Out) == bytes.size();
  }
};

struct DrawWatch final : PageWatch {
  Document& Doc;
  TextFile& Out;
  PageText Page;
  std::vector<std::u32string> Cells;
  std::vector<DocumentLine> Lines;
  bool Ok = true;
  DrawWatch(Document& doc, TextFile& out) : Doc(doc), Out(out) {}

  bool PageEnded(uint32_t, uint16_t headerLines, uint16_t bodyLines) override {
    SyncFile(Out);
    SplitPageLines(Page, headerLines, bodyLines);
    Cells.resize(std::max(Cells.size(), Page.Lines.size()));
    Lines.clear();
    for (size_t i = 0; i < Page.Lines.size(); ++i) {
      const std::string_view bytes = Page.Line(i);
      // The benchmark's input is ASCII, its layout UTF-8.
      Cells[i].clear();
      for (size_t at = 0; at < bytes.size();) {
        char32_t code = 0;
        const size_t length = Utf8Character(bytes.substr(at), code);
        Cells[i].push_back(length > 0 ? code : 0);
        at += length > 0 ? length : 1;
      }
      Lines.push_back({Page.Lines[i].Kind, Cells[i], {}});
    }
    Page.Bytes.clear();
    Ok = DrawPage(Doc, Lines);
    return Ok;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: leaftrim-paper-pages SETTINGS_FILE OUTPUT.pdf\n");
    return 64;
  }
  IoState io;
  TextFile settings, input, out;
  JobSettings s;
  SetDefaults(s);
  ReadSettingsFile(io, settings, argv[1], s);
  FileSink sink;
  sink.Out = std::fopen(argv[2], "wb");
  if (sink.Out == nullptr) return 1;
  DocumentSetup setup;
  setup.Rows = s.LinesPerPage;
  setup.Columns = 80;
  setup.Title = s.InputFile;
  setup.Creator = "leaftrim-paper-pages";
  Document doc;
  if (!OpenDocument(doc, setup, sink)) {
    std::fprintf(stderr, "leaftrim-paper-pages: %s\n", doc.Error.c_str());
    return 1;
  }
  OpenJobInput(io, input, s.InputFile);
  DrawWatch watch(doc, out);
  OpenInMemory(io, out, &watch.Page.Bytes);
  ComposePagesFrom(s, PageFormat{PageEncoding::Utf8, PageLineEnds::Lf}, input, out, s.PageStart, watch);
  CloseFile(out);
  const bool ok = watch.Ok && CloseDocument(doc);
  std::fclose(sink.Out);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::fprintf(stderr, "%llu pages, peak memory %ld KB%s%s\n", static_cast<unsigned long long>(doc.Pages),
               usage.ru_maxrss, ok ? "" : ", failed: ", ok ? "" : doc.Error.c_str());
  return ok ? 0 : 1;
}
