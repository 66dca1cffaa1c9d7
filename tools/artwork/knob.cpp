#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

#include "shading.h"

namespace artwork {

namespace {

constexpr int size = 88;
constexpr double centre = size / 2.0;
constexpr double skirtRadius = 27;
constexpr double capRadius = 20.5;
constexpr double bevel = 1.4;
constexpr int ridges = 36;

struct Vec {
  double x, y, z;
};

Vec normalise(const Vec& v) {
  const double n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return {v.x / n, v.y / n, v.z / n};
}

double dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Screen coordinates, y down, z towards the viewer: the light comes from the
// upper left, as everywhere on the panel.
const Vec light = normalise({-0.5, -0.75, 0.9});
// Halfway between the light and a viewer straight above, for the highlight in lit. It reads light,
// so it must stay declared after it.
const Vec halfway = normalise({light.x, light.y, light.z + 1});
const double lightAngle = std::atan2(-light.y, light.x);

// Distance from (x, y) to the segment along direction (ux, uy) between radii r0 and r1.
double pointerDistance(double x, double y, double ux, double uy, double r0, double r1) {
  // The clamp keeps the line from continuing through the centre to the far side, and gives it
  // round ends.
  const double along = std::clamp(x * ux + y * uy, r0, r1);
  return std::hypot(x - along * ux, y - along * uy);
}

double lit(const Vec& n, double ambient, double diffuse, double specular, double shininess) {
  return ambient + diffuse * std::max(0.0, dot(n, light)) +
         specular * std::pow(std::max(0.0, dot(n, halfway)), shininess);
}

}  // namespace

// What of a sample does not turn with the knob: its radius, and beyond the
// skirt the shadow's alpha, on the skirt its angle, on the bevel and the cap
// its brightness.
struct KnobPoint {
  double r, value;
};

// The knob's geometry at one scale, sample by sample, shared by its frames.
struct LayerCache {
  explicit LayerCache(double s) : scale(s) {}
  const double scale;
  std::once_flag knobBuilt;
  std::vector<KnobPoint> knob;
};

std::shared_ptr<LayerCache> newLayerCache(double scale) { return std::make_shared<LayerCache>(scale); }

namespace {

KnobPoint knobPoint(double px, double py) {
  const double x = px - centre;
  const double y = py - centre;
  // Far out, where even the shadow has faded (a margin for hypot's last bit):
  // only the sum of squares, since most of the frame lies there.
  constexpr double faded = skirtRadius + 5;
  const double sx = x - 1.5, sy = y - 2.5;
  if (sx * sx + sy * sy > faded * faded * (1 + 1e-9) && x * x + y * y > skirtRadius * skirtRadius * (1 + 1e-9))
    return {HUGE_VAL, 0};
  const double r = std::hypot(x, y);
  const double shadowDistance = std::hypot(x - 1.5, y - 2.5);
  if (r > skirtRadius) return {r, 0.6 * (1 - smoothstep(skirtRadius - 5, skirtRadius + 5, shadowDistance))};

  const double ux = r > 0 ? x / r : 0;
  const double uy = r > 0 ? y / r : 0;
  const double theta = std::atan2(-y, x);
  if (r > capRadius) return {r, theta};
  if (r > capRadius - bevel) {
    const Vec n = normalise({ux * 1.6, uy * 1.6, 1});
    return {r, lit(n, 0.04, 0.22, 0.5, 16)};
  }
  const double k = r / capRadius;
  const Vec n = normalise({ux * 0.12 * k, uy * 0.12 * k, 1});
  const double grain = 0.75 + 0.5 * hash01(static_cast<int>(r * 3), 0, 7);
  const double spun = 0.09 * std::pow(std::abs(std::cos(theta - lightAngle)), 5) * (0.3 + 0.7 * k) * grain;
  return {r, lit(n, 0.045, 0.05, 0.08, 40) + spun};
}

// Black knob: a knurled skirt that turns with the pointer, a satin cap with
// a spun finish, a cream pointer line on the cap and a notch in the skirt.
// dirX, dirY: the pointer's direction, cos(angle) and -sin(angle).
Sample knobSample(const KnobPoint& p, double px, double py, double angle, double dirX, double dirY) {
  if (p.r > skirtRadius) return Sample{0, 0, 0, p.value};
  const double x = px - centre;
  const double y = py - centre;
  const Colour cream{0.93, 0.89, 0.78};
  double lum = p.value;
  bool pointer = false;
  if (p.r > capRadius) {
    const double ux = x / p.r, uy = y / p.r;
    const double phase = ridges * (p.value - angle);
    const double slope = std::sin(phase);
    const Vec n = normalise({ux * 0.9 - uy * 0.5 * slope, uy * 0.9 + ux * 0.5 * slope, 1});
    lum = lit(n, 0.03, 0.17, 0.45, 22) * (0.86 + 0.14 * std::cos(phase));
    pointer = pointerDistance(x, y, dirX, dirY, capRadius + 0.6, skirtRadius - 0.6) < 1.0;
  } else if (p.r <= capRadius - bevel) {
    pointer = pointerDistance(x, y, dirX, dirY, 5, capRadius - 3) < 1.25;
  }
  if (pointer) {
    const double shade = 0.8 + 0.2 * std::max(0.0, -(dirX * light.x + dirY * light.y));
    return opaque(cream.r * shade, cream.g * shade, cream.b * shade);
  }
  return opaque(lum, lum, lum * 1.04);
}

constexpr int knobSamples = 4;

}  // namespace

void shadeKnob(const Pixels& image, int frames, double start, double range, const Target& t, LayerCache* cache) {
  // A single frame's samples sit where every frame's do, so their geometry is
  // worked out once per cache.
  const bool cached = cache && t.frame >= 0 && cache->scale == t.scale;
  if (cached)
    std::call_once(cache->knobBuilt, [&] {
      const int side = t.pixels(size);
      const int n = samplesPerSide(t, knobSamples);
      cache->knob.resize(static_cast<std::size_t>(side) * side * n * n);
      std::vector<std::uint32_t> scratch(static_cast<std::size_t>(side) * side);
      shadeFrame(Pixels{scratch.data(), side, side, side}, t, t.frame, size, 0, 0, size, size, knobSamples, false,
                 [&](double x, double y, std::size_t k) {
                   cache->knob[k] = knobPoint(x, y);
                   return Sample{};
                 });
    });
  for (int f = t.first(); f < t.end(frames); ++f) {
    const double angle = start + range * f / (frames - 1);
    const double dirX = std::cos(angle), dirY = -std::sin(angle);
    shadeFrame(image, t, f, size, 0, 0, size, size, knobSamples, false, [&](double x, double y, std::size_t k) {
      return knobSample(cached ? cache->knob[k] : knobPoint(x, y), x, y, angle, dirX, dirY);
    });
  }
}

}  // namespace artwork
