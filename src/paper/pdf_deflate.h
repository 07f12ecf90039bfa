// The deflate of a document's streams (PDF's FlateDecode, zlib's format):
// libdeflate where the build has it, zlib where it has not. One compressor
// serves every stream of a document, so a page costs no set-up of its own.
#pragma once

#include <memory>
#include <string>
#include <string_view>

class PdfDeflate {
 public:
  // level: 1 (fastest) to 9; a page's stream is written once and read
  // rarely, so the documents take 1.
  explicit PdfDeflate(int level = 1);
  ~PdfDeflate();
  PdfDeflate(const PdfDeflate&) = delete;
  PdfDeflate& operator=(const PdfDeflate&) = delete;

  // in compressed, appended to out. False (out as it was) when the
  // compressor could not be had or failed, which only a lack of memory does.
  bool Compress(std::string_view in, std::string& out);

  // "libdeflate" or "zlib": which one this build has.
  static const char* Library();

 private:
  struct State;
  std::unique_ptr<State> state_;
};
