// Drawing support for the artwork generator: fonts fixed by file, engraved
// text, per-pixel shading with supersampling, and a libpng writer whose
// output depends on the pixels alone.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>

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
// loads the file with FreeType; aborts when a face is missing.
void loadFonts();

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

void setSource(cairo_t* cr, const Colour& c);
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r);

// Writes the surface as an 8-bit PNG, RGBA when `alpha`, RGB otherwise.
void writePng(cairo_surface_t* surface, const std::string& path, bool alpha);

}  // namespace artwork
