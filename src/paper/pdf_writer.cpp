/*
 * Builds a PDF front to back without seeking: bytes gather in out_ and go to the sink in blocks,
 * while offsets_ remembers where objects began. A number can be given out before its object is
 * written, which lets a page name a parent node that comes later in the file. AddPage hangs pages
 * on the lowest open node, and OpenNode closes full nodes as the tree grows upwards. Finish closes
 * the remaining nodes, writes the outline, labels, info and catalog, and turns offsets_ into the
 * cross-reference table, so it must come last. A failed write stays in failed_, which AddPage and
 * Finish report.
 */
#include "paper/pdf_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "text/utf8.h"

namespace {

// Kids of a node of the page tree: a reader finds a page in a few steps
// (four levels hold 16 million pages).
constexpr size_t NodeKids = 64;
constexpr size_t FlushBytes = 64 * 1024;

}  // namespace

void AppendPdfInteger(std::string& out, uint64_t n) {
  // The largest 64-bit number has 20 digits, so to_chars cannot run out of room here.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  out.append(digits, end);
}

void AppendPdfReference(std::string& out, PdfObject n) {
  AppendPdfInteger(out, n);
  out += " 0 R";
}

void AppendUtf16Hex(std::string& out, char32_t ch) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  const auto unit = [&out](unsigned v) {
    for (int shift = 12; shift >= 0; shift -= 4) out += Hex[(v >> shift) & 15];
  };
  // Past U+FFFF a character takes a surrogate pair: U+1F600 leaves F600, whose upper bits, 3D,
  // give D83D and whose low ten, 200, give DE00.
  if (ch >= 0x10000) {
    unit(0xD800 + ((ch - 0x10000) >> 10));
    unit(0xDC00 + ((ch - 0x10000) & 0x3FF));
  } else {
    unit(ch);
  }
}

void AppendPdfNumber(std::string& out, double number, int decimals) {
  const double scale = std::pow(10.0, decimals);
  double rounded = std::round(number * scale) / scale;
  if (rounded == 0) rounded = 0;  // no "-0"
  char digits[64];
  auto [end, error] = std::to_chars(digits, digits + sizeof digits, rounded, std::chars_format::fixed, decimals);
  // A number whose digits do not fit the buffer is written as 0, so an operand still stands in its
  // place.
  if (error != std::errc()) {
    out += '0';
    return;
  }
  char* last = end;
  // With four decimals 12.5000 becomes 12.5 and 12.0000 becomes 12. With none there is no point to
  // stop at, and stripping would turn 100 into 1.
  if (decimals > 0) {
    while (last[-1] == '0') --last;
    if (last[-1] == '.') --last;
  }
  out.append(digits, last);
}

void AppendPdfText(std::string& out, std::string_view text) {
  out += "<FEFF";
  for (size_t i = 0; i < text.size();) {
    char32_t ch = 0;
    const size_t n = Utf8Character(text.substr(i), ch);
    // Where no character can be read, U+FFFD stands in and one byte is skipped, so the loop still
    // moves on.
    AppendUtf16Hex(out, n == 0 ? U'\uFFFD' : ch);
    i += n == 0 ? 1 : n;
  }
  out += '>';
}

// Level 0 turns deflating_ off; the clamp then merely gives deflate_ a level within its range.
PdfWriter::PdfWriter(PdfSink& sink, double width, double height, int level)
    : sink_(sink), width_(width), height_(height), deflate_(std::clamp(level, 1, 9)), deflating_(level > 0) {
  // Bytes above 127 in the comment tell a transfer that the file is binary.
  Put("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n");
  catalog_ = Reserve();
  info_ = Reserve();
  resources_ = Reserve();
}

// Adds an empty entry to offsets_ and keeps its index, because number and index drift apart: a
// page and its contents may take two numbers but one entry. Entries must be added in number order,
// since Finish walks them to write the table.
PdfObject PdfWriter::Reserve() {
  pending_.emplace(++last_, offsets_.size());
  offsets_.push_back(0);
  return last_;
}

void PdfWriter::Put(std::string_view bytes) {
  out_ += bytes;
  if (out_.size() >= FlushBytes) Flush();
}

void PdfWriter::Flush() {
  // After a failure the sink is not called again, but bytes are still counted and dropped, so
  // offsets stay consistent and out_ does not grow.
  if (!failed_ && !out_.empty() && !sink_.Write(out_)) failed_ = true;
  flushed_ += out_.size();
  out_.clear();
}

// Must run before the object's first byte is appended. The shift leaves the low 8 bits 0, which
// tells Finish that no content stream shares this entry. A number no longer pending keeps the
// offset it has.
void PdfWriter::Record(PdfObject n) {
  const auto entry = pending_.find(n);
  if (entry == pending_.end()) return;
  offsets_[entry->second] = (flushed_ + out_.size()) << 8;
  pending_.erase(entry);
}

void PdfWriter::Begin(PdfObject n) {
  Record(n);
  AppendPdfInteger(out_, n);
  out_ += " 0 obj\n";
}

void PdfWriter::Write(PdfObject n, std::string_view body) {
  Begin(n);
  out_ += body;
  Put("\nendobj\n");
}

