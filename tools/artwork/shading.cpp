#include "shading.h"

#include <system_error>
#include <thread>

namespace artwork {

namespace {

double channel(std::uint32_t pixel, int shift) { return ((pixel >> shift) & 0xff) / 255.0; }

// Rounds to nearest, halves up, as std::lround does for these values (x - i is
// exact), without its library call; NaN gives 0.
std::uint32_t quantise(double v) {
  if (!(v > 0)) return 0;
  const double x = std::min(v, 1.0) * 255.0;
  const auto i = static_cast<std::uint32_t>(x);
  return i + (x - i >= 0.5 ? 1 : 0);
}

}  // namespace

Sample over(const Sample& a, const Sample& b) {
  const double k = 1.0 - a.a;
  return {a.r + b.r * k, a.g + b.g * k, a.b + b.b * k, a.a + b.a * k};
}

std::uint32_t pack(const Sample& s) {
  const double a = std::clamp(s.a, 0.0, 1.0);
  return quantise(a) << 24 | quantise(std::min(s.r, a)) << 16 | quantise(std::min(s.g, a)) << 8 |
         quantise(std::min(s.b, a));
}

Sample unpack(std::uint32_t pixel) {
  return {channel(pixel, 16), channel(pixel, 8), channel(pixel, 0), channel(pixel, 24)};
}

void inBands(int begin, int end, long long samples, const std::function<void(int, int)>& rows) {
  // At least sixteen thousand samples a thread (a few hundred microseconds),
  // at most eight threads, none beyond the machine's cores.
  const long long cores = std::max(1u, std::thread::hardware_concurrency());
  const int threads = static_cast<int>(std::max<long long>(1, std::min({8LL, cores, samples / 16000,
                                                                         static_cast<long long>(end - begin)})));
  const auto bandStart = [&](int i) {
    return begin + static_cast<int>(static_cast<long long>(end - begin) * i / threads);
  };
  std::vector<std::thread> helpers;
  for (int i = 1; i < threads; ++i) {
    try {
      helpers.emplace_back(rows, bandStart(i), bandStart(i + 1));
    } catch (const std::system_error&) {
      rows(bandStart(i), bandStart(i + 1));  // no thread to be had: this one does the band
    }
  }
  rows(bandStart(0), bandStart(1));
  for (std::thread& helper : helpers) helper.join();
}

double Noise::next() {
  state = state * 1664525u + 1013904223u;
  return (state >> 8) / 8388608.0 - 1.0;
}

double hash01(int x, int y, int seed) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 0x8da6b343u ^
                    static_cast<std::uint32_t>(y) * 0xd8163841u ^
                    static_cast<std::uint32_t>(seed) * 0xcb1ab31fu;
  h ^= h >> 15;
  h *= 0x2c1b3c6du;
  h ^= h >> 12;
  h *= 0x297a2d39u;
  h ^= h >> 15;
  return (h >> 8) / 16777216.0;
}

}  // namespace artwork
