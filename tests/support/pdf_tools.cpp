/*
 * Reads a document back by running command-line PDF tools in a shell and turning their reports
 * into strings, numbers and pictures that a test can compare. Callers quote the path with Quoted,
 * run the command with RunTool and pick the captured output apart by lines or regular expressions.
 * Page pictures and mutool's text go through a file written beside the document instead, so its
 * folder must be writable, and these files stay there afterwards. A failed tool mostly shows as an
 * empty result or as its error text among the lines, not as an exception.
 */
#include "support/pdf_tools.h"

#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

// Inside single quotes the shell takes every character as it is except the quote itself, so that
// one closes the string, adds an escaped quote and opens it again: a'b becomes 'a'\''b'.
std::string Quoted(const std::string& path) {
  std::string quoted = "'";
  for (const char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The command goes to sh, so a program that is not installed still gives an exit code (127) and
// the shell's message in output; -1 means that no process could be started or that it was ended by
// a signal.
int RunTool(const std::string& command, std::string& output) {
  output.clear();
  // The redirection is added at the end of the text, so in a pipeline it would cover the last
  // command alone.
  FILE* p = ::popen((command + " 2>&1").c_str(), "r");
  if (p == nullptr) return -1;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) output.append(buf, n);
  // The pipe has been read to its end by now; closing it earlier could cut off a tool that is
  // still writing. The status packs exit code and signal together, hence the macros.
  const int status = ::pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The exit code is not looked at: a failed pdfinfo leaves no line that starts with the field, and
// the result is empty. The colon is part of the match, so "Page" does not find "Pages:".
std::string PdfInfoField(const std::string& path, const std::string& field) {
  std::string out;
  RunTool("pdfinfo " + Quoted(path), out);
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    if (line.starts_with(field + ":")) {
      // Skips the colon and the spaces that align the column: "Pages:           3" gives "3".
      const size_t value = line.find_first_not_of(' ', field.size() + 1);
      return value == std::string::npos ? "" : line.substr(value);
    }
  return "";
}

std::vector<std::pair<std::string, int>> PdfOutline(const std::string& path) {
  std::string out;
  // A failure comes back as one entry with the tool's message and page 0, which no real entry has,
  // so a comparison fails and shows why. qpdf's exit code for mere warnings is not 0 either and
  // counts as failure.
  if (RunTool("qpdf --json --json-key=outlines " + Quoted(path), out) != 0) return {{"qpdf failed: " + out, 0}};
  std::vector<std::pair<std::string, int>> entries;
  // Each entry's keys in order: ..., "destpageposfrom1": N, ..., "title": "NAME"; a title's
  // quotes and backslashes escaped.
  const std::regex entry(R"re("destpageposfrom1": ([0-9]+),[^]*?"title": "((?:[^"\\]|\\.)*)")re");
  // The lazy gap in the pattern pairs a page number with the nearest title after it; the page is
  // group 1 and the title group 2, the other way round from the pair returned.
  for (std::sregex_iterator m(out.begin(), out.end(), entry), end; m != end; ++m) {
    std::string title;
    const std::string escaped = (*m)[2].str();
    for (size_t i = 0; i < escaped.size(); ++i)
      title += escaped[i] == '\\' && i + 1 < escaped.size() ? escaped[++i] : escaped[i];
    entries.emplace_back(title, std::stoi((*m)[1].str()));
  }
  return entries;
}

namespace {

// A tool's text, a line each: trailing spaces (and a carriage return, a
// form feed) gone, every run of spaces one space, the empty lines at the
// end gone; with trim, the spaces a line starts with too.
std::vector<std::string> TextLines(const std::string& text, bool trim) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::string squeezed;
    for (const char c : line)
      if (c != ' ' || (!squeezed.empty() && squeezed.back() != ' ') || (!trim && squeezed.empty())) squeezed += c;
    while (!squeezed.empty() && (squeezed.back() == ' ' || squeezed.back() == '\f' || squeezed.back() == '\r'))
      squeezed.pop_back();
    lines.push_back(squeezed);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

// A binary PPM file: "P6", width, height, 255 (with "#" comments between
// them), one blank, then the pixels.
Picture ReadPpm(const std::string& file) {
  Picture picture;
  std::ifstream in(file, std::ios::binary);
  // Gives the next word of the header, throwing away the rest of a line whose word starts with
  // "#"; empty at the end of the file or when it did not open.
  const auto word = [&in] {
    std::string w;
    while (in >> w && w[0] == '#') std::getline(in, w);
    return w;
  };
  const std::string magic = word(), width = word(), height = word(), most = word();
  // Takes exactly one blank. Skipping white space here would also eat first pixels whose bytes
  // happen to have the value of a space or a line end.
  in.get();
  const int max = most == "255" ? 255 : 0;
  picture.Width = std::atoi(width.c_str());
  picture.Height = std::atoi(height.c_str());
  if (magic != "P6" || max != 255) return {};
  picture.Rgb.resize(static_cast<size_t>(picture.Width) * picture.Height * 3);
  in.read(reinterpret_cast<char*>(picture.Rgb.data()), static_cast<std::streamsize>(picture.Rgb.size()));
  // A file shorter than its header promises makes the read fail, and gives an empty picture rather
  // than one padded with black.
  return in ? picture : Picture{};
}

}  // namespace

std::vector<std::string> PageTextLines(const std::string& path, int page) {
  std::string out;
  const std::string p = std::to_string(page);
  RunTool("pdftotext -layout -f " + p + " -l " + p + " " + Quoted(path) + " -", out);
  return TextLines(out, false);
}

std::vector<std::string> PageTextLines(const std::string& path, int page, const PdfArea& area) {
  std::string out;
  const std::string p = std::to_string(page);
  // The tool's area options take whole numbers, so the area is rounded to the nearest point: 72.5
  // becomes 73.
  const auto whole = [](double v) { return std::to_string(static_cast<long>(std::lround(v))); };
  RunTool("pdftotext -layout -f " + p + " -l " + p + " -x " + whole(area.X) + " -y " + whole(area.Y) + " -W " +
              whole(area.Width) + " -H " + whole(area.Height) + " " + Quoted(path) + " -",
          out);
  return TextLines(out, false);
}

std::vector<PdfLabelRun> PageLabels(const std::string& path) {
  std::string out;
  RunTool("qpdf --json --json-key=pagelabels " + Quoted(path), out);
  std::vector<PdfLabelRun> runs;
  // The label is matched up to its first closing brace, so it must hold no nested object.
  const std::regex run(R"re("index": (\d+),\s*"label": \{([^}]*)\})re");
  const std::regex prefix(R"re("/P": "u:([^"]*)")re"), first(R"re("/St": (\d+))re");
  for (std::sregex_iterator it(out.begin(), out.end(), run), end; it != end; ++it) {
    // Starts from the values that hold when the label has no "/P" or "/St" key; the two searches
    // below overwrite them where the key is there.
    PdfLabelRun r{std::stoi((*it)[1]), "", 1};
    const std::string label = (*it)[2];
    std::smatch m;
    if (std::regex_search(label, m, prefix)) r.Prefix = m[1];
    if (std::regex_search(label, m, first)) r.First = std::stoi(m[1]);
    runs.push_back(r);
  }
  return runs;
}

std::vector<std::string> GhostscriptTextLines(const std::string& path, int page) {
  std::string out;
  const std::string p = std::to_string(page);
  // Output to "-" goes to the pipe, and -q keeps the start-up banner out of the text. The options
  // must stand before the path, as ghostscript works through its arguments in order.
  RunTool("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=txtwrite -dFirstPage=" + p + " -dLastPage=" + p +
              " -sOutputFile=- " + Quoted(path),
          out);
  return TextLines(out, true);
}

std::vector<std::string> MuPdfTextLines(const std::string& path, int page) {
  std::string out;
  const std::string file = path + ".mupdf" + std::to_string(page) + ".txt";
  // The text goes to a file, so out holds just the tool's messages; on failure they become the one
  // line returned and show up in the test's comparison.
  if (RunTool("mutool draw -q -F txt -o " + Quoted(file) + " " + Quoted(path) + " " + std::to_string(page), out) != 0)
    return {out};
  std::ifstream in(file, std::ios::binary);
  return TextLines(std::string(std::istreambuf_iterator<char>(in), {}), true);
}

std::vector<PdfWord> PageWords(const std::string& path, int page) {
  std::string out;
  const std::string p = std::to_string(page);
  RunTool("pdftotext -bbox -f " + p + " -l " + p + " " + Quoted(path) + " -", out);
  // The two corners kept are the left and top edges; the other attributes are skipped up to the
  // closing bracket. The text stays as the report's markup has it, entities included.
  const std::regex word(R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)"[^>]*>([^<]*)</word>)re");
  std::vector<PdfWord> words;
  for (std::sregex_iterator it(out.begin(), out.end(), word), end; it != end; ++it)
    words.push_back({std::stod((*it)[1]), std::stod((*it)[2]), (*it)[3]});
  return words;
}

std::vector<PdfFont> PdfFonts(const std::string& path) {
  std::string out;
  RunTool("pdffonts " + Quoted(path), out);
  std::vector<PdfFont> fonts;
  std::istringstream in(out);
  std::string line;
  std::getline(in, line);  // the heading
  std::getline(in, line);  // its rule
  // name, type words, encoding, then "emb sub uni" as yes or no and the
  // object's number and generation.
  const std::regex row(R"((\S+) .* (yes|no) +(yes|no) +(yes|no) +\d+ +\d+\s*$)");
  while (std::getline(in, line)) {
    std::smatch m;
    if (std::regex_search(line, m, row)) fonts.push_back({m[1], m[2] == "yes", m[3] == "yes", m[4] == "yes"});
  }
  return fonts;
}

Picture PagePicture(const std::string& path, int page, int dpi) {
  std::string out;
  const std::string p = std::to_string(page);
  Picture picture;
  // With -singlefile the tool adds ".ppm" to this prefix and no page number, which gives the name
  // read below. The resolution is not in the name, so a second call for the same page overwrites
  // the first picture.
  const std::string prefix = path + ".page" + p;
  if (RunTool("pdftoppm -r " + std::to_string(dpi) + " -f " + p + " -l " + p + " -singlefile " + Quoted(path) + " " +
                  Quoted(prefix),
              out) != 0)
    return picture;
  return ReadPpm(prefix + ".ppm");
}

Picture GhostscriptPicture(const std::string& path, int page, int dpi) {
  std::string out;
  const std::string p = std::to_string(page), file = path + ".gs" + p + ".ppm";
  // The ppmraw device writes the binary "P6" kind, the one ReadPpm takes; the two AlphaBits
  // options turn on smoothing of text and of lines.
  if (RunTool("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=ppmraw -dTextAlphaBits=4 -dGraphicsAlphaBits=4 -r" +
                  std::to_string(dpi) + " -dFirstPage=" + p + " -dLastPage=" + p + " -sOutputFile=" + Quoted(file) +
                  " " + Quoted(path),
              out) != 0)
    return {};
  return ReadPpm(file);
}

Picture MuPdfPicture(const std::string& path, int page, int dpi) {
  std::string out;
  const std::string p = std::to_string(page), file = path + ".mupdf" + p + ".ppm";
  // No format is given: mutool picks it from the ".ppm" ending of the output name.
  if (RunTool("mutool draw -q -r " + std::to_string(dpi) + " -o " + Quoted(file) + " " + Quoted(path) + " " + p, out) !=
      0)
    return {};
  return ReadPpm(file);
}

bool HasTool(const std::string& program) {
  std::string out;
  // "command -v" is the shell's own lookup, so the program is found without being run.
  return RunTool("command -v " + Quoted(program), out) == 0;
}
