/*
 * Draws a page of a PDF and compares it with a reference PNG, reading and writing PNG files
 * through cairo. ExpectPageAsReference has the page drawn, then either stores it as the new
 * reference or passes both pictures to PictureDifference. There a pixel is first compared at its
 * own place, then with its neighbours in both directions, and the few that still differ are
 * forgiven. An empty picture stands for a failed read, and it never counts as equal to anything.
 */
#include "support/pictures.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

// How far a colour may be from its match: a third of the scale, more than
// anti-aliasing moves an edge's pixel and less than ink against paper.
constexpr int Tolerance = 96;
// Ink of one colour covering part of a pixel leaves each of red, green and
// blue short of white in the same proportion, however much it covers: where
// both pixels hold this much ink, those proportions tell the ink's colour.
constexpr int InkToCompare = 64;
// For two inks of 80 this is 10 levels: shares of 80/80 and 70/80 differ by exactly 0.125 and
// still match.
constexpr double Proportion = 0.125;
// Lone pixels the same page may have; a character changed is dozens.
constexpr size_t LonePixels = 4;

// Nothing is checked here: x and y must lie inside the picture, and Rgb must be full size. In a
// picture 4 wide, the pixel at 1, 2 starts at byte (2 * 4 + 1) * 3 = 27.
const uint8_t* PixelAt(const Picture& p, int x, int y) {
  return &p.Rgb[(static_cast<size_t>(y) * static_cast<size_t>(p.Width) + static_cast<size_t>(x)) * 3];
}

bool Near(const uint8_t* a, const uint8_t* b) {
  for (int i = 0; i < 3; ++i)
    if (std::abs(int{a[i]} - int{b[i]}) > Tolerance) return false;
  // Ink is how far the darkest channel falls short of white. Grey 165, 165, 165 and red 255, 165,
  // 165 both hold 90 and pass the test above, but their shares are 1, 1, 1 and 0, 1, 1, so they do
  // not match.
  const int inkA = 255 - std::min({a[0], a[1], a[2]}), inkB = 255 - std::min({b[0], b[1], b[2]});
  // Pale pixels are left to the first test, as rounding would sway their proportions; this also
  // keeps the divisions below away from zero.
  if (inkA < InkToCompare || inkB < InkToCompare) return true;
  for (int i = 0; i < 3; ++i)
    if (std::abs((255 - a[i]) / double(inkA) - (255 - b[i]) / double(inkB)) > Proportion) return false;
  return true;
}

// Whether the pixel of a at x, y has a match at or next to x, y in b.
bool Matched(const Picture& a, const Picture& b, int x, int y) {
  // Looks at up to nine places, fewer at the picture's border, where those outside b are skipped.
  const uint8_t* pixel = PixelAt(a, x, y);
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const int nx = x + dx, ny = y + dy;
      if (nx >= 0 && ny >= 0 && nx < b.Width && ny < b.Height && Near(pixel, PixelAt(b, nx, ny))) return true;
    }
  return false;
}

}  // namespace

