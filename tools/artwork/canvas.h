// Drawing support for the artwork generator: fonts fixed by file, engraved
// text, per-pixel shading with supersampling, and a libpng writer whose
// output depends on the pixels alone.
#pragma once

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "artwork.h"

namespace artwork {

struct Colour {
  double r, g, b, a = 1.0;
};

// Premultiplied sample as the shaders produce it.
struct Sample {
  double r = 0, g = 0, b = 0, a = 0;
};

inline Sample opaque(double r, double g, double b) { return {r, g, b, 1.0}; }
// a over b, both premultiplied.
Sample over(const Sample& a, const Sample& b);
// Cairo's native pixel (premultiplied ARGB in a 32-bit word) and back.
std::uint32_t pack(const Sample& s);
Sample unpack(std::uint32_t pixel);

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

// Deterministic noise, independent of the platform's generators.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state(seed) {}
  double next();  // uniform in -1..1
 private:
  std::uint32_t state;
};
// Hash of a lattice point, uniform in 0..1.
double hash01(int x, int y, int seed);

// Shades every pixel of a rectangle of an image surface with n x n samples
// per pixel; the shader returns premultiplied colour. `blend` composites over
// what is there, otherwise the result replaces it.
template <class Shader>
void shade(cairo_surface_t* surface, int x0, int y0, int w, int h, int n, bool blend, Shader shader) {
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const double weight = 1.0 / (n * n);
  for (int y = y0; y < y0 + h; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
    for (int x = x0; x < x0 + w; ++x) {
      Sample sum;
      for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
          const Sample s = shader(x + (i + 0.5) / n, y + (j + 0.5) / n);
          sum.r += s.r;
          sum.g += s.g;
          sum.b += s.b;
          sum.a += s.a;
        }
      }
      Sample px{sum.r * weight, sum.g * weight, sum.b * weight, sum.a * weight};
      if (blend) px = over(px, unpack(row[x]));
      row[x] = pack(px);
    }
  }
  cairo_surface_mark_dirty(surface);
}

// An image for a strip of frames of w x h window pixels at the target's scale.
cairo_surface_t* createStrip(cairo_format_t format, int w, int h, int frames, const Target& t);
// Makes cr draw into frame f in window pixels, from the frame's top-left corner.
void frameOrigin(cairo_t* cr, const Target& t, int f, int h);

// Shades the rectangle x0, y0, w, hh (window pixels inside frame f of height h)
// with the shader taking window pixels inside the frame. The samples per pixel
// drop as the scale grows, keeping about n x n per window pixel.
template <class Shader>
void shadeFrame(cairo_surface_t* surface, const Target& t, int f, int h, int x0, int y0, int w, int hh, int n,
                bool blend, Shader shader) {
  const int top = t.top(f, h);
  const int samples = t.scale == 1 ? n : std::max(2, static_cast<int>(std::ceil(n / t.scale)));
  const int left = t.pixels(x0), upper = t.pixels(y0);
  shade(surface, left, top + upper, t.pixels(x0 + w) - left, t.pixels(y0 + hh) - upper, samples, blend,
        [&](double x, double y) { return shader(x / t.scale, (y - top) / t.scale); });
}

void setSource(cairo_t* cr, const Colour& c);
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r);

// Writes the surface as an 8-bit PNG, RGBA when `alpha`, RGB otherwise.
void writePng(cairo_surface_t* surface, const std::string& path, bool alpha);

}  // namespace artwork
