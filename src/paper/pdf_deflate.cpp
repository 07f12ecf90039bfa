/*
 * Compresses strings into zlib-format streams with whichever library the build selects. Either way
 * the constructor sets up one compressor, Compress reuses it for each call, appending to out, and
 * State's destructor releases it. A failed set-up is remembered and makes Compress return false.
 */
#include "paper/pdf_deflate.h"

#include <climits>

#if LEAFTRIM_LIBDEFLATE
#include <libdeflate.h>

struct PdfDeflate::State {
  libdeflate_compressor* Compressor = nullptr;
  ~State() { libdeflate_free_compressor(Compressor); }
};

PdfDeflate::PdfDeflate(int level) : state_(std::make_unique<State>()) {
  state_->Compressor = libdeflate_alloc_compressor(level);
}

// Defined here because unique_ptr needs the complete State to delete it.
PdfDeflate::~PdfDeflate() = default;

bool PdfDeflate::Compress(std::string_view in, std::string& out) {
  libdeflate_compressor* c = state_->Compressor;
  if (c == nullptr) return false;
  const size_t start = out.size(), bound = libdeflate_zlib_compress_bound(c, in.size());
  // The room is written into before it is cut to what was used: resize
  // without the zeros would do, but a page's stream is small.
  out.resize(start + bound);
  const size_t n = libdeflate_zlib_compress(c, in.data(), in.size(), out.data() + start, bound);
  out.resize(start + n);
  // libdeflate returns 0 on failure, so the resize above has already put out back to its old
  // length.
  return n > 0;
}

const char* PdfDeflate::Library() { return "libdeflate"; }

#else
#include <zlib.h>

struct PdfDeflate::State {
  z_stream Stream{};
  bool Ready = false;
  ~State() {
    if (Ready) deflateEnd(&Stream);
  }
};

PdfDeflate::PdfDeflate(int level) : state_(std::make_unique<State>()) {
  state_->Ready = deflateInit(&state_->Stream, level) == Z_OK;
}

PdfDeflate::~PdfDeflate() = default;

bool PdfDeflate::Compress(std::string_view in, std::string& out) {
  // zlib counts its input in a uInt, so a longer input is refused rather than cut short.
  if (!state_->Ready || in.size() > UINT_MAX) return false;
  z_stream& z = state_->Stream;
  // Starts a new stream while keeping the level and the memory already allocated.
  if (deflateReset(&z) != Z_OK) return false;
  const size_t start = out.size(), bound = deflateBound(&z, static_cast<uLong>(in.size()));
  out.resize(start + bound);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data() + start);
  z.avail_out = static_cast<uInt>(bound);
  const int status = deflate(&z, Z_FINISH);
  // With bound 1000 and 700 bytes left over, 300 are kept; without Z_STREAM_END the stream is
  // incomplete and all of it is dropped.
  out.resize(status == Z_STREAM_END ? start + (bound - z.avail_out) : start);
  return status == Z_STREAM_END;
}

const char* PdfDeflate::Library() { return "zlib"; }

#endif