Picture ReadPng(const std::string& path) {
  const Surface surface(cairo_image_surface_create_from_png(path.c_str()), cairo_surface_destroy);
  Picture picture;
  // cairo reports a missing or broken file through the surface's status, not by a null pointer.
  // Width and Height are set after the checks, so a failure leaves them 0.
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return picture;
  cairo_surface_flush(surface.get());
  const cairo_format_t format = cairo_image_surface_get_format(surface.get());
  // These two formats share the layout of 32 bits a pixel that the loop reads; others give an
  // empty picture.
  if (format != CAIRO_FORMAT_RGB24 && format != CAIRO_FORMAT_ARGB32) return picture;
  picture.Width = cairo_image_surface_get_width(surface.get());
  picture.Height = cairo_image_surface_get_height(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  const unsigned char* data = cairo_image_surface_get_data(surface.get());
  picture.Rgb.reserve(static_cast<size_t>(picture.Width) * static_cast<size_t>(picture.Height) * 3);
  for (int y = 0; y < picture.Height; ++y) {
    // Rows lie stride bytes apart, which may be more than four times the width, so each is found
    // from the start of the data.
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    for (int x = 0; x < picture.Width; ++x) {
      const uint32_t pixel = row[x];  // 0xAARRGGBB, the reference's pixels opaque
      // The casts keep the low byte after the shift: 0xFF102030 gives 0x10, 0x20 and 0x30.
      picture.Rgb.push_back(static_cast<uint8_t>(pixel >> 16));
      picture.Rgb.push_back(static_cast<uint8_t>(pixel >> 8));
      picture.Rgb.push_back(static_cast<uint8_t>(pixel));
    }
  }
  return picture;
}

bool WritePng(const std::string& path, const Picture& picture) {
  const Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, picture.Width, picture.Height),
                        cairo_surface_destroy);
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return false;
  cairo_surface_flush(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  unsigned char* data = cairo_image_surface_get_data(surface.get());
  for (int y = 0; y < picture.Height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    for (int x = 0; x < picture.Width; ++x) {
      const uint8_t* p = PixelAt(picture, x, y);
      row[x] = uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | uint32_t{p[2]};
    }
  }
  // cairo must be told that the pixels were changed behind its back before it uses the surface
  // again.
  cairo_surface_mark_dirty(surface.get());
  return cairo_surface_write_to_png(surface.get(), path.c_str()) == CAIRO_STATUS_SUCCESS;
}

std::string PictureDifference(const Picture& drawn, const Picture& reference) {
  const auto size = [](const Picture& p) { return std::to_string(p.Width) + "x" + std::to_string(p.Height); };
  // A reference that could not be read has size 0x0 and is reported here, so a missing file cannot
  // pass as a match.
  if (drawn.Width != reference.Width || drawn.Height != reference.Height || drawn.Width == 0 || drawn.Height == 0)
    return "a picture of " + size(drawn) + " against a reference of " + size(reference);
  size_t differ = 0;
  // The box starts inside out, so the first differing pixel sets all four sides.
  int left = drawn.Width, top = drawn.Height, right = -1, bottom = -1;
  for (int y = 0; y < drawn.Height; ++y)
    for (int x = 0; x < drawn.Width; ++x) {
      if (Near(PixelAt(drawn, x, y), PixelAt(reference, x, y))) continue;
      // Both directions are needed. Where the reference alone has a dot, the drawn white pixel
      // finds white beside the dot and matches; the dot itself finds no ink in the drawn page and
      // gives the difference away.
      if (Matched(drawn, reference, x, y) && Matched(reference, drawn, x, y)) continue;
      ++differ;
      left = std::min(left, x), right = std::max(right, x);
      top = std::min(top, y), bottom = std::max(bottom, y);
    }
  if (differ <= LonePixels) return "";
  return std::to_string(differ) + " pixels differ, in columns " + std::to_string(left) + " to " +
         std::to_string(right) + " and rows " + std::to_string(top) + " to " + std::to_string(bottom);
}

void ExpectPageAsReference(const std::string& path, int page, const std::string& reference) {
  const Picture drawn = PagePicture(path, page, ReferenceDpi);
  // This comes before the writing of references, so a page that could not be drawn ends the check
  // and does not replace one.
  ASSERT_GT(drawn.Width, 0) << "no picture of page " << page << " of " << path;
  // Being set is enough, even to an empty value. Nothing is compared in this mode.
  if (std::getenv("LEAFTRIM_WRITE_GOLDEN") != nullptr) {
    ASSERT_TRUE(WritePng(reference, drawn)) << reference;
    return;
  }
  const std::string difference = PictureDifference(drawn, ReadPng(reference));
  if (difference.empty()) return;
  std::string name = std::filesystem::path(reference).stem().string();
  // "title-ref.png" has the stem "title-ref" and so leaves "title-out.png"; a name without that
  // ending is kept whole.
  if (name.ends_with("-ref")) name.resize(name.size() - 4);
  const std::filesystem::path out = std::filesystem::path(LEAFTRIM_BUILD_DIR) / "golden" / (name + "-out.png");
  std::filesystem::create_directories(out.parent_path());
  // The result is not checked, since the failure is reported next in either case.
  WritePng(out.string(), drawn);
  ADD_FAILURE() << "page " << page << " of " << path << " is not " << reference << ": " << difference
                << " (the page drawn: " << out.string() << ")";
}
