#include <cmath>

#include "shading.h"

namespace artwork {

namespace {

// Lamp: a chrome bezel around a red lens; `level` 0 dark to 1 fully lit.
Sample lampSample(double x, double y, double level) {
  constexpr double bezelOuter = 12.5;
  constexpr double lensRadius = 9.3;
  const double r = std::hypot(x, y);
  const double shadowAlpha = 0.55 * (1 - smoothstep(bezelOuter - 2, bezelOuter + 2.5, std::hypot(x - 1, y - 1.5)));
  const double glowAlpha = 0.45 * level * (1 - smoothstep(bezelOuter - 1, bezelOuter + 2.5, r));
  const Sample margin = over({0.9 * glowAlpha, 0.25 * glowAlpha, 0.08 * glowAlpha, glowAlpha},
                             {0, 0, 0, shadowAlpha});
  if (r > bezelOuter) return margin;
  const double ux = r > 0 ? x / r : 0;
  const double uy = r > 0 ? y / r : 0;
  if (r > lensRadius) {
    // A rounded ring: its normal leans inwards on the inner half, outwards on the outer.
    const double t = (r - (bezelOuter + lensRadius) / 2) / ((bezelOuter - lensRadius) / 2);
    const double nx = ux * t * 0.8, ny = uy * t * 0.8;
    const double facing = (-0.5 * nx - 0.75 * ny + 0.9) / std::sqrt(nx * nx + ny * ny + 1) / 1.27;
    const double lum = std::clamp(0.25 + 0.55 * facing + 0.5 * std::pow(std::max(0.0, facing), 12), 0.0, 1.0);
    return opaque(lum, lum, lum * 1.02);
  }
  const double k = r / lensRadius;
  const double core = std::pow(1 - k, 1.3);
  double red = mix(0.20 + 0.08 * (1 - k), mix(0.95, 1.0, core), level);
  double green = mix(0.035, mix(0.14, 0.88, core), level);
  double blue = mix(0.03, mix(0.06, 0.62, core), level);
  // Dark rim where the lens meets the bezel, and the window's reflection.
  const double rim = 1 - 0.5 * smoothstep(0.8, 1.0, k);
  const double spot = 0.75 * (1 - smoothstep(0.6, 2.6, std::hypot(x + 3.3, y + 3.6)));
  red = mix(red * rim, 1, spot);
  green = mix(green * rim, 1, spot);
  blue = mix(blue * rim, 1, spot);
  return opaque(red, green, blue);
}

}  // namespace

void shadeLamp(const Pixels& image, const Target& t) {
  constexpr int frames = 11, w = 30, h = 29;
  for (int f = t.first(); f < t.end(frames); ++f) {
    const double level = f / 10.0;
    shadeFrame(image, t, f, h, 0, 0, w, h, 4, false,
               [&](double x, double y) { return lampSample(x - 15, y - 14.5, level); });
  }
}

}  // namespace artwork
