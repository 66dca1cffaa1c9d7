#include <cmath>
#include <vector>

#include "layout.h"
#include "shading.h"

namespace artwork {

namespace {

// Horizontal brushing: white noise smeared along each row, so streaks run the
// full width the way a finishing belt leaves them.
std::vector<float> brushedTexture(int width, int height, int reach, std::uint32_t seed) {
  std::vector<float> texture(static_cast<size_t>(width) * height);
  Noise noise(seed);
  std::vector<double> row(width + 2 * reach);
  for (int y = 0; y < height; ++y) {
    const double rowTone = noise.next();
    for (double& v : row) v = noise.next();
    double sum = 0;
    for (int i = 0; i < 2 * reach + 1; ++i) sum += row[i];
    for (int x = 0; x < width; ++x) {
      const double streak = sum / std::sqrt(2.0 * reach + 1);
      texture[static_cast<size_t>(y) * width + x] =
          static_cast<float>(0.6 * streak + 0.35 * rowTone + 0.25 * row[x + reach]);
      if (x + 2 * reach + 1 < static_cast<int>(row.size())) sum += row[x + 2 * reach + 1] - row[x];
    }
  }
  return texture;
}

}  // namespace

// The texture has the image's own resolution, so the streaks stay as fine at any scale.
void shadeMetal(const Pixels& image, const Target& target) {
  const int width = target.pixels(panelWidth), height = target.pixels(panelHeight);
  const auto texture = brushedTexture(width, height, target.pixels(28), 20261222u);
  shade(image, 0, 0, width, height, 1, false, [&](double imageX, double imageY) {
    const double t = texture[static_cast<size_t>(imageY) * width + static_cast<size_t>(imageX)];
    const double x = imageX / target.scale, y = imageY / target.scale;
    if (y < trimHeight) {
      // Light aluminium trim along the top edge.
      const double lum = 0.78 + 0.035 * t - 0.05 * (y / trimHeight);
      return opaque(lum, lum, lum * 0.97);
    }
    // Graphite faceplate, lit from the upper left.
    const double light = 0.03 * (1 - y / panelHeight) + 0.015 * (1 - x / panelWidth);
    const double lum = 0.20 + light + 0.022 * t;
    return opaque(lum * 0.98, lum, lum * 1.05);
  });
}

}  // namespace artwork
