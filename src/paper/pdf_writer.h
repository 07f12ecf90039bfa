// A PDF file written in one pass: each object as it is made, its offset the
// one thing kept of it, then the page tree, the outline, the catalog and the
// cross-reference table at the end. A page is a content stream and a page
// object written as it ends; the tree above the pages is balanced, each node
// written once its last kid is known.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "paper/pdf_deflate.h"

// Where a PDF's bytes go, in order; false when they cannot be written.
struct PdfSink {
  virtual ~PdfSink() = default;
  virtual bool Write(std::string_view bytes) = 0;
};

using PdfObject = uint32_t;  // an object's number; 0 is none

// number written as PDF writes a real: at most decimals places, no
// trailing zeros, no exponent.
void AppendPdfNumber(std::string& out, double number, int decimals = 4);
// text (UTF-8) as a PDF text string: "<FEFF...>", UTF-16BE.
void AppendPdfText(std::string& out, std::string_view text);
// ch as UTF-16BE in hex digits (four, or eight for a surrogate pair).
void AppendUtf16Hex(std::string& out, char32_t ch);
// n's digits; object n referred to ("12 0 R").
void AppendPdfInteger(std::string& out, uint64_t n);
void AppendPdfReference(std::string& out, uint32_t n);

// What the document's /Info says: the title and creator as UTF-8, the dates
// as a PDF date ("D:20251225000000Z").
struct PdfInfo {
  std::string Title, Creator, Date;
};

// How a run of pages is numbered where a reader shows its page numbers.
enum class PdfLabelStyle : uint8_t { None, Decimal, LowerRoman, UpperRoman, LowerLetters, UpperLetters };
struct PdfPageLabel {
  PdfLabelStyle Style = PdfLabelStyle::Decimal;
  std::string Prefix;  // UTF-8
  uint32_t First = 1;  // the run's first page's number
};

class PdfWriter {
 public:
  // The pages are width x height points, the streams deflated at level
  // (1 to 9; 0: as they are). The header is written at once.
  PdfWriter(PdfSink& sink, double width, double height, int level = 1);

  // A number for an object written later (Write, WriteStream).
  PdfObject Reserve();
  // Object n, its body ("<< ... >>", an array, ...).
  void Write(PdfObject n, std::string_view body);
  // Stream object n: its dictionary's entries (without /Length and
  // /Filter) and its data, deflated.
  void WriteStream(PdfObject n, std::string_view entries, std::string_view data);

  // The next page to be added begins an item of the outline, titled
  // title (UTF-8), at the outline's top level.
  void MarkOutline(std::string title);
  // From the next page to be added on, pages are numbered as label says.
  void LabelPages(PdfPageLabel label);
  // A page of the given content (its operators, which name the resources
  // of the object resources, as every page does); false once the document
  // has failed.
  bool AddPage(std::string_view content);

  // The object every page's resources are in: written by the caller
  // before Finish.
  PdfObject Resources() const { return resources_; }
  uint64_t Pages() const { return pages_; }

  // Writes the rest: the page tree's last nodes, the outline, /Info, the
  // catalog, the cross-reference table and trailer. False when a write
  // failed, then or before.
  bool Finish(const PdfInfo& info);
  bool Failed() const { return failed_; }

 private:
  // A node of the page tree being filled: its number, its kids and the
  // pages under them.
  struct Node {
    PdfObject Number = 0;
    std::vector<PdfObject> Kids;
    uint64_t Count = 0;
  };
  struct OutlineItem {
    std::string Title;
    PdfObject Page = 0;
  };
  struct Label {
    uint64_t Page;
    PdfPageLabel Label;
  };

  // Object n, which Reserve gave, starts here: its offset, then its
  // number.
  void Record(PdfObject n);
  void Begin(PdfObject n);
  // Stream object n, whose offset is kept already (or derived).
  void PutStream(PdfObject n, std::string_view entries, std::string_view data);
  void Put(std::string_view bytes);
  void Flush();
  // The node at level (0: the pages' parents) with room for one more kid.
  PdfObject OpenNode(size_t level);
  void WriteNode(const Node& node, PdfObject parent);
  PdfObject WriteOutline();
  PdfObject WriteLabels();

  PdfSink& sink_;
  double width_, height_;
  std::string out_;  // bytes not yet handed to the sink
  uint64_t flushed_ = 0;
  bool failed_ = false;
  // Where each object starts, in the order of their numbers: the offset
  // shifted left 8 bits. A page's content stream follows its page object
  // and has no entry: its page's holds the page object's length in its low
  // 8 bits. 0 until written.
  std::deque<uint64_t> offsets_;
  PdfObject last_ = 0;  // the last number given
  // The entries of the objects reserved and not yet written, by number.
  std::map<PdfObject, size_t> pending_;
  PdfObject catalog_, info_, resources_;
  std::vector<Node> levels_;
  uint64_t pages_ = 0;
  std::vector<OutlineItem> outline_;
  std::vector<Label> labels_;
  PdfDeflate deflate_;
  bool deflating_;
  std::string packed_;  // a stream's bytes deflated, reused
};