void PdfWriter::WriteStream(PdfObject n, std::string_view entries, std::string_view data) {
  Record(n);
  PutStream(n, entries, data);
}

void PdfWriter::PutStream(PdfObject n, std::string_view entries, std::string_view data) {
  packed_.clear();
  // When Compress returns false the data goes out as it is, without /Filter; /Length counts
  // whichever bytes are really written.
  const bool packed = deflating_ && deflate_.Compress(data, packed_);
  AppendPdfInteger(out_, n);
  out_ += " 0 obj\n<<";
  out_ += entries;
  out_ += " /Length ";
  AppendPdfInteger(out_, packed ? packed_.size() : data.size());
  if (packed) out_ += " /Filter /FlateDecode";
  out_ += " >>\nstream\n";
  Put(packed ? std::string_view(packed_) : data);
  Put("\nendstream\nendobj\n");
}

// Page 0 marks the item as waiting for the next AddPage to fill in its page.
void PdfWriter::MarkOutline(std::string title) { outline_.push_back({std::move(title), 0}); }

void PdfWriter::LabelPages(PdfPageLabel label) {
  // A second label before the same page replaces the first, so no page number occurs twice as a
  // key in /Nums.
  if (!labels_.empty() && labels_.back().Page == pages_) labels_.pop_back();
  labels_.push_back({pages_, std::move(label)});
}

PdfObject PdfWriter::OpenNode(size_t level) {
  if (level == levels_.size()) levels_.push_back({Reserve(), {}, 0});
  // At the 65th page the full node gets a parent from the level above, is written, and a fresh
  // node takes its place. levels_ is indexed anew each time because the recursive call may add a
  // level and move the nodes.
  if (levels_[level].Kids.size() == NodeKids) {
    const PdfObject parent = OpenNode(level + 1);
    WriteNode(levels_[level], parent);
    levels_[level + 1].Kids.push_back(levels_[level].Number);
    levels_[level + 1].Count += levels_[level].Count;
    levels_[level] = {Reserve(), {}, 0};
  }
  return levels_[level].Number;
}

void PdfWriter::WriteNode(const Node& node, PdfObject parent) {
  std::string body = "<< /Type /Pages";
  if (parent != 0) {
    body += " /Parent ";
    AppendPdfReference(body, parent);
  } else {
    // The root: what every page inherits.
    body += " /MediaBox [0 0 ";
    AppendPdfNumber(body, width_);
    body += ' ';
    AppendPdfNumber(body, height_);
    body += "] /Resources ";
    AppendPdfReference(body, resources_);
  }
  body += " /Count ";
  // Counts the pages beneath, not the kids: a root over 65 pages has two kids and a count of 65.
  AppendPdfInteger(body, node.Count);
  body += " /Kids [";
  for (size_t i = 0; i < node.Kids.size(); ++i) {
    if (i > 0) body += ' ';
    AppendPdfReference(body, node.Kids[i]);
  }
  body += "] >>";
  Write(node.Number, body);
}

bool PdfWriter::AddPage(std::string_view content) {
  if (failed_) return false;
  const PdfObject parent = OpenNode(0);
  // Taken after OpenNode, which may itself reserve numbers for new nodes.
  const PdfObject page = last_ + 1, contents = last_ + 2;
  std::string object;
  AppendPdfInteger(object, page);
  object += " 0 obj\n<< /Type /Page /Parent ";
  AppendPdfReference(object, parent);
  object += " /Contents ";
  AppendPdfReference(object, contents);
  object += " >>\nendobj\n";
  if (object.size() < 256) {
    // The content stream's offset is where its page object ends.
    last_ = contents;
    // One entry serves both objects: a page at offset 1000 that is 70 bytes long is kept as 1000
    // << 8 | 70, and its contents start at 1070. This needs a length below 256 and nothing written
    // between the two.
    offsets_.push_back((flushed_ + out_.size()) << 8 | object.size());
    Put(object);
    PutStream(contents, "", content);
  } else {
    // A page object too long for 8 bits gets two ordinary entries. Begin writes the "obj" line
    // itself, so the one in object is skipped.
    Reserve(), Reserve();
    Begin(page);
    Put(std::string_view(object).substr(object.find('\n') + 1));
    WriteStream(contents, "", content);
  }
  levels_[0].Kids.push_back(page);
  ++levels_[0].Count;
  ++pages_;
  // Waiting items are all at the back, so the walk stops at the first that has a page.
  for (auto item = outline_.rbegin(); item != outline_.rend() && item->Page == 0; ++item) item->Page = page;
  return !failed_;
}

