// The part of the artwork drawn without cairo or fonts: per-pixel shaders
// with supersampling on plain 32-bit pixel rows, deterministic noise, and the
// shaded layers built from them (the panel's metal, the knobs, the lamp). Its
// arithmetic is the same on every platform, so a build without cairo draws
// these layers pixel for pixel as the generator does.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

namespace artwork {

// Where a drawing goes: the scale from window pixels to image pixels, and the
// one frame of a strip to draw (the whole strip when -1).
struct Target {
  double scale = 1;
  int frame = -1;
  int pixels(double windowPixels) const { return static_cast<int>(std::lround(windowPixels * scale)); }
  int first() const { return frame < 0 ? 0 : frame; }
  int end(int frames) const { return frame < 0 ? frames : frame + 1; }
  // Image row where frame f of h window pixels starts.
  int top(int f, int h) const { return (frame < 0 ? f : 0) * pixels(h); }
};

// Straight colour.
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
// The image's pixel (premultiplied ARGB in a 32-bit word, cairo's own) and back.
std::uint32_t pack(const Sample& s);
Sample unpack(std::uint32_t pixel);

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

inline double smoothstep(double e0, double e1, double x) {
  const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

inline double mix(double a, double b, double t) { return a + (b - a) * t; }

// Rows of premultiplied ARGB words; stride in words.
struct Pixels {
  std::uint32_t* data;
  int width, height, stride;
  std::uint32_t* row(int y) const { return data + static_cast<std::ptrdiff_t>(y) * stride; }
};

// Runs rows(from, to) over bands of the rows begin..end, on several threads
// when the work (samples in all) is large enough to gain from them; every row
// is done exactly once whatever the split.
void inBands(int begin, int end, long long samples, const std::function<void(int, int)>& rows);

// A shader takes a sample's place, and may take its number too: samples are
// numbered row by row of pixels from the rectangle's top-left one, n x n a
// pixel, the same for any image.
template <class Shader>
Sample sampleOf(Shader& shader, double x, double y, std::size_t number) {
  if constexpr (std::is_invocable_v<Shader&, double, double, std::size_t>)
    return shader(x, y, number);
  else
    return shader(x, y);
}

// Shades every pixel of a rectangle with n x n samples per pixel; the shader
// returns premultiplied colour and must be safe to call from several threads
// at once. `blend` composites over what is there, otherwise the result
// replaces it.
template <class Shader>
void shade(const Pixels& image, int x0, int y0, int w, int h, int n, bool blend, Shader shader) {
  const double weight = 1.0 / (n * n);
  inBands(y0, y0 + h, static_cast<long long>(w) * h * n * n, [&](int from, int to) {
    for (int y = from; y < to; ++y) {
      std::uint32_t* row = image.row(y);
      for (int x = x0; x < x0 + w; ++x) {
        Sample sum;
        const std::size_t first = (static_cast<std::size_t>(y - y0) * w + (x - x0)) * n * n;
        for (int j = 0; j < n; ++j) {
          for (int i = 0; i < n; ++i) {
            const Sample s = sampleOf(shader, x + (i + 0.5) / n, y + (j + 0.5) / n, first + j * n + i);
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
  });
}

// Shades the rectangle x0, y0, w, hh (window pixels inside frame f of height h)
// with the shader taking window pixels inside the frame. The samples per pixel
// (samplesPerSide squared) drop as the scale grows, keeping about n x n per
// window pixel.
inline int samplesPerSide(const Target& t, int n) {
  return t.scale == 1 ? n : std::max(2, static_cast<int>(std::ceil(n / t.scale)));
}
template <class Shader>
void shadeFrame(const Pixels& image, const Target& t, int f, int h, int x0, int y0, int w, int hh, int n,
                bool blend, Shader shader) {
  const int top = t.top(f, h);
  const int left = t.pixels(x0), upper = t.pixels(y0);
  shade(image, left, top + upper, t.pixels(x0 + w) - left, t.pixels(y0 + hh) - upper, samplesPerSide(t, n), blend,
        [&](double x, double y, std::size_t number) {
          return sampleOf(shader, x / t.scale, (y - top) / t.scale, number);
        });
}

// What the shaded layers of one scale share between their frames (the knobs'
// geometry), for a caller that paints single frames one after another; safe
// to share between threads.
struct LayerCache;
std::shared_ptr<LayerCache> newLayerCache(double scale);

// The shaded layers, each into an image of the target's size (every frame of
// the strip, or the target's one).
void shadeMetal(const Pixels& image, const Target& t);  // the panel's ground, under all it carries
void shadeKnob(const Pixels& image, int frames, double start, double range, const Target& t,
               LayerCache* cache);
void shadeLamp(const Pixels& image, const Target& t);

// The shaded layer of asset id for the target, as rows of width words with
// opaque pixels' alpha set; empty where the asset has none. The panel's layer
// is its metal alone, the knobs' and the lamp's is the whole drawing. A cache
// made for the target's scale saves work, and changes no pixel.
std::vector<std::uint32_t> shadedLayer(int id, const Target& t, LayerCache* cache = nullptr);

}  // namespace artwork
