// Pages compared as a reader sees them: a document's page drawn as a
// picture against a reference picture kept as a PNG beside the test (as
// cairo's own tests keep their -ref.png images), with room for what another
// version of cairo, FreeType or poppler draws of the same page, and none for
// a line moved, a character changed or a weight lost.
#pragma once

#include <string>

#include "support/pdf_tools.h"

// A PNG file as an RGB picture; an empty one when it cannot be read.
Picture ReadPng(const std::string& path);

// Writes picture as a PNG file; false when it cannot.
bool WritePng(const std::string& path, const Picture& picture);

// What differs between a drawn picture and its reference, in words; empty
// when they are the same page. A pixel differs when no pixel at its place
// or next to it in the other picture is within a third of the scale of it
// in every colour, with ink of the same colour, either way round (edges
// drawn a little otherwise move by less than a pixel); the same page has at
// most a few such lone pixels, and the same size.
std::string PictureDifference(const Picture& drawn, const Picture& reference);

// The resolution at which pages are compared: a character is some 15 dots
// wide, so that an accent, a bold stroke or a letter changed is dozens of
// pixels.
constexpr int ReferenceDpi = 150;

// Page (from 1) of the PDF at path against the reference picture
// NAME-ref.png at reference. With LEAFTRIM_WRITE_GOLDEN set the reference
// is written anew from the page instead; when they differ the page's
// picture is left in the build's golden/NAME-out.png, for a look at what
// changed.
void ExpectPageAsReference(const std::string& path, int page, const std::string& reference);
