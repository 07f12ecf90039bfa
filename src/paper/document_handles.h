// cairo's and fontconfig's objects as owned handles: each frees itself with
// its library's own call when its owner lets it go, on every way out.
#pragma once

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <memory>

// The deleter that hands a pointer to free, a library's destroy call.
template <auto Free>
struct FreedBy {
  template <class T>
  void operator()(T* p) const {
    Free(p);
  }
};

template <class T, auto Free>
using Owned = std::unique_ptr<T, FreedBy<Free>>;

using OwnedSurface = Owned<cairo_surface_t, cairo_surface_destroy>;
using OwnedCairo = Owned<cairo_t, cairo_destroy>;
using OwnedFontFace = Owned<cairo_font_face_t, cairo_font_face_destroy>;
using OwnedScaledFont = Owned<cairo_scaled_font_t, cairo_scaled_font_destroy>;
using OwnedFontOptions = Owned<cairo_font_options_t, cairo_font_options_destroy>;
using OwnedGlyphs = Owned<cairo_glyph_t, cairo_glyph_free>;
using OwnedPattern = Owned<FcPattern, FcPatternDestroy>;
using OwnedFontSet = Owned<FcFontSet, FcFontSetDestroy>;