PdfObject PdfWriter::WriteOutline() {
  // Items marked after the last page point at nothing: they are left out.
  while (!outline_.empty() && outline_.back().Page == 0) outline_.pop_back();
  if (outline_.empty()) return 0;
  const PdfObject root = Reserve();
  std::vector<PdfObject> items(outline_.size());
  // All numbers are reserved first, since each item refers to the one after it.
  for (PdfObject& item : items) item = Reserve();
  for (size_t i = 0; i < items.size(); ++i) {
    std::string body = "<< /Title ";
    AppendPdfText(body, outline_[i].Title);
    body += " /Parent ";
    AppendPdfReference(body, root);
    if (i > 0) {
      body += " /Prev ";
      AppendPdfReference(body, items[i - 1]);
    }
    if (i + 1 < items.size()) {
      body += " /Next ";
      AppendPdfReference(body, items[i + 1]);
    }
    body += " /Dest [";
    AppendPdfReference(body, outline_[i].Page);
    body += " /XYZ null null null] >>";
    Write(items[i], body);
  }
  std::string body = "<< /Type /Outlines /First ";
  AppendPdfReference(body, items.front());
  body += " /Last ";
  AppendPdfReference(body, items.back());
  body += " /Count ";
  AppendPdfInteger(body, items.size());
  body += " >>";
  Write(root, body);
  return root;
}

PdfObject PdfWriter::WriteLabels() {
  while (!labels_.empty() && labels_.back().Page >= pages_) labels_.pop_back();
  if (labels_.empty()) return 0;
  // Indexed by PdfLabelStyle, so the order must follow the enum's.
  static constexpr const char* Styles[] = {"", "/D", "/r", "/R", "/a", "/A"};
  const PdfObject labels = Reserve();
  std::string body = "<< /Nums [";
  // The pages before the first label's are numbered from 1, as they are
  // without labels.
  if (labels_.front().Page != 0) body += "0 << /S /D >> ";
  for (const Label& label : labels_) {
    AppendPdfInteger(body, label.Page);
    body += " <<";
    if (label.Label.Style != PdfLabelStyle::None) {
      body += " /S ";
      body += Styles[static_cast<size_t>(label.Label.Style)];
    }
    if (!label.Label.Prefix.empty()) {
      body += " /P ";
      AppendPdfText(body, label.Label.Prefix);
    }
    if (label.Label.First != 1) {
      body += " /St ";
      AppendPdfInteger(body, label.Label.First);
    }
    body += " >> ";
  }
  // The last character is the space after the final entry, free to become the bracket.
  body.back() = ']';
  body += " >>";
  Write(labels, body);
  return labels;
}

bool PdfWriter::Finish(const PdfInfo& info) {
  // The open nodes, lowest first, each a kid of the one above; the last is
  // the root.
  if (levels_.empty()) levels_.push_back({Reserve(), {}, 0});
  PdfObject root = 0;
  // OpenNode can add a level when the one above is full, so the size is checked afresh on each
  // turn.
  for (size_t level = 0; level < levels_.size(); ++level) {
    if (level + 1 == levels_.size()) {
      root = levels_[level].Number;
      WriteNode(levels_[level], 0);
      break;
    }
    const PdfObject parent = OpenNode(level + 1);
    WriteNode(levels_[level], parent);
    levels_[level + 1].Kids.push_back(levels_[level].Number);
    levels_[level + 1].Count += levels_[level].Count;
  }
  const PdfObject outline = WriteOutline(), labels = WriteLabels();

  std::string body = "<< /Title ";
  AppendPdfText(body, info.Title);
  body += " /Creator ";
  AppendPdfText(body, info.Creator);
  if (!info.Date.empty()) body += " /CreationDate (" + info.Date + ") /ModDate (" + info.Date + ")";
  body += " >>";
  Write(info_, body);

  body = "<< /Type /Catalog /Pages ";
  AppendPdfReference(body, root);
  if (outline != 0) {
    body += " /Outlines ";
    AppendPdfReference(body, outline);
    body += " /PageMode /UseOutlines";
  }
  if (labels != 0) {
    body += " /PageLabels ";
    AppendPdfReference(body, labels);
  }
  body += " >>";
  Write(catalog_, body);

  // Taken before the table's first byte, as startxref must say where the table begins.
  const uint64_t xref = flushed_ + out_.size();
  std::string table = "xref\n0 ";
  // One more than the last number, because the table also counts object 0.
  AppendPdfInteger(table, last_ + 1);
  table += "\n0000000000 65535 f \n";
  Put(table);
  // Each entry "0000001234 00000 n \n"; an object reserved and never
  // written is free (none should be).
  const auto entry = [this](uint64_t offset) {
    char line[21] = "0000000000 00000 n \n";
    // Offset 0 can mean "never written" because the header comes before every object.
    if (offset == 0) std::memcpy(line, "0000000000 65535 f \n", 20);
    for (int i = 9; i >= 0 && offset > 0; --i, offset /= 10) line[i] = static_cast<char>('0' + offset % 10);
    Put(std::string_view(line, 20));
  };
  for (const uint64_t at : offsets_) {
    entry(at >> 8);
    if ((at & 0xFF) != 0) entry((at >> 8) + (at & 0xFF));
  }
  table = "trailer\n<< /Size ";
  AppendPdfInteger(table, last_ + 1);
  table += " /Root ";
  AppendPdfReference(table, catalog_);
  table += " /Info ";
  AppendPdfReference(table, info_);
  table += " >>\nstartxref\n";
  AppendPdfInteger(table, xref);
  table += "\n%%EOF\n";
  Put(table);
  Flush();
  return !failed_;
}
