#pragma once
#include <cstdint>

#include "lanes.h"

// The resamplers' noise: a 32-bit linear congruential generator, one state per
// noise source, so that results are the same on every platform.
inline double nextNoise(int32_t& state, double level) {
    const uint32_t s = static_cast<uint32_t>(state) * 214013u + 2531011u;
    state = static_cast<int32_t>(s);
    const int r = static_cast<int>((s >> 16) & 0x7fff);
    return static_cast<double>(r - 16383) * level * 0.00006103888176768602;
}

namespace PELTA_LANES_NS {
// The noise of each lane from its own generator.
inline Lanes nextNoise(LanePair<int32_t>& state, const LanePair<double>& level) {
    return Lanes(::nextNoise(state.v[0], level.v[0]), ::nextNoise(state.v[1], level.v[1]));
}
}  // namespace PELTA_LANES_NS

// Every noise source of the process takes its seed from one counter, so no two
// start alike. Thread-safe: several effect instances share it.
int32_t takeNoiseSeed();
// Moves the counter on without building a source (the dither update does this).
void skipNoiseSeeds(int32_t count);
int32_t noiseSeedCounterValue();
// For tests only: start the counter from a known value.
void setNoiseSeedCounterForTest(int32_t value);
