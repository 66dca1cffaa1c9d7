// Drawing support for the artwork generator: fonts fixed by file, engraved
// text, the shaded layers as cairo images, and libpng writers whose
// output depends on the pixels alone.
#pragma once

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "artwork.h"
#include "shading.h"

namespace artwork {

enum class Face { SansBold, SerifBoldItalic, MonoBold };

// Looks every face up once through fontconfig by exact family and style and
// loads the file with FreeType; false (with the reason on stderr) when a face
// is missing. Safe to call again and from several threads.
bool loadFonts();

// Selects the face with fixed rendering options, so the output does not
// depend on anyone's font configuration.
void useFont(cairo_t* cr, Face face, double size);

struct TextExtent {
  double width;      // advance, tracking included
  double capHeight;  // height of the capitals at this size
};
TextExtent measure(cairo_t* cr, const std::string& text, double tracking = 0);
// Draws at the current point's baseline; tracking adds space between letters.
void showText(cairo_t* cr, const std::string& text, double x, double baseline, double tracking = 0);
// Centred horizontally on cx, capitals centred vertically on cy.
void showCentred(cairo_t* cr, const std::string& text, double cx, double cy, double tracking = 0);

// Cut-and-filled lettering: a faint lit lower lip, a shaded upper wall, the fill.
void engrave(cairo_t* cr, const std::string& text, double cx, double cy, const Colour& fill,
             double tracking = 0);

// An image for a strip of frames of w x h window pixels at the target's scale.
cairo_surface_t* createStrip(cairo_format_t format, int w, int h, int frames, const Target& t);
// Makes cr draw into frame f in window pixels, from the frame's top-left corner.
void frameOrigin(cairo_t* cr, const Target& t, int f, int h);
// The image's rows as premultiplied 0xAARRGGBB words, width words a row, with
// the alpha byte set where the format is opaque (cairo leaves it undefined);
// empty when the surface failed.
std::vector<std::uint32_t> wordsOf(cairo_surface_t* surface);
// A new image holding asset id's shaded layer for the target.
cairo_surface_t* createLayerSurface(int id, cairo_format_t format, const Target& t);

void setSource(cairo_t* cr, const Colour& c);
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r);

// Writes the surface as an 8-bit PNG, RGBA when `alpha`, RGB otherwise.
void writePng(cairo_surface_t* surface, const std::string& path, bool alpha);
// Writes words as they are, not as colour: each word's bytes 16-23, 8-15 and
// 0-7 as R, G and B, and bits 24-31 as A when `alpha`.
void writeWordsPng(const std::vector<std::uint32_t>& words, int width, int height, const std::string& path,
                   bool alpha);

}  // namespace artwork
